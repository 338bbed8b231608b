// Terminal bytes to the codes of the key queue, and the queue's codes back to whole keys.
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace dampplot {
namespace {

using namespace std::string_literals;

// Feeds `bytes`, then lets whatever is still held expire (no more bytes came in time).
std::string Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::string codes;
  for (const char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte), codes);
  decoder.Expire(codes);
  return codes;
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
  std::string codes;
  decoder.Feed(0x1b, codes);
  EXPECT_TRUE(decoder.Waiting());
  decoder.Feed('[', codes);
  decoder.Feed('1', codes);
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_EQ(codes, "");
  decoder.Feed('5', codes);
  decoder.Feed('~', codes);
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(codes, Extended(63));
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

TEST(KeyDecoder, NulIsCtrlAtAndOtherBytesPassAsTheyAre) {
  EXPECT_EQ(Decode("\0"s), Extended(3));
  EXPECT_EQ(Decode("a\x01\x7f\r\n\x1a"), "a\x01\x7f\r\n\x1a");
}

TEST(KeyDecoder, Utf8CharactersAreHeldUntilWhole) {
  KeyDecoder decoder;
  std::string codes;
  decoder.Feed(0xC5, codes);  // first byte of "ż"
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_EQ(codes, "");
  decoder.Feed(0xBC, codes);
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(codes, "ż");

  EXPECT_EQ(Decode("€𝄞"), "€𝄞");
  // A cut character keeps its bytes; so do bytes that start no character.
  EXPECT_EQ(Decode("\xE2\x82"), "\xE2\x82");
  EXPECT_EQ(Decode("\xE2"
                   "a"),
            "\xE2"
            "a");
  EXPECT_EQ(Decode("\xFF\x80"), "\xFF\x80");
}

TEST(TakeKey, GroupsTheQueueIntoWholeKeys) {
  const std::string queued = "a"s + Extended(59) + "ż" + "\x80" + "\xC5";
  std::deque<std::uint8_t> codes(queued.begin(), queued.end());
  std::vector<Key> keys;
  while (auto key = TakeKey(codes)) keys.push_back(*key);
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].text, "a");
  EXPECT_FALSE(keys[1].HasCharacter());
  EXPECT_EQ(keys[1].scan_code, 59);
  EXPECT_EQ(keys[2].text, "ż");
  EXPECT_EQ(keys[3].text, "\x80");
  EXPECT_EQ(keys[4].text, "\xC5") << "a lead byte with nothing after it";
}

}  // namespace
}  // namespace dampplot
