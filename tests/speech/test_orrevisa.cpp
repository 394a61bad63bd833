// Screen review: the review cursor's moves and readings heard through the trace, the clipboard
// and the screen.
#include <string>
#include <vector>

#include "console/OrCrt.h"
#include "engines/orengine.h"
#include "platform/clipboard.h"
#include "speech/oredit.h"
#include "speech/ormensag.h"
#include "speech/orrevisa.h"
#include "tests/support/speech_screen.h"

namespace {

class Review : public SpeechScreen {};

// The beep that opens the mode and the two that close it.
Sequence Mode(const Sequence& inside) { return Join(Join({"beep"}, inside), {"beep", "beep"}); }

const std::string Dashes(40, '-');

}  // namespace

TEST_F(Review, KeysMoveAndReadAsTheyShould) {
  const struct {
    const char* name;
    std::vector<Writing> screen;
    int column, row;  // where the console cursor stands when the mode starts
    const char* keys;
    Sequence sounds;
  } cases[] = {
      // The move's beep and the correction's; column 1 is kept, so Right speaks "x".
      {"left at column 1", {{1, 3, "xy"}}, 1, 3, "key Left\nkey Right\nkey Esc\n",
       {"beep", "beep", "_120"}},
      {"backspace is left", {{1, 3, "xy"}}, 3, 3, "key Backspace\nkey Esc\n", {"_121"}},
      // Column 81 speaks a blank; the correction puts the cursor on column 80, so Left then
      // speaks column 79.
      {"right at column 81", {{1, 2, std::string(78, 'a') + "bc"}}, 81, 2,
       "key Right\nkey Left\nkey Esc\n", {"_32", "beep", "_98"}},
      // Three dashes, a tick for each three of the run, the row's tick; the cursor is kept.
      {"dashes read with TL", {{1, 5, Dashes}}, 1, 5, "type tl\nkey Right\nkey Esc\n",
       {"_45", "_45", "_45", "tick", "tick", "tick", "tick", "_45"}},
      {"a short run", {{1, 5, "++ ==="}}, 1, 5, "type tl\nkey Esc\n",
       {"_43", "_43", "_61", "_61", "_61", "tick"}},
      {"dashes read with the space bar", {{1, 5, Dashes}}, 10, 5, "key Space\nkey Esc\n",
       {"_45", "_45", "_45", "tick", "tick", "tick", "tick"}},
      // IL reads up to the cursor only, FL from it; IT and FT go over rows.
      {"IL and FL", {{1, 4, "bc + ==  !"}}, 6, 4, "type il\ntype fl\nkey Esc\n",
       {"_98", "_99", "_43", "tick", "_61", "_61", "_33", "tick"}},
      {"IL at column 1", {{1, 4, "bc"}}, 1, 4, "type il\nkey Esc\n", {"beep"}},
      // Blanks up to the cursor: the word after it is not read.
      {"IL over blanks", {{5, 4, "bc"}}, 3, 4, "type il\nkey Esc\n", {"tick"}},
      // A character in the last column is read too.
      {"TL of column 80", {{80, 4, "!"}}, 1, 4, "type tl\nkey Esc\n", {"_33", "tick"}},
      {"IT", {{1, 1, "+"}, {1, 2, "bc"}, {1, 3, "#"}}, 2, 2, "type it\nkey Esc\n",
       {"_43", "tick", "_98", "_99", "tick"}},
      {"FT", {{1, 23, "#"}, {5, 24, "! ?"}, {1, 25, "+"}}, 7, 24, "type ft\nkey Esc\n",
       {"_63", "tick", "_43", "tick"}},
      // A word of consonants is spelled, any other word spoken.
      {"consonants spelled, words spoken", {{1, 6, "BRT sol"}}, 1, 6, "type tl\nkey Esc\n",
       {"_66", "_82", "_84", "synth", "tick"}},
      {"F1 reads the word at the cursor", {{1, 6, "  sol BRT"}}, 1, 6,
       "key F1\nkey F1\nkey Left\nkey Esc\n", {"synth", "_66", "_82", "_84", "_84"}},
      // A word that ends in column 80: a tick, and the cursor on column 81.
      {"F1 at the row's end", {{77, 6, "BCDF"}}, 77, 6, "key F1\nkey Left\nkey Esc\n",
       {"_66", "_67", "_68", "_70", "tick", "_70"}},
      {"unknown command", {}, 1, 1, "type xq\nkey Esc\n", {"beep", "tick", "beep"}},
      {"unknown key", {}, 1, 1, "key F3\nkey Esc\n", {"beep", "tick", "beep"}},
      // Tab from inside the first word ends on the blank after the colon.
      {"tab across a colon", {{1, 7, "Nome: abc"}}, 2, 7,
       "key Tab\nkey Right\nkey Right\nkey Esc\n", {"tick", "_32", "_97"}},
      // A change of colour ends a segment too.
      {"tab across a colour", {{1, 7, "abcd"}, {5, 7, "efg", 0x02}}, 1, 7,
       "key Tab\nkey Right\nkey Esc\n", {"tick", "_102"}},
      {"tab at the row's end", {{1, 7, "abc"}}, 1, 7, "key Tab\nkey Left\nkey Esc\n", {"_99"}},
      {"segment read with ctrl+F1", {{1, 8, "bc:"}, {4, 8, "d", 0x02}}, 1, 8,
       "key ctrl+F1\nkey Esc\n", {"_98", "_99", "tick"}},
      {"IC and FC", {{1, 8, "!bcd#"}, {6, 8, "x", 0x02}}, 3, 8, "type ic\ntype fc\nkey Esc\n",
       {"_98", "_99", "_100", "tick", "_99", "_100", "_35", "tick"}},
      // Next word: tick on the next word, beep and the row's end after the last.
      {"next word", {{1, 9, "ab  cd"}}, 1, 9,
       "key ctrl+Right\nkey Right\nkey ctrl+Right\nkey Left\nkey Esc\n",
       {"tick", "_99", "beep", "_100"}},
      // Previous word: a tick on a word's start, a beep when it is in column 1.
      {"previous word", {{1, 9, "ab cd"}}, 6, 9,
       "key ctrl+Left\nkey ctrl+Left\nkey Right\nkey Esc\n", {"tick", "beep", "_97"}},
      {"previous word at column 1", {{1, 9, "ab"}}, 1, 9, "key ctrl+Left\nkey Right\nkey Esc\n",
       {"beep", "_97"}},
      // Up at row 1 beeps and stays; Down reads the next row after its tick.
      {"up at the top", {{1, 1, "a"}}, 1, 1, "key Up\nkey Right\nkey Esc\n", {"beep", "_97"}},
      {"up", {{1, 1, "!"}}, 5, 2, "key Up\nkey Esc\n", {"_33", "tick"}},
      {"down", {{1, 2, "!"}}, 5, 1, "key Down\nkey Esc\n", {"tick", "_33", "tick"}},
      {"down at the bottom", {}, 1, 25, "key Down\nkey Esc\n", {"beep"}},
      {"page up and page down", {{1, 1, "!"}, {1, 25, "?"}}, 5, 9, "key PgDn\nkey PgUp\nkey Esc\n",
       {"_63", "tick", "_33", "tick"}},
      {"enter goes down without reading", {{1, 2, "!"}}, 5, 1,
       "key Enter\nkey Right\nkey Esc\n", {"tick", "_33"}},
      {"enter on the last row", {}, 1, 25, "key Enter\nkey Esc\n", {"tick", "beep"}},
      {"end of a row", {{1, 3, "ab "}}, 1, 3, "key End\nkey Left\nkey Esc\n", {"_98"}},
      {"home", {{1, 3, "ab "}}, 3, 3, "key Home\nkey Right\nkey Esc\n", {"_97"}},
      {"first letter on the screen", {{1, 4, "## sol"}, {1, 9, "y"}}, 1, 20,
       "key ctrl+PgUp\nkey Right\nkey Esc\n", {"_35", "_35", "synth", "tick", "_115"}},
      {"last letter on the screen", {{1, 4, "x"}, {1, 9, "sol ##"}}, 1, 1,
       "key ctrl+PgDn\nkey Right\nkey Esc\n", {"synth", "_35", "_35", "tick", "_108"}},
      // F6 with 1205: row 12, column 5.
      {"go to 1205", {{5, 12, "Q"}}, 1, 1, "key F6\ntype 1205\nkey Right\nkey Esc\n",
       {"synth", "_49", "_50", "_48", "_53", "_81"}},
      // 9999: row 25 and column 80, with a correction beep for each.
      {"go to 9999", {{80, 25, "Z"}}, 1, 1, "key F6\ntype 9999\nkey Right\nkey Esc\n",
       {"synth", "_57", "_57", "_57", "_57", "beep", "beep", "_90"}},
      // 00 is corrected to row 1 and column 1.
      {"go to 0000", {{1, 1, "k"}}, 3, 3, "key F6\ntype 0000\nkey Right\nkey Esc\n",
       {"synth", "_48", "_48", "_48", "_48", "beep", "beep", "_107"}},
      {"go to with a letter", {{1, 1, "k"}}, 1, 1, "key F6\ntype 1x\nkey Right\nkey Esc\n",
       {"synth", "_49", "beep", "beep", "_107"}},
      // F5 finds on a later row with a tick, Ctrl+F5 after the cursor; Ctrl+K tells where.
      {"find and find again", {{1, 3, "a sol"}, {9, 6, "sol"}}, 1, 1,
       "key F5\ntype sol\nkey Enter\nkey ctrl+k\nkey ctrl+F5\nkey ctrl+k\nkey ctrl+F5\n"
       "key ctrl+k\nkey Esc\n",
       Join(Join(Join({"synth", "_115", "_111", "_108", "tick"}, Join(Number(3), Number(3))),
                 Join({"tick"}, Join(Number(6), Number(9)))),
            Join({"beep", "beep"}, Join(Number(6), Number(9))))},
      // Backspace in the entry speaks "_DEL" and the removed character.
      {"find with a correction", {{4, 2, "ab"}}, 1, 1,
       "key F5\ntype ax\nkey Backspace\nkey Enter\nkey Right\nkey Esc\n",
       {"synth", "_97", "_120", "_DEL", "_120", "tick", "_97"}},
      {"find nothing", {{1, 2, "ab"}}, 1, 1, "key F5\ntype zz\nkey Enter\nkey Esc\n",
       {"synth", "_122", "_122", "beep", "beep"}},
      // An extended key is no part of the search text.
      {"find with an arrow key", {{4, 2, "ab"}}, 1, 1,
       "key F5\ntype a\nkey Up\nkey Enter\nkey Right\nkey Esc\n",
       {"synth", "_97", "beep", "tick", "_97"}},
      {"find with an empty text", {{1, 2, "ab"}}, 1, 1, "key F5\nkey Enter\nkey Esc\n",
       {"synth", "beep", "beep"}},
      // Escape ends the entry without a search; what was typed is searched for again.
      {"find stopped by escape", {{1, 2, "ab"}}, 1, 1,
       "key F5\ntype a\nkey Esc\nkey ctrl+F5\nkey Right\nkey Esc\n",
       {"synth", "_97", "tick", "_97"}},
  };
  for (const auto& c : cases) {
    Start(c.keys, c.screen);
    MoveCursor(c.column, c.row);
    if (c.column == 81) WriteBytes(std::string(1, ScreenCharAt(80, c.row)));
    trace.clear();
    ReviewScreen();
    Sequence sounds = Sounds();
    // Free text of the internal synthesizer (the prompts of F5 and F6) leaves no mark here.
    EXPECT_EQ(sounds, Mode(c.sounds)) << c.name;
    TearDown();
  }
}

