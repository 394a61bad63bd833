// The file chooser on the headless console: key scripts for the prompt and the list, the names
// it returns, and what the list window shows while each name is spoken.
#include "files/orarq.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/OrCrt.h"
#include "diphone/orsintpar.h"
#include "engines/orengine.h"
#include "platform/backend.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "speech/ormensag.h"

namespace {

using Names = std::vector<std::string>;

// The screen as it was when a name was spoken.
struct Snapshot {
  // The spoken text plus one string of characters and one of attributes for each screen row, so a
  // test can check any cell as it stood at that moment.
  std::string text;
  std::vector<std::string> chars, attrs;  // rows 1-25, columns 1-80
  // Takes the column first and the row second, both counted from 1, and turns them into zero-based
  // indexes; for example Char(8, 3) reads chars[2][7].
  char Char(int column, int row) const { return chars[row - 1][column - 1]; }
  std::uint8_t Attr(int column, int row) const {
    return static_cast<std::uint8_t>(attrs[row - 1][column - 1]);
  }
};

// Filled by the recorder's Speak in call order and cleared by Choose and Pick, so it holds only
// the announcements of the current run.
std::vector<Snapshot> spoken;

// Copies every cell of the console into a Snapshot, walking row by row over ScreenSize; each
// attribute byte is kept as one char of a parallel string.
Snapshot TakeSnapshot(const std::string& text) {
  Snapshot shot{text, {}, {}};
  for (int row = 1; row <= ScreenSize.rows; ++row) {
    std::string chars, attrs;
    for (int column = 1; column <= ScreenSize.columns; ++column) {
      chars += ScreenCharAt(column, row);
      attrs += static_cast<char>(ScreenAttrAt(column, row));
    }
    shot.chars.push_back(chars);
    shot.attrs.push_back(attrs);
  }
  return shot;
}

// A speech engine that is never busy and keeps what it was given with the screen of the moment.
bool Start(int, int, int) { return true; }
void Nothing() {}
// Because the snapshot is taken inside the speak call, it shows the list exactly as it was drawn
// when that name was announced.
void Speak(const std::string& text) { spoken.push_back(TakeSnapshot(text)); }
// Where the cursor was each time the engine was asked whether it still speaks.
std::vector<std::pair<int, int>> cursorWhenAsked;
// Keeps the cursor position on each call and answers false, so any wait for the voice ends at once
// and never blocks the key script.
bool Busy(bool) {
  cursorWhenAsked.emplace_back(CursorColumn(), CursorRow());
  return false;
}
// The driver table that SetUp installs under number 5.
const EngineDriver recorder{Start, Nothing, Speak, Busy, Nothing};

// Tests classify a cell by these three attributes: an unmarked item, a marked item, and the item
// under the selection.
constexpr std::uint8_t List = 0x6F, Marked = 0x62, Current = 0x6E;  // background 6

class Chooser : public testing::Test {
 protected:
  // Builds a throwaway tree in /tmp, points the ini, letters and message folders into it, and runs
  // each test from its work folder, so relative names that the chooser returns resolve there.
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array, not a
    // string literal.
    char pattern[] = "/tmp/orarq_XXXXXX";
    dir = mkdtemp(pattern);
    std::filesystem::create_directories(dir + "/ini");
    setenv("ORALIS_WINDIR", (dir + "/ini").c_str(), 1);
    // Sounds recognises spelt characters by the "/letters/_" part of the played file's path, so
    // the letters folder has to end this way.
    LettersDir = SynthLettersDir = dir + "/letters/";
    MessageDir = dir + "/msg/";
    std::filesystem::create_directories(dir + "/work");
    // Several tests compare CurrentDirectory before and after a call to check that the chooser
    // leaves the working folder where it found it.
    ASSERT_EQ(chdir((dir + "/work").c_str()), 0);
    platform::StartHeadless("");
    EnsureConsole();
    // The recorder has to be registered before EngineStart is asked for engine 5.
    SetEngineDriver(5, &recorder);
    EngineActive = EngineStart(1, 0, 0, 5);
    // Cleared after the engine starts, so whatever the start-up may speak is not counted.
    spoken.clear();
    platform::CaptureTrace(&trace);
  }
  void TearDown() override {
    platform::CaptureTrace(nullptr);
    // The process steps out of the tree first and removes it only if that step succeeds.
    if (chdir("/") == 0) std::filesystem::remove_all(dir);
  }

