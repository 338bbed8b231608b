// The line editor as a user meets it: key sequences typed on a terminal and the lines they leave.
#include "platform/console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/key_decoder.h"

namespace dampplot {
namespace {

using namespace std::string_literals;

// The editor is told which byte ends a line. With '\r' chosen, a typed '\n' is ignored like other
// control keys; the piped test at the end chooses '\n' and gets the reverse.
constexpr std::uint8_t kEnter = '\r';

struct Typed {
  std::vector<std::string> lines;  // each line ended by Enter
  std::string echo;
};

// Stands for a pause longer than the rest of a key may take; a terminal never sends this byte.
constexpr char kPause = '\xC0';

// Types `bytes` as a terminal sends them, through the key decoder, into one editor.
Typed Type(const std::string& bytes) {
  // The whole input is decoded before the editor sees a key. What the editor does has no effect on
  // decoding, so the two stages can run one after the other.
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (const char byte : bytes) {
    // 0xC0 never occurs in valid UTF-8, so the marker cannot be mistaken for part of a character
    // such as "ż".
    if (byte == kPause) {
      decoder.Expire(keys);
    } else {
      // Plain char may be signed; the cast keeps bytes above 0x7F, as in UTF-8 text, in the range
      // 128 to 255.
      decoder.Feed(static_cast<std::uint8_t>(byte), keys);
    }
  }
  // An Esc that ends the input is still waiting for the rest of a sequence; this hands it over as
  // a key of its own.
  decoder.Expire(keys);

  LineEditor editor(kEnter);
  Typed typed;
  editor.Begin();
  for (const Key& key : keys) {
    // Apply returns true for the key that ends the line. The echo is appended to one string across
    // all lines.
    if (editor.Apply(key, typed.echo)) {
      typed.lines.push_back(editor.Line());
      // Line() is read before Begin starts the next line. The editor itself is kept, because
      // Ctrl+D and Ctrl+F restore from the line entered before: "hello", Enter, Ctrl+D twice,
      // Enter gives "he".
      editor.Begin();
    }
  }
  return typed;
}

// The last line entered.
std::string LastLine(const std::string& bytes) {
  const Typed typed = Type(bytes);
  // The marker tells input that never reached Enter from an empty line that was entered.
  return typed.lines.empty() ? "<no line>" : typed.lines.back();
}

TEST(LineEditor, EditingKeys) {
  const struct {
    const char* what;
    std::string keys;
    std::string line;
  } cases[] = {
      {"plain", "12.5\r", "12.5"},
      {"empty", "\r", ""},
      {"Backspace", "abc\b\r", "ab"},
      {"Backspace as DEL", "abc\x7f\x7f\r", "a"},
      {"Ctrl+S", "abc\x13\r", "ab"},
      {"Backspace on nothing", "\b\x7f\x13x\r", "x"},
      {"Esc", "abc\x1b"s + kPause + "d\r", "d"},
      {"Ctrl+A",
       "abc\x01"
       "d\r",
       "d"},
      {"Esc at the end", "abc\x1b", "<no line>"},
      {"Esc then Enter", "abc\x1b\r", ""},
      {"Ctrl+D restores the previous line one by one", "hello\r\x04\x04\r", "he"},
      {"Ctrl+F restores the rest of it", "hello\r\x06\r", "hello"},
      {"typing over the previous line", "hello\rJ\x06\r", "Jello"},
      {"Ctrl+D past the previous line", "ab\r\x04\x04\x04\x04\r", "ab"},
      {"Ctrl+D restores what was just deleted", "abc\b\b\x04\r", "ab"},
      {"Ctrl+F after Esc", "abc\x1b\x06\r", "abc"},
      {"Ctrl+F after Ctrl+A, then more",
       "abc\x01\x06"
       "d\r",
       "abcd"},
      {"previous line is the one entered", "hello\b\b\b\r\x06\r", "he"},
      {"Ctrl+D and Ctrl+F with no previous line", "\x04\x06\r", ""},
      {"control keys ignored",
       "a\tb\x1a\n\x02\x05\x07"
       "c\r",
       "abc"},
      {"Ctrl+@ ignored", "a\0b\r"s, "ab"},
      {"arrows ignored", "1\x1b[D2\x1b[A\x1b[B\x1b[C3\r", "123"},
      {"function keys ignored", "\x1bOP4\x1b[15~\x1b[[A5\x1b[1;5D\r", "45"},
      {"editing keys ignored", "6\x1b[3~\x1b[2~\x1b[H\x1b[F7\r", "67"},
      {"unknown sequence ignored", "8\x1b[99~\x1b[<0;1;1M9\r", "89"},
      {"Esc, a pause, an ordinary key", "ab\x1b"s + kPause + "x\r", "x"},
      {"Alt+digit ignored",
       "ab\x1b"
       "3c\r",
       "abc"},
      {"Alt+letter and Alt+ż ignored", "a\x1bxb\x1bżc\r", "abc"},
      {"UTF-8 kept", "zażółć\r", "zażółć"},
      {"UTF-8 deleted whole", "żó\b\r", "ż"},
      {"UTF-8 restored whole", "€ab\r\x04\r", "€"},
      {"four-byte character", "a𝄞\b𝄞\r", "a𝄞"},
      // C1 controls would be taken by a terminal as commands (CSI, OSC, ST): dropped, whether
      // they come as stray bytes or as characters.
      {"C1 bytes dropped",
       "a\x9b"
       "2Jb\x9d\x9c\x80\x9f\r",
       "a2Jb"},
      {"C1 characters dropped",
       "a\xc2\x9b"
       "2Jb\xc2\x85\xc2\x80\xc2\x9f\r",
       "a2Jb"},
      {"the characters next to them kept", "\x7e\xc2\xa0\xc2\xa9\r", "~\xc2\xa0\xc2\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(LastLine(c.keys), c.line) << c.what;
}

TEST(LineEditor, HoldsAtMost126Characters) {
  // The last 4 of the 130 characters are dropped, and Enter still ends the line.
  EXPECT_EQ(LastLine(std::string(130, 'x') + "\r"), std::string(126, 'x'));
  // A deletion makes room for one more.
  EXPECT_EQ(LastLine(std::string(126, 'x') + "\by\r"), std::string(125, 'x') + "y");
  // The limit counts characters, not bytes.
  std::string wide;
  for (int i = 0; i < 130; ++i) wide += "ż";
  const std::string line = LastLine(wide + "\r");
  // "ż" takes two bytes, so 126 kept characters make 252 bytes; a limit on bytes would have kept
  // only 63 of them.
  EXPECT_EQ(line.size(), 2u * 126u);
  // Ctrl+F cannot pass it either.
  EXPECT_EQ(LastLine(std::string(126, 'x') + "\r" + "ab" + "\x06\r"), "ab" + std::string(124, 'x'));
}

TEST(LineEditor, EchoShowsWhatTheKeysDid) {
  const struct {
    const char* what;
    std::string keys;
    std::string echo;
  } cases[] = {
      {"characters and Enter", "ab\r", "ab\n"},
      {"Backspace rubs out", "ab\b\r", "ab\b \b\n"},
      {"nothing to rub out", "\b\r", "\n"},
      {"Esc rubs out the line", "abc\x1b\r", "abc\b \b\b \b\b \b\n"},
      {"a UTF-8 character is one column", "ż\b\r", "ż\b \b\n"},
      {"C1 controls not echoed",
       "a\x9b"
       "\xc2\x9d"
       "0;T\x9c\r",
       "a0;T\n"},
      {"Ctrl+F echoes what it restores", "ab\r\x06\r", "ab\nab\n"},
      {"ignored keys echo nothing", "\x1b[A\t\x1a\r", "\n"},
      {"past the limit nothing echoes", std::string(127, 'x') + "\r", std::string(126, 'x') + "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Type(c.keys).echo, c.echo) << c.what;
}

TEST(LineEditor, PipedLinesEndAtLineFeedAndIgnoreCarriageReturn) {
  LineEditor editor('\n');
  std::string echo;
  editor.Begin();
  // The keys are built by hand, without the decoder. The '\r' must neither end the line nor reach
  // the line or the echo.
  for (const char byte : "12\r"s) ASSERT_FALSE(editor.Apply(Key{std::string(1, byte)}, echo));
  ASSERT_TRUE(editor.Apply(Key{"\n"}, echo));
  EXPECT_EQ(editor.Line(), "12");
  EXPECT_EQ(echo, "12\n");
}

}  // namespace
}  // namespace dampplot