TEST_F(Review, CtrlCCopiesTheWholeScreen) {
  Start("key ctrl+c\nkey Esc\n");
  ReviewScreen();
  std::string blank;
  for (int r = 0; r < 25; ++r) blank += std::string(80, ' ') + "\r\n";
  EXPECT_EQ(platform::GetClipboardText(), blank);

  Start("key ctrl+c\nkey Esc\n", {{1, 1, "Nome:"}, {76, 25, "fim."}});
  ReviewScreen();
  std::string copied = platform::GetClipboardText().value_or("");
  ASSERT_EQ(copied.size(), 25u * 82);
  EXPECT_EQ(copied.substr(0, 7), "Nome:  ");
  EXPECT_EQ(copied.substr(24 * 82 + 75), "fim. \r\n");
}

TEST_F(Review, ScreenIsUnchangedAndTheCursorGoesBack) {
  Start("key Down\nkey F6\ntype 1010\nkey Esc\n", {{1, 2, "linha"}, {1, 10, "x", 0x1E}});
  MoveCursor(7, 3);
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) {
    std::string row;
    for (int c = 1; c <= 80; ++c) row += {ScreenCharAt(c, r), static_cast<char>(ScreenAttrAt(c, r))};
    before.push_back(row);
  }
  ReviewScreen();
  for (int r = 1; r <= 25; ++r) {
    std::string row;
    for (int c = 1; c <= 80; ++c) row += {ScreenCharAt(c, r), static_cast<char>(ScreenAttrAt(c, r))};
    EXPECT_EQ(row, before[r - 1]) << "row " << r;
  }
  EXPECT_EQ(CursorColumn(), 7);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(Review, HeldKeyStopsAtTheEdge) {
  // Left at column 1 beeps twice (46 ms each); the Right that comes during the correction's
  // beep is dropped, so only the next one is heard, and it speaks column 1.
  Start("key Left\n@+60 key Right\nkey Right\nkey Esc\n", {{1, 1, "ab"}});
  MoveCursor(1, 1);
  ReviewScreen();
  EXPECT_EQ(Sounds(), Mode({"beep", "beep", "_97"}));
}