  // An empty file; name in the Windows code page, relative to the work folder.
  void Touch(const std::string& name, const std::string& bytes = "") {
    // Names are given in the Windows code page and converted to UTF-8 for the host file system, so
    // an accented test name lands on disk as its UTF-8 spelling.
    const std::string path = dir + "/work/" + platform::AnsiToUtf8(name);
    // Creates any folders in the name first, so entries such as "sub/a.txt" can be made in one
    // call.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream writes the bytes and closes the file at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void Files(const Names& names) {
    for (const std::string& name : names) Touch(name);
  }

  // Keys for the script, one event a line.
  static void Keys(const Names& lines) {
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    // Restarting headless with a new script replaces any keys left over from an earlier case in
    // the same test.
    platform::StartHeadless(script);
  }

  // The default of 21 lines gives the list rows 3 to 23 when the prompt sits on row 3.
  std::string Choose(const Names& keys, int lines = 21) {
    Keys(keys);
    spoken.clear();
    trace.clear();
    // Seeded with a marker, so a call that leaves the name untouched can be told apart from one
    // that sets it to the empty string.
    std::string name = "unchanged";
    ChooseFile(lines, name);
    return name;
  }

  // The defaults give a window of columns 1 to 80 and rows 3 to 23: 21 rows of the full width.
  std::string Pick(const Names& keys, const std::string& mask = "*.*", int left = 1, int top = 3,
                   int right = 80, int bottom = 23) {
    Keys(keys);
    spoken.clear();
    trace.clear();
    std::string result = "unchanged";
    PickFromList(left, top, right, bottom, mask, result);
    return result;
  }

  static Names SpokenTexts() {
    Names out;
    for (const Snapshot& shot : spoken) out.push_back(shot.text);
    return out;
  }

  // Ticks, beeps, spoken texts and spelt characters (their codes), in order.
  Names Sounds() const {
    Names out;
    std::size_t next = 0;
    for (const std::string& line : trace) {
      const std::string event = line.substr(line.find(' ') + 1);
      if (event.rfind("wave-block 256 ", 0) == 0) out.push_back("tick");
      if (event.rfind("wave-block 512 ", 0) == 0) out.push_back("beep");
      // Each engine-speak line takes the next snapshot in turn, so this relies on one snapshot per
      // speak event; at() throws if the trace holds more of them.
      if (event.rfind("engine-speak ", 0) == 0) out.push_back(spoken.at(next++).text);
      // A spelt character is played from a file named "_CODE.wav" in the letters folder; the 10
      // skipped characters are "/letters/_", so "…/letters/_98.wav" gives "_98".
      const std::size_t letter = event.find("/letters/_");
      if (event.rfind("play-file ", 0) == 0 && letter != std::string::npos)
        out.push_back("_" + event.substr(letter + 10, event.find(".wav") - letter - 10));
    }
    return out;
  }

  std::string dir;
  std::vector<std::string> trace;
};

// Pads to two digits so the names sort in number order: 7 gives "f07.txt" and 12 gives "f12.txt".
std::string Numbered(int n) {
  return "f" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".txt";
}

Names NumberedFiles(int count) {
  Names names;
  for (int n = 1; n <= count; ++n) names.push_back(Numbered(n));
  return names;
}

}  // namespace

