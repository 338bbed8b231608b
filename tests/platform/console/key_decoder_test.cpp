// Terminal bytes to the keys of the key queue, each shown as the codes ReadKey gives for it.
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dampplot {
namespace {

using namespace std::string_literals;

// The keys' codes: a character's bytes, 0 and the scan code for a key without a character.
std::string Codes(const std::vector<Key>& keys) {
  std::string codes;
  for (const Key& key : keys) {
    codes += key.HasCharacter() ? key.text : "\0"s + static_cast<char>(key.scan_code);
  }
  return codes;
}

// Feeds `bytes`, then lets whatever is still held expire (no more bytes came in time).
std::string Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (const char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte), keys);
  decoder.Expire(keys);
  return Codes(keys);
}

std::string Extended(std::uint8_t scan_code) {
  return "\0"s + static_cast<char>(scan_code);
}

TEST(KeyDecoder, EscapeSequencesGiveZeroAndTheScanCode) {
  const struct {
    std::string bytes;
    std::uint8_t scan_code;
  } cases[] = {
      {"\x1b[A", 72},     {"\x1b[B", 80},     {"\x1b[C", 77},     {"\x1b[D", 75},
      {"\x1bOA", 72},     {"\x1bOD", 75},     {"\x1b[H", 71},     {"\x1b[F", 79},
      {"\x1b[1~", 71},    {"\x1b[4~", 79},    {"\x1b[2~", 82},    {"\x1b[3~", 83},
      {"\x1b[5~", 73},    {"\x1b[6~", 81},    {"\x1bOP", 59},     {"\x1bOS", 62},
      {"\x1b[11~", 59},   {"\x1b[15~", 63},   {"\x1b[17~", 64},   {"\x1b[21~", 68},
      {"\x1b[23~", 133},  {"\x1b[24~", 134},  {"\x1b[[A", 59},    {"\x1b[[E", 63},
      {"\x1b[E", 76},     {"\x1b[Z", 15},     {"\x1b[1;5D", 115}, {"\x1b[1;5C", 116},
      {"\x1b[1;5H", 119}, {"\x1b[5;5~", 132}, {"\x1b[1;2P", 84},  {"\x1b[15;5~", 98},
      {"\x1b[1;3A", 152}, {"\x1b[1;2A", 72},  {"\x1b[3;5~", 147}, {"\x1bO5P", 94},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), Extended(c.scan_code)) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsStillOneKey) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.Feed(0x1b, keys);
  EXPECT_TRUE(decoder.Waiting());
  decoder.Feed('[', keys);
  decoder.Feed('1', keys);
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_EQ(Codes(keys), "");
  decoder.Feed('5', keys);
  decoder.Feed('~', keys);
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(Codes(keys), Extended(63));
}

TEST(KeyDecoder, EscAloneOrBeforeAControlByteIsTheEscKey) {
  EXPECT_EQ(Decode("\x1b"), "\x1b");
  EXPECT_EQ(Decode("\x1b\x1b[A"), "\x1b"s + Extended(72));
  EXPECT_EQ(Decode("\x1b\r"), "\x1b\r");
  EXPECT_EQ(Decode("\x1b\x7f"), "\x1b\x7f");
}