TEST_F(Review, RowAndColumnSpokenWithCtrlK) {
  Start("key End\nkey ctrl+k\nkey Esc\n", {{1, 12, "abcd"}});
  MoveCursor(1, 12);
  ReviewScreen();
  // The blank between the numbers is no sound of its own.
  Sequence sounds = Sounds();
  Sequence expected = Mode(Join(Number(12), Number(5)));
  EXPECT_EQ(sounds, expected);
}

namespace {
// An engine that is never busy: what it is given shows in the trace.
bool StartEngine(int, int, int) { return true; }
void Nothing() {}
void Speak(const std::string&) {}
bool Busy(bool) { return false; }
const EngineDriver quiet{StartEngine, Nothing, Speak, Busy, Nothing};
}  // namespace

TEST_F(Review, ExternalEngineGetsEachRowInOnePiece) {
  Start("type ft\nkey Esc\n", {{1, 24, "um  dois"}, {3, 25, "tres"}});
  SetEngineDriver(5, &quiet);
  EngineActive = EngineStart(1, 0, 0, 5);
  ASSERT_TRUE(EngineActive);
  MoveCursor(5, 24);
  ReviewScreen();
  EngineActive = false;
  EXPECT_EQ(Sounds(), Mode({"engine-speak dois" + std::string(72, ' '), "tick",
                            "engine-speak   tres" + std::string(74, ' '), "tick"}));
}

TEST_F(Review, LineEditorEntersWithAltCtrlF9) {
  // In the review, Left speaks the field's last letter; Escape goes back to editing.
  Start("type ab\nkey ctrl+alt+F9\nkey Left\nkey Esc\ntype c\nkey Enter\n");
  std::string text;
  EXPECT_EQ(EditField(text, 1, 4, 20, 20, true), 13);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(Sounds(), Join({"_97", "_98"}, Join(Mode({"_98"}), {"_99"})));
}