// A byte outside the fold's table comes out as one fixed byte whatever it was, as the fifth case
// shows for four different inputs.
TEST(UpperName, FoldsBothCodePagesToPlainCapitals) {
  const struct {
    std::string text, folded;
  } cases[] = {
      {"carta-1_x.TXT", "CARTA-1_X.TXT"},
      {"\xE1" "baco \xC7" "\xE3" "o", "ABACO CAO"},     // Windows: á Ç ã
      {"\x87\x82\xA0\xA4\x94\x81", "CEANOU"},           // DOS: ç é á ñ ö ü
      {"\xC6\xE6\xD7\xF7\xFD", "\x91\x91XXY"},          // Æ æ × ÷ ý
      {"\xFF\xBF\x9F\xA6", "\xFE\xFE\xFE\xFE"},         // not in the table
      {"\x80\x9A\xD9\xF9\x98\xA5\xD1", "CUUUYNN"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperName(c.text), c.folded) << c.text;
}

// Only plain files count: the folder named like a text file, the FIFO and the dot file never
// appear, and the names come back sorted.
TEST_F(Chooser, ListFilesGivesPlainFilesMatchingTheWidenedMask) {
  Files({"carta.txt", "carta", "cartaz.doc", "acarta.txt", "nota.tx", "nota.txt", ".oculto.txt"});
  std::filesystem::create_directories(dir + "/work/cartas.txt");
  // A FIFO adds a special file beside the folder, so both kinds of non-regular entry are checked
  // to be left out.
  ASSERT_EQ(mkfifo((dir + "/work/carta.fifo").c_str(), 0600), 0);
  const struct {
    std::string mask;
    Names names;
  } cases[] = {
      {"carta", {"carta", "carta.txt", "cartaz.doc"}},  // carta*.*
      {"*.tx", {"acarta.txt", "carta.txt", "nota.tx", "nota.txt"}},  // *.tx*
      {"*.", {"acarta.txt", "carta", "carta.txt", "cartaz.doc", "nota.tx", "nota.txt"}},
      {"CARTA.", {"carta", "carta.txt"}},
      {"x", {}},
  };
  for (const auto& c : cases) {
    Names names;
    for (const TMySearchRec& rec : ListFiles(c.mask)) names.push_back(rec.findData.name);
    EXPECT_EQ(names, c.names) << c.mask;
  }
}

TEST_F(Chooser, ListFilesRecordsTheEntryUnmarked) {
  Touch("Nome comprido.txt", "12345");
  Touch("a.txt");
  std::tm when{};
  // tm_mon counts from 0, so 4 is May; tm_isdst = -1 lets mktime decide summer time for the local
  // zone.
  when.tm_year = 2024 - 1900, when.tm_mon = 4, when.tm_mday = 6;
  when.tm_hour = 7, when.tm_min = 8, when.tm_sec = 11, when.tm_isdst = -1;
  const utimbuf times{std::mktime(&when), std::mktime(&when)};
  ASSERT_EQ(utime((dir + "/work/Nome comprido.txt").c_str(), &times), 0);

  const std::vector<TMySearchRec> list = ListFiles("*.txt");
  ASSERT_EQ(list.size(), 2u);
  const TMySearchRec& rec = list[0];
  EXPECT_EQ(rec.name, "Nome comprido.txt");
  // The long name gets an 8.3 short form; "a.txt" already fits that form, so its short name stays
  // empty.
  EXPECT_EQ(rec.findData.shortName, "NOMECO~1.TXT");
  EXPECT_EQ(rec.size, 5);
  // The DOS packed stamp: year since 1980 (2024 − 1980 = 44) from bit 25, month 5 from bit 21, day
  // 6 from bit 16, hour 7 from bit 11, minute 8 from bit 5, and seconds in two-second units, so 11
  // seconds is stored as 5.
  EXPECT_EQ(rec.time, 44 << 25 | 5 << 21 | 6 << 16 | 7 << 11 | 8 << 5 | 5);
  EXPECT_EQ(rec.attributes & platform::AttrArchive, platform::AttrArchive);
  EXPECT_EQ(rec.marked, 0);
  EXPECT_EQ(list[1].findData.name, "a.txt");
  EXPECT_EQ(list[1].findData.shortName, "");
}

TEST_F(Chooser, PromptAloneOrWithTheList) {
  Files({"carta.txt", "b.doc", "sub/a.txt", "sub/b.txt"});
  // Taken once, so every case can check that choosing, even inside a subfolder, returns to this
  // folder.
  const std::string here = platform::CurrentDirectory();
  const struct {
    Names keys;
    std::string name;
    bool listShown;
  } cases[] = {
      {{"type carta.txt", "key Enter"}, "carta.txt", false},
      {{"type nada.txt", "key Enter"}, "nada.txt", false},  // need not exist
      {{"type   carta.txt  ", "key Enter"}, "carta.txt", false},
      {{"key Enter"}, "", false},
      {{"type    ", "key Enter"}, "", false},
      {{"type carta.txt", "key Esc"}, "", false},
      {{"type sub", "key Enter"}, "sub\\", false},
      {{"type sub\\b.txt", "key Enter"}, "sub\\b.txt", false},
      {{"key Tab", "key Enter"}, "b.doc", true},  // every file on an empty line
      {{"key Down", "key Down", "key Enter"}, "carta.txt", true},
      {{"type *.txt", "key Enter", "key Enter"}, "carta.txt", true},
      {{"type car", "key Tab", "key Enter"}, "carta.txt", true},
      {{"type sub", "key Tab", "key Down", "key Enter"}, here + "/sub/b.txt", true},
      {{"type sub\\*.txt", "key Enter", "key Enter"}, here + "/sub/a.txt", true},
      {{"type *.txt", "key Enter", "key Esc"}, "", true},
      // Giving up in the list leaves the folder that was typed.
      {{"type sub\\*.txt", "key Enter", "key Esc"}, "sub\\", true},
      {{"type *.xyz", "key Enter"}, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Choose(c.keys), c.name) << c.keys[0];
    // The list counts as shown when the recorder received any text, since only the list announces
    // names.
    EXPECT_EQ(!spoken.empty(), c.listShown) << c.keys[0];
    EXPECT_EQ(platform::CurrentDirectory(), here) << c.keys[0];
  }
}

TEST_F(Chooser, ListFromTheCursorDownTwentyOneRowsToTheRightEdge) {
  Files(NumberedFiles(25));
  // The prompt "Arquivo: " fills columns 1 to 9 of row 3, leaving the cursor on column 10, where
  // the list has to start.
  MoveCursor(1, 3);
  WriteBytes("Arquivo: ");
  const std::uint8_t before = TextAttribute();
  EXPECT_EQ(Choose({"key Tab", "key Esc"}), "");
  ASSERT_EQ(spoken.size(), 1u);
  const Snapshot& shot = spoken[0];
  EXPECT_EQ(shot.text, "f01.txt");
  EXPECT_EQ(shot.Char(8, 3), ':');
  EXPECT_EQ(shot.Attr(9, 3), before);
  // chars[2] is row 3 and substr(9, 9) covers columns 10 to 18: each name is drawn with one blank
  // on each side.
  EXPECT_EQ(shot.chars[2].substr(9, 9), " f01.txt ");
  EXPECT_EQ(shot.Attr(10, 3), Current);
  for (int row = 4; row <= 23; ++row) {
    // Row r shows file r − 2, so row 4 holds f02.txt and row 23 holds f21.txt; column 80 shows the
    // colour reaching the right edge.
    EXPECT_EQ(shot.chars[row - 1].substr(9, 9), " " + Numbered(row - 2) + " ") << row;
    EXPECT_EQ(shot.Attr(10, row), List) << row;
    EXPECT_EQ(shot.Attr(80, row), List) << row;
  }
  // Row 24 keeps the old colour and stays blank, so the 21 rows end on row 23.
  EXPECT_EQ(shot.Attr(10, 24), before);
  EXPECT_EQ(shot.Char(11, 24), ' ');
  // Restored: the prompt, its colour and the cursor.
  EXPECT_EQ(ScreenCharAt(8, 3), ':');
  EXPECT_EQ(ScreenAttrAt(10, 3), before);
  EXPECT_EQ(ScreenCharAt(11, 4), ' ');
  EXPECT_EQ(TextAttribute(), before);
  EXPECT_EQ(CursorColumn(), 10);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(Chooser, TheListScrollsOneItemAtATime) {
  Files(NumberedFiles(25));
  // Twenty-one Downs run one past the bottom row and force one scroll; the 21 Ups come back to
  // f01, and End jumps to f25.
  Names keys(21, "key Down");
  keys.insert(keys.end(), 21, "key Up");
  keys.insert(keys.end(), {"key End", "key Enter"});
  EXPECT_EQ(Pick(keys), "f25.txt");
  // One snapshot for the first item, one for each of the 42 moves and one for End; Enter announces
  // nothing.
  ASSERT_EQ(spoken.size(), 44u);
  const struct {
    std::size_t shot;
    int firstShown;  // file number on row 3
    int currentRow;
  } cases[] = {{0, 1, 3}, {20, 1, 23}, {21, 2, 23}, {22, 2, 22}, {42, 1, 3}, {43, 5, 23}};
  for (const auto& c : cases) {
    const Snapshot& shot = spoken[c.shot];
    EXPECT_EQ(shot.chars[2].substr(0, 9), " " + Numbered(c.firstShown) + " ") << c.shot;
    EXPECT_EQ(shot.chars[22].substr(0, 9), " " + Numbered(c.firstShown + 20) + " ") << c.shot;
    EXPECT_EQ(shot.Attr(2, c.currentRow), Current) << c.shot;
  }
}

// The cases put the window on or next to row 25 to show where the list stops drawing near the
// bottom-right corner.
TEST_F(Chooser, AWindowOnTheLastRowStopsShortOfTheLastCell) {
  Files({"uma.txt", "duas.txt"});
  const std::uint8_t before = TextAttribute();
  const struct {
    int top, bottom;
    int row, lastColumn;  // the last column the list writes on that row
  } cases[] = {
      {24, 25, 25, 79},
      {24, 25, 24, 79},  // the whole window is one column narrower
      {23, 24, 24, 80},
      {24, 40, 25, 79},  // cut to the screen
  };
  for (const auto& c : cases) {
    Pick({"key Esc"}, "*.*", 60, c.top, 80, c.bottom);
    ASSERT_EQ(spoken.size(), 1u);
    const Snapshot& shot = spoken[0];
    // Row top + 1 holds the second name, "uma.txt", after a leading blank; "duas.txt" sorts first
    // and takes the top row.
    EXPECT_EQ(shot.Char(60, c.top + 1), ' ') << c.top << " " << c.bottom;
    EXPECT_EQ(shot.Char(61, c.top + 1), 'u') << c.top << " " << c.bottom;
    EXPECT_NE(shot.Attr(c.lastColumn, c.row), before) << c.top << " " << c.bottom;
    if (c.lastColumn < 80) {
      EXPECT_EQ(shot.Attr(80, c.row), before) << c.top << " " << c.bottom;
    }
    // After Pick returns, the cell the list wrote last is back to the old colour.
    EXPECT_EQ(ScreenAttrAt(c.lastColumn, c.row), before);
  }
  // One row: no blank before the name.
  Pick({"key Esc"}, "*.*", 60, 25, 80, 25);
  ASSERT_EQ(spoken.size(), 1u);
  // With a one-row window the name begins on column 60 itself and is followed by one blank.
  EXPECT_EQ(spoken[0].chars[24].substr(59, 9), "duas.txt ");
  // The selection colour covers the name's 8 columns (60 to 67); the blank after it and the rest
  // up to 79 keep the list colour.
  EXPECT_EQ(spoken[0].Attr(67, 25), Current);
  EXPECT_EQ(spoken[0].Attr(68, 25), List);
  EXPECT_EQ(spoken[0].Attr(79, 25), List);
  EXPECT_EQ(spoken[0].Attr(80, 25), before);
  // Only the last cell: nothing is written at all.
  EXPECT_EQ(Pick({"key Enter"}, "*.*", 80, 25, 80, 25), "duas.txt");
  ASSERT_EQ(spoken.size(), 1u);
  EXPECT_EQ(spoken[0].Attr(80, 25), before);
  EXPECT_EQ(spoken[0].Char(80, 25), ' ');
}

TEST_F(Chooser, SortedByFoldedNames) {
  // With folding, the accented name counts as ABACO and sorts first, and "Casa.txt" comes before
  // "casa2.txt" because '.' sorts below '2'.
  Files({"Zebra.txt", "\xE1" "baco.txt", "Casa.txt", "casa2.txt"});
  EXPECT_EQ(Pick({"key Down", "key Down", "key Enter"}), "casa2.txt");
  EXPECT_EQ(SpokenTexts(), (Names{"\xE1" "baco.txt", "Casa.txt", "casa2.txt"}));
  // Zebra lands on row 6 (chars[5]) and Casa on row 4, after the blank column 1.
  EXPECT_EQ(spoken[0].chars[5].substr(0, 11), " Zebra.txt ");
  EXPECT_EQ(spoken[0].chars[3].substr(0, 10), " Casa.txt ");
}

TEST_F(Chooser, MovesAndSearches) {
  Files({"abc.txt", "casa.txt", "Cofre.txt", "dado.txt", "e1.txt", "e2.txt", "e3.txt", "e4.txt",
         "e5.txt", "e6.txt", "e7.txt", "e8.txt"});
  const struct {
    Names keys;
    std::string result;
    int beeps;
  } cases[] = {
      {{"key Enter"}, "abc.txt", 0},
      {{"key Down", "key Down", "key Up", "key Enter"}, "casa.txt", 0},
      {{"key End", "key Enter"}, "e8.txt", 0},
      {{"key End", "key Home", "key Enter"}, "abc.txt", 0},
      {{"key ctrl+PgDn", "key ctrl+PgUp", "key Down", "key Enter"}, "casa.txt", 0},
      {{"key PgDn", "key Enter"}, "e7.txt", 0},
      {{"key PgDn", "key PgUp", "key Enter"}, "abc.txt", 0},
      // Past either end: a beep, and Enter there gives up.
      {{"key Up", "key Enter"}, "", 2},
      {{"key End", "key Down", "key Enter"}, "", 2},
      {{"key Down", "key PgUp", "key Enter"}, "", 2},
      {{"key Up", "key Down", "key Enter"}, "abc.txt", 1},
      {{"key End", "key Down", "key Down", "key Up", "key Enter"}, "e8.txt", 2},
      {{"key Esc"}, "", 0},
      {{"key Down", "key Esc"}, "", 0},
      // Any other key ends only the step: the item is announced again.
      {{"key Down", "type x", "key Enter"}, "casa.txt", 0},
      {{"key F5", "type c", "key Enter"}, "casa.txt", 0},
      {{"key F5", "type C", "key F5", "type c", "key Enter"}, "Cofre.txt", 0},
      {{"key F5", "type c", "key ctrl+F5", "key Enter"}, "Cofre.txt", 0},
      {{"key F5", "type e", "key ctrl+F5", "key ctrl+F5", "key Enter"}, "e3.txt", 0},
      {{"key End", "key F5", "type c", "key Enter"}, "", 2},
      {{"key F5", "type d", "key F5", "type a", "key Enter"}, "", 2},  // no turning round
      {{"key F5", "type z", "key Enter"}, "", 2},
      {{"key F5", "key F1", "key Enter"}, "", 2},  // an extended key searches for code 0
      {{"key Down", "key F5", "type c", "key Up", "key Enter"}, "casa.txt", 0},
  };
  for (const auto& c : cases) {
    // PrintToString shows the whole key list of a failing case.
    EXPECT_EQ(Pick(c.keys), c.result) << testing::PrintToString(c.keys);
    int beeps = 0;
    // Beeps are counted over the whole run, so a move past the end and the Enter given there each
    // add one.
    for (const std::string& sound : Sounds()) beeps += sound == "beep";
    EXPECT_EQ(beeps, c.beeps) << testing::PrintToString(c.keys);
  }
}

TEST_F(Chooser, OffTheListTheCursorWaitsInTheLowerRightCorner) {
  Files({"a.txt", "b.txt"});
  MoveCursor(1, 1);
  // With two items, the second Down moves past the last item and off the list.
  Keys({"key Down", "key Down", "key Esc"});
  cursorWhenAsked.clear();
  std::string result;
  PickFromList(5, 3, 40, 10, "*.*", result);
  ASSERT_FALSE(cursorWhenAsked.empty());
  // The last question came while off the list, with the cursor on the window's bottom-right cell
  // (40, 10).
  EXPECT_EQ(cursorWhenAsked.back(), std::make_pair(40, 10));
  EXPECT_EQ(cursorWhenAsked.front(), std::make_pair(5, 3));  // at the announced row's start
  // The cursor returns to where it stood before the call.
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(Chooser, MarksAndTheirColours) {
  Files(NumberedFiles(12));
  const struct {
    Names keys;
    // One letter for each of rows 3 to 14 at column 2: 'C' selection, 'M' marked, '.' unmarked.
    std::string colours;  // rows 3-14 while the last name was spoken
  } cases[] = {
      {{"key Space", "key Down"}, "MC.........."},
      {{"key Space", "key Space", "key Down"}, ".C.........."},
      {{"type +", "key Down", "type +", "type -", "key Down"}, "M.C........."},
      {{"type *", "key Down"}, "MCMMMMMMMMMM"},
      {{"type *", "type /", "key Down"}, ".C.........."},
      {{"key shift+Down", "key shift+Down"}, "MMC........."},
      {{"key shift+Down", "key shift+Down", "key shift+Up", "key shift+Up"}, "C..........."},
      {{"key shift+Down", "key shift+Down", "key Up", "key Up"}, "CMM........."},
      {{"key shift+PgDn"}, "MMMMMMMMMMC."},
      {{"key shift+PgDn", "key shift+PgUp"}, "C..........."},
      {{"type *", "key Down", "key Down", "key shift+Home", "key Down"}, ".C.MMMMMMMMM"},
      {{"key Down", "key Down", "key shift+End", "key Home"}, "C.MMMMMMMMMM"},
      {{"key Down", "key shift+ctrl+PgDn", "key shift+ctrl+PgUp", "key End"}, "...........C"},
  };
  for (const auto& c : cases) {
    Names keys = c.keys;
    // Esc closes each run without choosing; the colours come from the last announcement before it.
    keys.push_back("key Esc");
    Pick(keys);
    ASSERT_FALSE(spoken.empty());
    std::string colours;
    for (int row = 3; row <= 14; ++row) {
      const std::uint8_t attr = spoken.back().Attr(2, row);
      // '?' shows an attribute other than the three expected ones; in "*" then Down, row 4 is
      // marked but still shows 'C', because the selection colour wins.
      colours += attr == Current ? 'C' : attr == Marked ? 'M' : attr == List ? '.' : '?';
    }
    EXPECT_EQ(colours, c.colours) << testing::PrintToString(c.keys);
  }
}

TEST_F(Chooser, SoundsOfMarking) {
  Files({"a.txt", "b.txt", "c.txt"});
  const struct {
    Names keys;
    Names sounds;
  } cases[] = {
      {{"key Space", "key Esc"}, {"a.txt", "beep", "a.txt"}},  // a marked item beeps first
      {{"key shift+Down", "key Esc"}, {"a.txt", "beep", "beep", "b.txt"}},
      {{"key Space", "key shift+Down", "key Esc"}, {"a.txt", "beep", "a.txt", "beep", "b.txt"}},
      {{"key shift+Down", "key shift+Up", "key Esc"},
       {"a.txt", "beep", "beep", "b.txt", "tick", "beep", "a.txt"}},
      {{"key shift+End", "key Esc"}, {"a.txt", "beep", "beep", "c.txt"}},
      {{"type *", "key shift+Home", "key Esc"}, {"a.txt", "beep", "a.txt", "beep", "a.txt"}},
  };
  for (const auto& c : cases) {
    Pick(c.keys);
    // Each list compares the exact order of ticks, beeps and announced names in one run.
    EXPECT_EQ(Sounds(), c.sounds) << testing::PrintToString(c.keys);
  }
}

TEST_F(Chooser, LeftSpellsTheShortNameAndRightTheLongOne) {
  Files({"a.txt", "Nome comprido.txt"});
  const struct {
    Names keys;
    std::string spelt;
  } cases[] = {
      {{"key Down", "key Right"}, "Nome comprido.txt"},
      {{"key Down", "key Left"}, "NOMECO~1.TXT"},
      {{"key Left"}, "a.txt"},  // already short
  };
  for (const auto& c : cases) {
    Names keys = c.keys;
    keys.push_back("key Esc");
    Pick(keys);
    Names expected;
    // Each expected character becomes "_" plus its decimal code, the form Sounds gives to a played
    // letter file.
    for (unsigned char ch : c.spelt) expected.push_back("_" + std::to_string(ch));
    Names sounds = Sounds();
    // What follows the last spoken name.
    Names tail(sounds.begin() + static_cast<long>(sounds.size() - expected.size()), sounds.end());
    EXPECT_EQ(tail, expected) << c.spelt;
    // The selection is on row 3 when Left is the only key and on row 4 after Down.
    EXPECT_EQ(spoken.back().Attr(2, c.keys.size() == 1 ? 3 : 4), Current) << c.spelt;
  }
}

TEST_F(Chooser, TabInTheListTicksTwiceAndAsksAgain) {
  Files({"a.txt", "b.txt"});
  // Tab in the list goes back to the prompt, so the final "b" is a typed name and not the listed
  // "b.txt".
  EXPECT_EQ(Choose({"key Tab", "key Down", "key Tab", "type b", "key Enter"}), "b");
  const Names sounds = Sounds();
  // The typed 'b' is echoed as the spelt letter _98, its character code.
  const Names expected{"a.txt", "b.txt", "tick", "tick", "_98"};
  ASSERT_GE(sounds.size(), expected.size());
  EXPECT_EQ(Names(sounds.begin(), sounds.begin() + 5), expected);
  // Once the chooser has returned, the test expects -1 from RunChooser.
  EXPECT_EQ(RunChooser(0), -1);  // no list any more
}

TEST_F(Chooser, TheScreenUnderTheListComesBack) {
  Files({"a.txt", "b.txt", "c.txt"});
  for (int row = 1; row <= 25; ++row) {
    MoveCursor(1, row);
    // Row 25 stops at column 79, leaving the screen's last cell unwritten.
    for (int column = 1; column <= 80 - (row == 25); ++column) {
      // Colour and character change with both column and row, so a cell restored to the wrong
      // place would not match.
      TextAttribute() = static_cast<std::uint8_t>((column / 7 + row) % 16 + 16 * (row % 8));
      const char c = static_cast<char>('!' + (column * 3 + row) % 90);
      WriteBytes(&c, 1);
    }
  }
  TextAttribute() = 0x1E;
  MoveCursor(33, 7);
  const Snapshot before = TakeSnapshot("");
  // The window runs from column 30, row 7, to the bottom-right corner and covers cells that were
  // filled with this pattern.
  EXPECT_EQ(Pick({"type *", "key Down", "key Enter"}, "*.*", 30, 7, 80, 25), "b.txt");
  ASSERT_FALSE(spoken.empty());
  // Row 8 holds the second item with its leading blank on column 30, so the name starts on column
  // 31.
  EXPECT_EQ(spoken.back().Char(31, 8), 'b');
  const Snapshot after = TakeSnapshot("");
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(after.chars[row - 1], before.chars[row - 1]) << row;
    EXPECT_EQ(after.attrs[row - 1], before.attrs[row - 1]) << row;
  }
  EXPECT_EQ(TextAttribute(), 0x1E);
  EXPECT_EQ(CursorColumn(), 33);
  EXPECT_EQ(CursorRow(), 7);
}

TEST_F(Chooser, AMaskInAnotherFolderGivesTheFullName) {
  Files({"docs/carta.txt", "docs/nota.doc", "outra/carta.txt"});
  ASSERT_EQ(chdir((dir + "/work/outra").c_str()), 0);
  const std::string here = platform::CurrentDirectory();
  // here ends in "outra", 5 characters, so dropping them leaves the parent with its slash, and
  // "docs" completes the sibling path.
  const std::string docs = here.substr(0, here.size() - 5) + "docs";
  // The same folder in a drive-letter form with backslashes, to show that such a mask leads to the
  // same place.
  std::string windows = "c:" + docs;
  for (char& c : windows)
    if (c == '/') c = '\\';
  const struct {
    std::string mask, result;
  } cases[] = {
      {docs + "/*.txt", docs + "/carta.txt"},
      {windows + "\\*.txt", docs + "/carta.txt"},
      {"..\\docs\\*.txt", docs + "/carta.txt"},
      {"*.txt", "carta.txt"},
      {"..\\outra\\*.txt", "carta.txt"},  // the folder it is in already
      {"..\\nenhuma\\*.txt", ""},          // cannot be entered: no window
      {"..\\docs\\*.xyz", ""},             // nothing matches: no window
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pick({"key Enter"}, c.mask), c.result) << c.mask;
    // A window opens exactly in the cases that return a name, since only the window announces
    // anything.
    EXPECT_EQ(spoken.empty(), c.result.empty()) << c.mask;
    EXPECT_EQ(platform::CurrentDirectory(), here) << c.mask;
  }
}
