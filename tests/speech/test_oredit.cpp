#include <gtest/gtest.h>

#include <string>

#include "console/OrCrt.h"
#include "platform/backend.h"
#include "platform/clipboard.h"
#include "platform/messages.h"
#include "speech/oredit.h"
#include "tests/support/speech_screen.h"

TEST(LineEditor, TextComesBackWithLeadingBlanksWithoutTrailingOnes) {
  platform::StartHeadless("type   ab  \nkey Enter\n");
  std::string text;
  MoveCursor(1, 3);
  EXPECT_EQ(EditField(text, 1, 3, 20, 20, true), 13);
  EXPECT_EQ(text, "  ab");
}

TEST(LineEditor, EscapeInReadLineBlanksTheField) {
  platform::StartHeadless("type abc\nkey Esc\n");
  MoveCursor(1, 5);
  std::string text = "x";
  ReadLine(text);
  EXPECT_EQ(text, "");
  for (int column = 1; column <= 3; ++column) EXPECT_EQ(ScreenCharAt(column, 5), ' ') << column;
}

namespace {

class LineEditorSounds : public SpeechScreen {};

// A text with no two neighbours alike, so that a shifted slice shows.
std::string Distinct(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>('!' + i % 90);
  return text;
}

}  // namespace

TEST_F(LineEditorSounds, ReadLineScrollsAHundredCharactersThroughA78ColumnField) {
  // The screen review copies the screen while the field shows the end of the entry.
  const std::string entry = std::string(50, 'a') + std::string(50, 'b');
  Start("type " + entry + "\nkey ctrl+alt+F9\nkey ctrl+c\nkey ctrl+k\nkey Esc\nkey Enter\n");
  MoveCursor(1, 10);
  std::string text;
  ReadLine(text);
  EXPECT_EQ(text, entry);
  std::string screen = platform::GetClipboardText().value_or("");
  ASSERT_EQ(screen.size(), 25u * 82);
  // Positions 23 to 100 in columns 1 to 78; the cursor just after them, in column 79.
  EXPECT_EQ(screen.substr(9 * 82, 82), entry.substr(22) + "  \r\n");
  Sequence sounds = Sounds();
  Sequence spoken(sounds.end() - 2 - Number(10).size() - Number(79).size(), sounds.end() - 2);
  EXPECT_EQ(spoken, Join(Number(10), Number(79)));
  // Once editing ends, the field shows its first 78 positions again.
  EXPECT_EQ(ScreenCharAt(78, 10), 'b');
  EXPECT_EQ(ScreenCharAt(50, 10), 'a');
  EXPECT_EQ(ScreenCharAt(51, 10), 'b');
  EXPECT_EQ(ScreenCharAt(79, 10), ' ');
}

TEST_F(LineEditorSounds, WordMovesAndReadingTheNextWord) {
  const struct {
    const char* name;
    const char* text;
    const char* keys;
    Sequence sounds;
  } cases[] = {
      // Ctrl+K tells the cursor position: 4 after a tick, then the End position 6 after a beep.
      {"next word", "ab cd", "key ctrl+Right\nkey ctrl+k\nkey ctrl+Right\nkey ctrl+k\n",
       Join(Join({"tick"}, Number(4)), Join({"beep"}, Number(6)))},
      {"previous word", "ab cd", "key End\nkey ctrl+Left\nkey ctrl+k\nkey ctrl+Left\nkey ctrl+k\n"
       "key ctrl+Left\nkey ctrl+k\n",
       Join(Join(Join({"tick"}, Number(4)), Join({"tick"}, Number(1))), Join({"beep"}, Number(1)))},
      // A word is spoken, capitals of consonants spelled, a number spoken; then the end beeps.
      {"F1 over a word, capitals and a number", "sol CPF 42",
       "key F1\nkey F1\nkey F1\nkey F1\nkey ctrl+k\n",
       Join(Join({"synth", "_67", "_80", "_70"}, Number(42)), Join({"beep"}, Number(11)))},
      {"F1 over a negative number and a sign", "-7 +", "key F1\nkey F1\n",
       Join(Join({"_MENOS"}, Number(7)), {"_43"})},
  };
  for (const auto& c : cases) {
    Start(std::string(c.keys) + "key Enter\n");
    std::string text = c.text;
    EXPECT_EQ(EditField(text, 1, 3, 20, 20, true), 13) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(Sounds(), c.sounds) << c.name;
    TearDown();
  }
}

TEST_F(LineEditorSounds, ExtendedKeyPrefixBeforeATypedLetter) {
  // 0 followed by 16, 17 or 18 is dropped; the byte after it counts as a typed key.
  Start("key Enter\n");
  for (std::uint8_t byte : {0, 16, 97, 0, 17, 98, 0, 18, 99})
    platform::PostMessage(ConsoleWindow(), platform::MsgChar, byte);
  std::string text;
  EXPECT_EQ(EditField(text, 1, 3, 20, 20, true), 13);
  EXPECT_EQ(text, "abc");

  Start("");
  for (std::uint8_t byte : {0, 16, 120})
    platform::PostMessage(ConsoleWindow(), platform::MsgChar, byte);
  std::uint8_t key = 1, second = 1;
  ReadChoiceKey(key, second);
  EXPECT_EQ(key, 'x');
  EXPECT_EQ(second, 32);
}

TEST_F(LineEditorSounds, CopyOfAFullFieldKeepsItsLastCharacter) {
  for (const char* keys : {"key ctrl+Ins\n", "key ctrl+c\n"}) {
    Start(std::string(keys) + "key Enter\n");
    std::string text = Distinct(2048);
    EXPECT_EQ(EditField(text, 1, 3, 2048, 78, true), 13);
    EXPECT_EQ(platform::GetClipboardText(), Distinct(2048) + "\r\n") << keys;
    EXPECT_EQ(text, Distinct(2048));
    TearDown();
  }
}

TEST_F(LineEditorSounds, PasteStopsAtTheFirstLineEnd) {
  const struct {
    const char* clipboard;
    const char* proposed;
    const char* keys;
    const char* result;
  } cases[] = {
      {"a\rb", "", "type z\nkey ctrl+v\n", "za"},
      {"a\nb", "", "type z\nkey shift+Ins\n", "za"},
      {"a\r\nb", "", "type z\nkey ctrl+v\n", "za"},
      // As the first key, a paste replaces the proposed text.
      {"a\rb", "old", "key ctrl+v\n", "a"},
      // The pasted text is selected: a second paste replaces it, Shift+Delete removes it.
      {"abc", "xy", "key End\nkey ctrl+v\nkey ctrl+v\n", "xyabc"},
      {"abc", "xy", "key End\nkey ctrl+v\nkey shift+Del\n", "xy"},
  };
  for (const auto& c : cases) {
    Start(std::string(c.keys) + "key Enter\n");
    platform::SetClipboardText(c.clipboard);
    std::string text = c.proposed;
    EXPECT_EQ(EditField(text, 1, 3, 20, 20, true), 13);
    EXPECT_EQ(text, c.result) << c.keys;
    TearDown();
  }
}