// A terminal sends Alt with a character as Esc and the character in one burst.
TEST(KeyDecoder, EscWithACharacterIsAnAltKeyWithoutACharacter) {
  const struct {
    std::string bytes;
    std::string codes;
  } cases[] = {
      {"\x1b"
       "3",
       Extended(122)},
      {"\x1b"
       "1",
       Extended(120)},
      {"\x1b"
       "0",
       Extended(129)},
      {"\x1bx", Extended(45)},
      {"\x1bX", Extended(45)},
      {"\x1b!", Extended(120)},
      {"\x1b/", Extended(53)},
      {"\x1bq", Extended(16)},
      {"\x1bm", Extended(50)},
      {"1\x1b"
       "35",
       "1"s + Extended(122) + "5"},
      // No PC key has these: nothing, and the next key stands alone.
      {"\x1b ", ""},
      {"\x1b\xc5\xbc"
       "a",
       "a"},
      {"\x1b\xe2\x82", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.codes) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, UnknownCutOrOverlongSequencesLeaveNothing) {
  EXPECT_EQ(Decode("\x1b[99~"), "");
  EXPECT_EQ(Decode("\x1b[<0;12;5M"), "") << "a mouse report";
  EXPECT_EQ(Decode("\x1b[I"), "") << "focus in";
  EXPECT_EQ(Decode("\x1b["), "");
  EXPECT_EQ(Decode("\x1b[1;"), "");
  EXPECT_EQ(Decode("\x1b[" + std::string(40, '1') + "~a"), "a");
  // A control byte cuts a sequence short and is a key of its own.
  EXPECT_EQ(Decode("\x1b[1\r"), "\r");
}

// A terminal's replies come as string sequences (an image protocol's answers and errors, a
// setting's report, a colour): none of their bytes is a key, whatever their length.
TEST(KeyDecoder, StringSequencesAreDroppedWholeUpToTheirEnd) {
  const struct {
    const char* what;
    std::string bytes;
    std::string codes;
  } cases[] = {
      {"an image reply over 256 bytes", "\x1b_Gi=31;" + std::string(300, 'A') + "\x1b\\x", "x"},
      {"an image error despite q=2", "\x1b_Gi=7;ENOENT:No such image\x1b\\ ", " "},
      {"a setting's report", "\x1bP1$r0;1m\x1b\\q", "q"},
      {"a terminal capability's report", "\x1bP1+r544e=787465726d\x1b\\", ""},
      {"a colour, ended by BEL",
       "\x1b]11;rgb:0000/0000/0000\x07"
       "a",
       "a"},
      {"a colour, ended by ST",
       "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"
       "a",
       "a"},
      {"a privacy message",
       "\x1b^private\x1b\\"
       "b",
       "b"},
      {"a start of string",
       "\x1bXsome text\x1b\\"
       "c",
       "c"},
      {"BEL inside a device control string",
       "\x1bPab\x07"
       "cd\x1b\\"
       "e",
       "e"},
      {"cancelled by CAN",
       "\x1bPabc\x18"
       "d",
       "d"},
      {"cancelled by SUB",
       "\x1b_Gabc\x1a"
       "d",
       "d"},
      {"cut by the next escape sequence", "\x1b_Gabc\x1b[A", Extended(72)},
      {"cut by the end of the input", "\x1b_Gi=31;OK", ""},
      // Nothing after the introducer: the Alt key with that character, as before.
      {"Alt+P alone", "\x1bP", Extended(25)},
      {"Alt+_ alone", "\x1b_", Extended(130)},
      {"Alt+] then an arrow", "\x1b]\x1b[A", Extended(27) + Extended(72)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.codes) << c.what;
  }
}

TEST(KeyDecoder, AStringSplitAcrossReadsIsStillDroppedWhole) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (const char byte : "\x1bP1$r0m\x1b"s) decoder.Feed(static_cast<std::uint8_t>(byte), keys);
  EXPECT_TRUE(decoder.Waiting()) << "a string under way waits for its end";
  decoder.Feed('\\', keys);
  EXPECT_FALSE(decoder.Waiting());
  decoder.Feed('z', keys);
  EXPECT_EQ(Codes(keys), "z");
}

