// Screen review mode. The review cursor has 1-based rows 1-25 and columns 1-81, column 81
// being the place just after the last column; a cell outside the screen reads as a blank.
#include "speech/orrevisa.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/OrCrt.h"
#include "speech/ormensag.h"
#include "speech/ortexto.h"

namespace {

constexpr int Columns = ScreenSize.columns;
constexpr int Rows = ScreenSize.rows;
// The review column just after the last cell, where a row's end is reached.
constexpr int PastEnd = Columns + 1;
// A run of one repeated character is said at most this many times, then ticked.
constexpr int RunSpoken = 3;

// Kept across ReviewScreen calls, so Find can repeat the last search.
std::string searchText;  // kept between calls

// The review cursor, shared by every function here. ReviewScreen loads it from the console cursor,
// and CorrectEdge brings it back into range after each key.
int row = 1, column = 1;
// Set by Escape; it ends ReviewScreen's loop.
bool leaving = false;

char CharAt(int c, int r) {
  // Cells outside the screen read as blanks, so scans may step past the edges.
  if (c < 1 || c > Columns || r < 1 || r > Rows) return ' ';
  return ScreenCharAt(c, r);
}

std::uint8_t AttrAt(int c, int r) {
  if (c < 1 || c > Columns || r < 1 || r > Rows) return 0;
  return ScreenAttrAt(c, r);
}

bool IsBlankAt(int c) { return CharAt(c, row) == ' '; }

bool IsReviewWordChar(char ch) {
  static const std::string accented =
      "\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCD\xD1\xD3\xD4\xD5\xDA"
      "\xE0\xE1\xE2\xE3\xE7\xE9\xEA\xED\xF1\xF3\xF4\xF5\xFA";
  unsigned char u = static_cast<unsigned char>(ch);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
         accented.find(ch) != std::string::npos;
}

bool IsConsonant(char ch) {
  static const std::string consonants = "BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz";
  return consonants.find(ch) != std::string::npos;
}

// Box-drawing bytes of the DOS screens end a segment as the punctuation marks do.
bool IsSeparator(char ch) {
  unsigned char u = static_cast<unsigned char>(ch);
  // Segments end at these bytes.
  return ch == '!' || ch == ':' || ch == '?' || ch == '|' || (u >= 176 && u <= 223);
}

bool IsLetter(char ch) {
  unsigned char u = static_cast<unsigned char>(ch);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

void BeepTickBeep() {
  PlayBeep();
  PlayTick();
  PlayBeep();
}

void DiscardKeys() {
  while (KeyWaiting()) ReadKeyCode();
}

// Column 81 is shown at column 80, since the console has no cell there.
void ShowCursor() { MoveCursor(std::min(column, Columns), row); }

// The column just after the row's last non-blank character (1 for a blank row).
void GoToRowEnd() {
  column = 1;
  for (int c = Columns; c >= 1; --c)
    if (!IsBlankAt(c)) {
      // A row holding "ab" in columns 1 and 2 gives column 3.
      column = c + 1;
      return;
    }
}

bool InSegment(int c, std::uint8_t attribute) {
  // A segment is a run of cells sharing one attribute and holding no separator.
  return AttrAt(c, row) == attribute && !IsSeparator(CharAt(c, row));
}

int SegmentFirst() {
  // The attribute is taken from the cursor's own cell, and that cell always counts as part of the
  // segment.
  std::uint8_t attribute = AttrAt(column, row);
  int c = column;
  while (c > 1 && InSegment(c - 1, attribute)) --c;
  return c;
}

int SegmentLast() {
  std::uint8_t attribute = AttrAt(column, row);
  int c = column;
  while (c < Columns && InSegment(c + 1, attribute)) ++c;
  return c;
}

void ReadWordAtCursor() {
  // A character in column 80 is read like any other.
  while (column <= Columns && IsBlankAt(column)) ++column;
  if (column > Columns) return;
  int start = column;
  std::string word(1, CharAt(column, row));
  ShowCursor();
  ++column;
  // The first character is taken whatever it is; word characters follow. ShowCursor moves the
  // console cursor along, and column ends just after the word.
  while (column <= Columns && IsReviewWordChar(CharAt(column, row))) {
    word += CharAt(column, row);
    ShowCursor();
    ++column;
  }
  // A non-word character repeated, such as seven dashes, is said three times and then followed by
  // three ticks.
  if (word.size() == 1 && column <= Columns && CharAt(column, row) == word[0]) {
    while (column <= Columns && CharAt(column, row) == word[0]) ++column;
    int run = column - start;
    SpeakText(std::string(std::min(run, RunSpoken), word[0]));
    if (run > RunSpoken)
      for (int i = 0; i < RunSpoken; ++i) PlayTick();
    return;
  }
  // A single consonant is spoken, while two or more consonants alone are spelled.
  if (word.size() > 1 && std::all_of(word.begin(), word.end(), IsConsonant)) SpellText(word);
  else SpeakText(word);
}

// Reads one row from the review column to last (a 1-based column); false when a key stopped it.
bool ReadRowPart(int last) {
  // With the engine active, the stretch is spoken as one text. Otherwise it is read word by word,
  // stopping between words once a key waits.
  if (EngineActive) {
    std::string text;
    for (int c = column; c <= last; ++c) text += CharAt(c, row);
    SpeakText(text);
  } else {
    // Blanks first, so that a range ending in blanks reads no word after its end.
    while (column <= last && IsBlankAt(column)) ++column;
    while (column <= last && !KeyWaiting()) {
      ReadWordAtCursor();
      while (column <= last && IsBlankAt(column)) ++column;
    }
  }
  if (KeyWaiting()) return false;
  // On success, column moves to 1, ready for the next row.
  column = 1;
  PlayTick();
  return true;
}

void ReadRange(int fromRow, int fromColumn, int toRow, int toColumn, bool keep) {
  // On a single row, an end before the start only beeps.
  if (fromRow == toRow && toColumn < fromColumn) return PlayBeep();
  const int savedRow = row, savedColumn = column;
  row = fromRow;
  column = fromColumn;
  for (; row <= toRow; ++row)
    if (!ReadRowPart(row == toRow ? toColumn : Columns)) break;
  // A loop that finishes leaves row at toRow + 1, so this brings it back to the last row read.
  row = std::min(row, toRow);
  SpeechBusy();
  // A range that reaches the row's end leaves the cursor at the row end; otherwise column is 1.
  // keep undoes both.
  if (toColumn >= Columns) GoToRowEnd();
  if (keep) {
    row = savedRow;
    column = savedColumn;
  }
}

void ReadRow() { ReadRange(row, 1, row, Columns, true); }

void ReadRangeCommand(char where, char over) {
  const int c = column;
  switch (over) {
    case 'T':
      // 'I' reads up to the cell before the cursor, 'F' from the cursor on, and anything else
      // everything. 'T' spans the screen, 'L' the row, and otherwise the segment. With the cursor
      // at column 1, the line form of 'I' has toColumn 0 and beeps.
      if (where == 'I') return ReadRange(1, 1, row, c - 1, false);
      if (where == 'F') return ReadRange(row, c, Rows, Columns, false);
      return ReadRange(1, 1, Rows, Columns, false);
    case 'L':
      if (where == 'I') return ReadRange(row, 1, row, c - 1, true);
      if (where == 'F') return ReadRange(row, c, row, Columns, true);
      return ReadRow();
    default: {
      const int first = SegmentFirst(), last = SegmentLast();
      // For a segment, the 'I' form includes the cursor's cell, unlike the row and screen forms.
      if (where == 'I') return ReadRange(row, first, row, c, true);
      if (where == 'F') return ReadRange(row, c, row, last, true);
      return ReadRange(row, first, row, last, true);
    }
  }
}

char Upper(std::uint8_t key) {
  return static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key);
}

void TwoLetterCommand(std::uint8_t first) {
  char where = Upper(first);
  std::uint8_t second = ReadKeyCode();
  if (second == 0) ReadKeyCode();  // an extended key completes no command
  char over = Upper(second);
  // An extended second key gives 0, which is in neither list, so it beeps too.
  if (std::string("ITLF").find(where) == std::string::npos ||
      std::string("TLC").find(over) == std::string::npos)
    return BeepTickBeep();
  ReadRangeCommand(where, over);
}

void NextWord() {
  while (column < PastEnd && !IsBlankAt(column)) ++column;
  while (column < PastEnd && IsBlankAt(column)) ++column;
  // With no word ahead, it beeps and lands at the row end.
  if (column >= PastEnd) {
    PlayBeep();
    return GoToRowEnd();
  }
  PlayTick();
}

void PreviousWord() {
  // From column 1, this reaches 0 and gives a beep and column 1.
  --column;
  while (column > 1 && IsBlankAt(column)) --column;
  if (column < 1 || IsBlankAt(column)) {
    column = 1;
    return PlayBeep();
  }
  while (column > 1 && !IsBlankAt(column - 1)) --column;
  if (column == 1) PlayBeep();
  else PlayTick();
}

void NextSegment() {
  // Skips the one separator after the segment. A segment ending at 10 lands at 12, and a landing
  // past 80 goes to the row end without a tick.
  column = SegmentLast() + 2;
  if (column > Columns) return GoToRowEnd();
  PlayTick();
}

void PreviousSegment() {
  // This may fall below 1; CorrectEdge brings it back to 1 with a beep.
  column = SegmentFirst() - 2;
  PlayTick();
}

void GoToFirstLetter() {
  // When the screen holds no letter, the cursor stays where it was.
  for (int r = 1; r <= Rows; ++r)
    for (int c = 1; c <= Columns; ++c)
      if (IsLetter(CharAt(c, r))) {
        row = r;
        column = c;
        return;
      }
}

void GoToLastLetter() {
  for (int r = Rows; r >= 1; --r)
    for (int c = Columns; c >= 1; --c)
      if (IsLetter(CharAt(c, r))) {
        row = r;
        column = c;
        return;
      }
}

void CopyScreen() {
  std::string text;
  for (int r = 1; r <= Rows; ++r) {
    // Every row gives 80 characters and a line ending, trailing blanks included.
    for (int c = 1; c <= Columns; ++c) text += CharAt(c, r);
    text += "\r\n";
  }
  CopyToClipboard(text);
}

bool IsDigitKey(std::uint8_t key) { return key >= '0' && key <= '9'; }

// Four digits: two of the row, two of the column; the main loop brings them onto the screen.
void GoToRowAndColumn() {
  SpeakText("Entre linha e coluna");
  int digits[4];
  for (int& d : digits) {
    std::uint8_t key = ReadKeyCode();
    // A non-digit ends the entry with two beeps, and the cursor stays where it was.
    if (!IsDigitKey(key)) {
      PlayBeep();
      PlayBeep();
      return;
    }
    SpeakCharSound(key);
    d = key - '0';
  }
  row = digits[0] * 10 + digits[1];
  // "0512" gives row 5, column 12. Values out of range, such as 00 or 99, are corrected by
  // CorrectEdge with a beep.
  column = digits[2] * 10 + digits[3];
}

// Looks from the review cursor's row down; on that row only after the column the console
// cursor marks.
void Find() {
  if (!searchText.empty())
    for (int r = row; r <= Rows; ++r) {
      // The search starts one cell after the review cursor, so a repeat finds the next match
      // rather than the same one.
      int from = r == row ? std::min(column, Columns) + 1 : 1;
      std::string line;
      for (int c = from; c <= Columns; ++c) line += CharAt(c, r);
      std::size_t at = line.find(searchText);
      if (at == std::string::npos) continue;
      row = r;
      column = from + static_cast<int>(at);
      return PlayTick();
    }
  // An empty search text always gives the double beep.
  PlayBeep();
  PlayBeep();
}

void AskAndFind() {
  SpeakText("Qual texto");
  searchText.clear();
  for (;;) {
    std::uint8_t key = ReadKeyCode();
    // Escape leaves the search text empty, so a later Find only beeps.
    if (key == 27) return;
    if (key == 13) break;
    if (key == 0) {
      // An extended key is no part of a text.
      ReadKeyCode();
      PlayBeep();
    } else if (key == 8) {
      // Backspace on an empty text is ignored.
      if (searchText.empty()) continue;
      SpeakMessage("_DEL");
      SpeakCharSound(static_cast<std::uint8_t>(searchText.back()));
      searchText.pop_back();
    } else {
      searchText += static_cast<char>(key);
      SpeakCharSound(key);
    }
  }
  Find();
}

void Left() {
  if (column == 1) PlayBeep();
  else SpeakCharSound(static_cast<std::uint8_t>(CharAt(column - 1, row)));
  // From column 1 the column drops to 0; CorrectEdge beeps again and returns it to 1.
  --column;
}

void ReadWordKey() {
  // With the engine active and a key already waiting, no word is read.
  if (!(EngineActive && KeyWaiting())) ReadWordAtCursor();
  // Reaching column 80 or past moves the cursor to the row end with a tick.
  if (column >= Columns) {
    PlayTick();
    GoToRowEnd();
  }
}

void ExtendedKey(std::uint8_t code) {
  switch (code) {
    case 15: return PreviousSegment();
    case 59: return ReadWordKey();
    case 63: return AskAndFind();
    case 64: return GoToRowAndColumn();
    case 71: column = 1; return;
    case 72:
      if (row == 1) return PlayBeep();
      --row;
      column = 1;
      return ReadRow();
    case 73:
      row = column = 1;
      return ReadRow();
    case 75: return Left();
    case 77:
      // At column 81 this speaks a blank and goes to 82, which CorrectEdge turns into 80.
      SpeakCharSound(static_cast<std::uint8_t>(CharAt(column, row)));
      ++column;
      return;
    case 79: return GoToRowEnd();
    case 80:
      if (row == Rows) return PlayBeep();
      ++row;
      column = 1;
      // Moving down ticks before the row is read; moving up does not.
      PlayTick();
      return ReadRow();
    case 81:
      row = Rows;
      column = 1;
      return ReadRow();
    case 94: return ReadRangeCommand('T', 'C');
    case 98: return Find();
    case 115: return PreviousWord();
    case 116: return NextWord();
    case 118:
      GoToLastLetter();
      return ReadRow();
    case 132:
      GoToFirstLetter();
      return ReadRow();
    default: return BeepTickBeep();
  }
}

void TypedKey(std::uint8_t key) {
  switch (key) {
    case 3: return CopyScreen();
    case 8: return Left();
    case 9: return NextSegment();
    case 11: case 12:
      return SpeakText(std::to_string(row) + " " + std::to_string(column));
    case 13:
      // On the last row this goes to row 26, which CorrectEdge returns to 25 with a beep.
      ++row;
      column = 1;
      return PlayTick();
    case 27: leaving = true; return;
    case ' ': return ReadRow();
    default:
      if (IsLetter(static_cast<char>(key))) return TwoLetterCommand(key);
      return BeepTickBeep();
  }
}

// A held-down key stops at the edge: the beep and the discarded keys.
void CorrectEdge(int& value, int lowest, int highest, int highestGiven) {
  if (value >= lowest && value <= highest) return;
  PlayBeep();
  DiscardKeys();
  // Below range it goes to lowest, above range to highestGiven, which may differ from highest.
  // Keys queued up are dropped.
  value = value < lowest ? lowest : highestGiven;
}

}  // namespace

void ReviewScreen() {
  // One beep on entry and two on leaving. The console cursor goes back to where it was found.
  PlayBeep();
  const int savedColumn = CursorColumn(), savedRow = CursorRow();
  column = savedColumn;
  row = savedRow;
  leaving = false;
  while (!leaving) {
    ShowCursor();
    std::uint8_t key = ReadKeyCode();
    if (key == 0) ExtendedKey(ReadKeyCode());
    else TypedKey(key);
    // Past column 81 the cursor comes back to column 80, the last cell.
    CorrectEdge(column, 1, PastEnd, Columns);
    CorrectEdge(row, 1, Rows, Rows);
  }
  PlayBeep();
  PlayBeep();
  MoveCursor(savedColumn, savedRow);
}