// The pointer's reports, whatever their form, give no key; each comes as a report of its own.
TEST(KeyDecoder, PointerReportsAreNoKeysButReportsOfTheirOwn) {
  const auto shown = [](const std::vector<PointerReport>& reports) {
    std::string text;
    for (const PointerReport& r : reports) {
      switch (r.kind) {
        case PointerReport::Kind::kPosition:
          text += "at " + std::to_string(r.x) + "," + std::to_string(r.y) + ";";
          break;
        case PointerReport::Kind::kCell:
          text += "cell " + std::to_string(r.x) + "," + std::to_string(r.y) + ";";
          break;
        case PointerReport::Kind::kPixelMode:
          text += r.pixels_on ? "pixels;" : "cells;";
          break;
      }
    }
    return text;
  };
  const struct {
    const char* what;
    std::string bytes;
    std::string codes;
    std::string reports;
  } cases[] = {
      {"a move, then a key",
       "\x1b[<35;98;98M"
       "a",
       "a", "at 98,98;"},
      {"a press and a release", "\x1b[<0;10;20M\x1b[<0;10;21m", "", "at 10,20;at 10,21;"},
      {"pixel reports on", "\x1b[?1016;1$y", "", "pixels;"},
      {"pixel reports always on", "\x1b[?1016;3$y", "", "pixels;"},
      {"pixel reports known but off", "\x1b[?1016;2$y", "", "cells;"},
      {"pixel reports not known", "\x1b[?1016;0$y", "", "cells;"},
      {"another mode's report",
       "\x1b[?1003;1$y"
       "b",
       "b", ""},
      {"the old form, then a key",
       "\x1b[M#!!"
       "b",
       "b", "cell 1,1;"},
      {"the old form far right", "\x1b[M#\xff\x80", "", "cell 223,96;"},
      {"the old form cut short", "\x1b[M#", "", ""},
      {"three numbers without a marker",
       "\x1b[32;10;5M"
       "c",
       "c", ""},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const char byte : c.bytes) decoder.Feed(static_cast<std::uint8_t>(byte), keys);
    decoder.Expire(keys);
    EXPECT_EQ(Codes(keys), c.codes) << c.what;
    EXPECT_EQ(shown(decoder.TakePointerReports()), c.reports) << c.what;
    EXPECT_EQ(shown(decoder.TakePointerReports()), "") << c.what << ": taken once";
  }
}

TEST(KeyDecoder, NulIsCtrlAtAndOtherBytesPassAsTheyAre) {
  EXPECT_EQ(Decode("\0"s), Extended(3));
  EXPECT_EQ(Decode("a\x01\x7f\r\n\x1a"), "a\x01\x7f\r\n\x1a");
}

TEST(KeyDecoder, Utf8CharactersAreHeldUntilWhole) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.Feed(0xC5, keys);  // first byte of "ż"
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_EQ(Codes(keys), "");
  decoder.Feed(0xBC, keys);
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(Codes(keys), "ż");

  EXPECT_EQ(Decode("€𝄞"), "€𝄞");
  // A cut character keeps its bytes; so do bytes that start no character.
  EXPECT_EQ(Decode("\xE2\x82"), "\xE2\x82");
  EXPECT_EQ(Decode("\xE2"
                   "a"),
            "\xE2"
            "a");
  EXPECT_EQ(Decode("\xFF\x80"), "\xFF\x80");
}

// What the line editor takes as one character: a whole or cut UTF-8 character, a stray byte.
TEST(KeyDecoder, EachCharacterIsOneKey) {
  const struct {
    std::string bytes;
    std::vector<std::string> keys;
  } cases[] = {
      {"a\xC5\xBC\xE2\x82\xAC", {"a", "ż", "€"}},
      {"\xE2\x82", {"\xE2\x82"}},
      {"\xE2"
       "a",
       {"\xE2", "a"}},
      {"\xFF\x80\xC5", {"\xFF", "\x80", "\xC5"}},
      {"\x1b[A\x1b", {"", "\x1b"}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const char byte : c.bytes) decoder.Feed(static_cast<std::uint8_t>(byte), keys);
    decoder.Expire(keys);
    std::vector<std::string> texts;
    for (const Key& key : keys) texts.push_back(key.text);
    EXPECT_EQ(texts, c.keys) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace dampplot
