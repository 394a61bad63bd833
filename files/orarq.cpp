// The spoken file chooser: the prompt line, the list of matching files and its keys.
#include "files/orarq.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "console/OrCrt.h"
#include "platform/messages.h"
#include "speech/oredit.h"
#include "speech/ormensag.h"
#include "speech/ortexto.h"

namespace {

// What PickFromList returns when Tab ends the list; ChooseFileMasked ticks and prompts again on
// it.
const std::string TabMarker = "@TAB@";

// Colour indexes of the list.
constexpr int ListForeground = 15, ListBackground = 6, MarkedColour = 2, CurrentColour = 14;

// Codes 128-255 of both code pages folded to plain capitals; anything not listed becomes 254.
constexpr std::array<char, 128> MakeUpperNameTable() {
  // Every entry starts as 254; the ranges below overwrite theirs, at index code - 128.
  std::array<char, 128> table{};
  for (char& c : table) c = static_cast<char>(254);
  struct Range {
    int from, to;
    char folded;
  };
  constexpr Range ranges[] = {
      {128, 128, 'C'}, {135, 135, 'C'}, {199, 199, 'C'}, {231, 231, 'C'},
      {129, 129, 'U'}, {150, 151, 'U'}, {154, 154, 'U'}, {163, 163, 'U'}, {217, 220, 'U'},
      {249, 252, 'U'},
      {130, 130, 'E'}, {136, 138, 'E'}, {144, 144, 'E'}, {200, 203, 'E'}, {232, 235, 'E'},
      {131, 134, 'A'}, {142, 143, 'A'}, {160, 160, 'A'}, {192, 197, 'A'}, {224, 229, 'A'},
      {139, 141, 'I'}, {161, 161, 'I'}, {204, 207, 'I'}, {236, 239, 'I'},
      {147, 149, 'O'}, {153, 153, 'O'}, {162, 162, 'O'}, {210, 214, 'O'}, {242, 246, 'O'},
      {152, 152, 'Y'}, {221, 221, 'Y'}, {253, 253, 'Y'},
      {164, 165, 'N'}, {209, 209, 'N'}, {241, 241, 'N'},
      {215, 215, 'X'}, {247, 247, 'X'},
      {198, 198, static_cast<char>(145)}, {230, 230, static_cast<char>(145)},
  };
  for (const Range& r : ranges)
    for (int code = r.from; code <= r.to; ++code) table[code - 128] = r.folded;
  return table;
}
// Built at compile time.
constexpr std::array<char, 128> UpperNameTable = MakeUpperNameTable();

// The list and its window, while PickFromList runs.
std::vector<TMySearchRec> items;
// last - first stays equal to bottom - top: both are set together and ScrollTo moves them
// together.
struct ListWindow {
  int left = 1, top = 1, right = 80, bottom = 25;  // 1-based columns and rows
  int first = 0, last = 0;                          // indexes of the items shown
  int width = 80;
  // One space when the window has more than one row, none on a single row.
  std::string prefix;
} window;

// What the window covers, as it was before it was drawn.
struct SavedScreen {
  // One string for each window row, from top to bottom.
  std::vector<std::string> chars, attrs;  // one string a row, left to right
  std::uint8_t attribute = 0;
  int column = 1, row = 1;
};

int Count() { return static_cast<int>(items.size()); }
// -1 and Count() are the off-list positions ChooserStep allows one step past either end.
bool OnList(int index) { return index >= 0 && index < Count(); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Only spaces are trimmed; a text of spaces gives "".
std::string Trim(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// Everything up to and including the last separator (and, with drive, the last ":").
std::string DirectoryPart(const std::string& text, bool withDrive) {
  // "c:\txt\*.doc" gives "c:\txt\"; "a:*.txt" gives "a:" with drive and "" without.
  const std::size_t cut = text.find_last_of(withDrive ? "\\/:" : "\\/");
  return cut == std::string::npos ? "" : text.substr(0, cut + 1);
}

bool NamesDirectory(const std::string& text) {
  // A wildcard never names a directory; otherwise the first match's attribute decides.
  if (text.empty() || text.find_first_of("*?") != std::string::npos) return false;
  platform::FindData found;
  const platform::FindHandle search = platform::FindFirst(text, found);
  if (search < 0) return false;
  platform::FindClose(search);
  return (found.attributes & platform::AttrDirectory) != 0;
}

// The DOS form: bits 25-31 years since 1980, then month, day, hour, minute, seconds / 2.
std::int32_t PackedTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // A failed conversion or a time before 1980 gives the packed form of month 1, day 1, year 0.
  if (!localtime_r(&t, &parts) || parts.tm_year < 80) return (1 << 21) | (1 << 16);
  // The year is capped at 127 to fit its 7 bits.
  const unsigned year = static_cast<unsigned>(std::min(parts.tm_year - 80, 127));
  return static_cast<std::int32_t>(year << 25 | unsigned(parts.tm_mon + 1) << 21 |
                                   unsigned(parts.tm_mday) << 16 | unsigned(parts.tm_hour) << 11 |
                                   unsigned(parts.tm_min) << 5 | unsigned(parts.tm_sec / 2));
}

bool IsPlainFile(const platform::FindData& data) {
  constexpr unsigned left_out = platform::AttrDirectory | platform::AttrHidden |
                                platform::AttrSystem | platform::AttrVolume;
  // Directories, hidden, system and volume entries, and "." and "..", are left out.
  return (data.attributes & left_out) == 0 && data.name != "." && data.name != "..";
}

TMySearchRec Record(const platform::FindData& data) {
  TMySearchRec rec;
  rec.time = PackedTime(data.modified);
  // Sizes are cut to 32 bits.
  rec.size = static_cast<std::int32_t>(data.size);
  rec.attributes = static_cast<std::int32_t>(data.attributes);
  rec.name = data.name;
  rec.findData = data;
  return rec;
}

// ---- Drawing ----

void Colour(int foreground) {
  SetForeground(foreground);
  SetBackground(ListBackground);
}

// Screen row of an item under the current scroll.
int RowOf(int index) { return window.top + index - window.first; }

// Prefix and name in the window's width (bytes, one a column).
std::string ItemText(int index, bool padded) {
  const std::size_t width = static_cast<std::size_t>(std::max(0, window.width));
  const std::size_t room = width > window.prefix.size() ? width - window.prefix.size() : 0;
  std::string name = items[index].findData.name.substr(0, room);
  // Padding with spaces lets a shorter name overwrite a longer one drawn earlier on that row.
  if (padded) name.resize(room, ' ');
  return (window.prefix + name).substr(0, width);
}

void DrawList() {
  for (int index = window.first; index <= window.last; ++index) {
    MoveCursor(window.left, RowOf(index));
    Colour(ListForeground);
    // Rows with no item only get the colour set; their text stays.
    if (!OnList(index)) continue;
    if (items[index].marked) Colour(MarkedColour);
    WriteBytes(ItemText(index, true));
  }
}

void DrawItem(int index) {
  MoveCursor(window.left, RowOf(index));
  Colour(items[index].marked ? MarkedColour : ListForeground);
  // Unpadded, in the marked or plain colour; it undoes the highlight of DrawCurrent.
  WriteBytes(ItemText(index, false));
}

void DrawCurrent(int index) {
  MoveCursor(window.left, RowOf(index));
  Colour(CurrentColour);
  WriteBytes(ItemText(index, false));
  // Leaves the cursor at the start of the item's row.
  MoveCursor(window.left, RowOf(index));
}

void ScrollTo(int index, bool redraw) {
  const int before = window.first;
  while (index < window.first && window.first > 0) --window.first, --window.last;
  while (index > window.last && window.last < Count() - 1) ++window.first, ++window.last;
  // Redraws only when the window moved or redraw is asked.
  if (window.first != before || redraw) DrawList();
}

// Must run before anything is drawn, since it records what the window covers.
SavedScreen SaveScreen() {
  SavedScreen saved;
  for (int row = window.top; row <= window.bottom; ++row) {
    std::string chars, attrs;
    for (int column = window.left; column <= window.right; ++column) {
      chars += ScreenCharAt(column, row);
      attrs += static_cast<char>(ScreenAttrAt(column, row));
    }
    saved.chars.push_back(chars);
    saved.attrs.push_back(attrs);
  }
  saved.attribute = TextAttribute();
  saved.column = CursorColumn();
  saved.row = CursorRow();
  return saved;
}

// Row by row, in runs of one attribute.
void RestoreScreen(const SavedScreen& saved) {
  for (std::size_t r = 0; r < saved.chars.size(); ++r) {
    const std::string& attrs = saved.attrs[r];
    for (std::size_t start = 0; start < attrs.size();) {
      // A run ends at the first attribute that differs from its first one.
      std::size_t end = attrs.find_first_not_of(attrs[start], start);
      if (end == std::string::npos) end = attrs.size();
      MoveCursor(window.left + static_cast<int>(start), window.top + static_cast<int>(r));
      // TextAttribute() is assigned to, so it returns a reference.
      TextAttribute() = static_cast<std::uint8_t>(attrs[start]);
      WriteBytes(saved.chars[r].substr(start, end - start));
      start = end;
    }
  }
  TextAttribute() = saved.attribute;
  MoveCursor(saved.column, saved.row);
}

// ---- Keys of the list ----

struct Key {
  std::uint8_t code = 0;  // the typed byte, or the scan code of an extended key
  // Set when ReadKeyCode gives 0 first; the byte that follows is then the code.
  bool extended = false;
};

constexpr Key NoKey{222, false};  // the report of focus gained: only announces the item

// The letter searched by code 63, which code 98 searches again.
char searchLetter = ' ';

Key ReadKey() {
  Key key;
  key.code = ReadKeyCode();
  if (key.code == 0) {
    key.extended = true;
    key.code = ReadKeyCode();
  }
  return key;
}

bool ShiftHeld() { return (platform::CurrentModifiers() & platform::ModShift) != 0; }

char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void SetMark(int index, bool on) {
  // Indexes off the list are ignored.
  if (OnList(index)) items[index].marked = on ? 1 : 0;
}

void MarkRange(int from, int to, bool on) {
  // The range is clamped to the list.
  for (int index = std::max(from, 0); index <= std::min(to, Count() - 1); ++index)
    SetMark(index, on);
}

void Up(int& index, bool shift) {
  // With shift, an item already marked is unmarked (with a tick) before the move, so moving back
  // undoes marking.
  if (shift && OnList(index) && items[index].marked) {
    PlayTick();
    SetMark(index, false);
    DrawItem(index);
  }
  // May reach -1; ChooserStep clamps and handles it.
  --index;
}

void Down(int& index, bool shift) {
  if (shift && OnList(index)) {
    // Beeps only when the item was not yet marked, then marks both the item left and the item
    // reached.
    if (!items[index].marked) PlayBeep();
    SetMark(index, true);
    DrawItem(index);
  }
  ++index;
  if (shift && OnList(index)) {
    SetMark(index, true);
    DrawItem(index);
  }
}

// Forward from the next item to the first long name that begins with letter; one past the last
// item when none does.
int Search(int index, char letter) {
  // Only the first byte is compared, with ASCII case folded.
  for (int i = std::max(index + 1, 0); i < Count(); ++i) {
    const std::string& name = items[i].findData.name;
    if (!name.empty() && Capital(name[0]) == Capital(letter)) return i;
  }
  // Count() is off the list, so ChooserStep beeps.
  return Count();
}

// False when the key ends the step.
bool TypedKey(std::uint8_t code, int& index) {
  switch (code) {
    // Space toggles the mark, '+' sets it and '-' clears it; '*' marks every item and '/' clears
    // every mark.
    case ' ': SetMark(index, !(OnList(index) && items[index].marked)); return true;
    case '+': SetMark(index, true); return true;
    case '-': SetMark(index, false); return true;
    case '*':
    case '/':
      MarkRange(0, Count() - 1, code == '*');
      DrawList();
      return true;
    // 222 only announces the item; 223 waits until a key is waiting, without reading it.
    case 222: return true;
    case 223:
      while (!KeyWaiting()) platform::WaitMessage();
      return true;
    default: return false;
  }
}

bool ExtendedKey(std::uint8_t code, int& index) {
  const bool shift = ShiftHeld();
  switch (code) {
    case 72: Up(index, shift); return true;
    case 80: Down(index, shift); return true;
    case 73:
      // Ten single steps, so with shift each item passed is marked or unmarked.
      for (int i = 0; i < 10; ++i) Up(index, shift);
      return true;
    case 81:
      for (int i = 0; i < 10; ++i) Down(index, shift);
      return true;
    case 71:
    case 132:
      if (shift) {
        // With shift, marks from the first item up to the current one are cleared before the jump.
        MarkRange(0, index, false);
        PlayBeep();
        DrawList();
      }
      index = 0;
      return true;
    case 79:
    case 118:
      if (shift) {
        // With shift, the current item and all after it are marked before the jump.
        MarkRange(index, Count() - 1, true);
        PlayBeep();
        DrawList();
      }
      index = Count() - 1;
      return true;
    case 75:
    // The index is kept, and Announce spells the long or the short name.
    case 77: return true;
    case 63: {
      const Key letter = ReadKey();
      // An extended key gives '\0', which matches no name, so the search ends past the last item.
      searchLetter = letter.extended ? '\0' : static_cast<char>(letter.code);
      index = Search(index, searchLetter);
      return true;
    }
    case 98: index = Search(index, searchLetter); return true;
    default: return false;
  }
}

void Announce(int index, const Key& key) {
  DrawCurrent(index);
  const platform::FindData& data = items[index].findData;
  // Code 77 spells the long name and code 75 the short one; other keys beep for a marked item and
  // speak its name.
  if (key.extended && key.code == 77) return SpellText(data.name);
  // An 8.3 name has no alias of its own: it is its own short name.
  if (key.extended && key.code == 75)
    return SpellText(data.shortName.empty() ? data.name : data.shortName);
  if (items[index].marked) PlayBeep();
  SpeakText(data.name);
}

// One run of keys, up to a key that is not the list's own; that key is returned and index is
// the item reached, or -1 when off the list or cancelled.
Key ChooserStep(int& index) {
  // RunChooser calls this only with a non-empty list, which the clamp needs.
  index = std::clamp(index, 0, Count() - 1);
  ScrollTo(index, true);
  searchLetter = ' ';
  // The first pass handles NoKey, so the item is announced before any key is read.
  Key key = NoKey;
  for (;;) {
    if (OnList(index)) DrawItem(index);
    // The step ends when neither handler takes the key.
    const bool ends = !(key.extended ? ExtendedKey(key.code, index) : TypedKey(key.code, index));
    // Clamped to one step off either end.
    index = std::clamp(index, -1, Count());
    if (!OnList(index)) {
      PlayBeep();
      ScrollTo(index, false);
      // Off the list, the cursor is parked at the window's bottom-right corner.
      MoveCursor(window.right, window.bottom);
    } else {
      ScrollTo(index, false);
      if (!ends) Announce(index, key);
    }
    if (ends) break;
    while (SpeechBusy() && !KeyWaiting()) platform::WaitMessage();
    key = ReadKey();
  }
  // An Esc key or an index off the list reports -1.
  if (!OnList(index) || (!key.extended && key.code == 27)) {
    index = -1;
  } else {
    DrawCurrent(index);
    SetForeground(ListForeground);
  }
  return key;
}

bool EndsChooser(const Key& key) {
  // Esc, Tab and Enter end the chooser; any other key not taken starts a new step from the same
  // index.
  return !key.extended && (key.code == 27 || key.code == 9 || key.code == 13);
}

// Back to the starting directory on every way out of PickFromList.
struct DirectoryKeeper {
  // Captured on construction; the destructor restores it on every return, early ones included.
  std::string home = platform::CurrentDirectory();
  ~DirectoryKeeper() { platform::SetCurrentDirectory(home); }
};

std::string Joined(const std::string& dir, const std::string& name) {
  // A slash is added only when dir does not end with a separator.
  if (dir.empty() || IsSeparator(dir.back())) return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::string UpperName(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const unsigned char code = static_cast<unsigned char>(c);
    // Bytes 128-255 go through the table; others are ASCII-capitalised. Used as the sort key.
    if (code >= 128) c = UpperNameTable[code - 128];
    else c = Capital(c);
  }
  return out;
}

std::vector<TMySearchRec> ListFiles(const std::string& mask) {
  // "REL" becomes "REL*.*" and "*.txt" becomes "*.txt*". Entries keep the order of the search.
  const std::string pattern = mask + (mask.find('.') != std::string::npos ? "*" : "*.*");
  std::vector<TMySearchRec> list;
  platform::FindData found;
  const platform::FindHandle search = platform::FindFirst(pattern, found);
  if (search < 0) return list;
  do {
    if (IsPlainFile(found)) list.push_back(Record(found));
  } while (platform::FindNext(search, found));
  platform::FindClose(search);
  return list;
}

int RunChooser(int startIndex) {
  if (items.empty()) return -1;
  int index = startIndex;
  Key key;
  // The index is carried from one step to the next.
  do key = ChooserStep(index);
  while (!EndsChooser(key));
  // Tab gives -2 even off the list; Esc or an index off the list gives -1.
  if (key.code == 9) return -2;
  if (key.code == 27) return -1;
  return index;
}

void PickFromList(int left, int top, int right, int bottom, const std::string& mask,
                  std::string& result) {
  // Empty on every early return.
  result.clear();
  DirectoryKeeper keeper;
  const std::string dirPart = DirectoryPart(mask, true);
  // The mask's directory part becomes current, so the listing and the path built at the end both
  // use it.
  if (!dirPart.empty() && !platform::SetCurrentDirectory(dirPart)) return;
  // The current directory after the change, compared below with the starting one.
  const std::string dir = platform::CurrentDirectory();
  items = ListFiles(mask.substr(dirPart.size()));
  if (items.empty()) return;
  // Equal folded names keep their search order.
  std::stable_sort(items.begin(), items.end(), [](const TMySearchRec& a, const TMySearchRec& b) {
    return UpperName(a.findData.name) < UpperName(b.findData.name);
  });

  // A rectangle reaching past the screen is cut to it.
  window.left = std::clamp(left, 1, ScreenSize.columns);
  window.top = std::clamp(top, 1, ScreenSize.rows);
  window.right = std::clamp(right, window.left, ScreenSize.columns);
  window.bottom = std::clamp(bottom, window.top, ScreenSize.rows);
  // The last cell of the screen is never written: that would scroll it.
  if (window.right == ScreenSize.columns && window.bottom == ScreenSize.rows) --window.right;
  window.width = window.right - window.left + 1;
  window.first = 0;
  // Sized to the window even when there are fewer items; DrawList skips rows with no item.
  window.last = window.bottom - window.top;
  window.prefix.assign(window.top == window.bottom ? 0 : 1, ' ');

  const SavedScreen saved = SaveScreen();
  const int chosen = RunChooser(0);
  if (chosen == -2) result = TabMarker;
  else if (chosen >= 0 && dir == keeper.home) result = items[chosen].findData.name;
  else if (chosen >= 0) result = Joined(dir, items[chosen].findData.name);
  items.clear();
  RestoreScreen(saved);
}

void ChooseFileMasked(int lines, const std::string& defaultMask, std::string& name) {
  name.clear();
  for (;;) {
    std::string text;
    const int column = std::min(CursorColumn(), ScreenSize.columns), row = CursorRow();
    // Up to 255 characters, shown in at least one column; the key that ended editing comes back.
    const std::uint8_t key = EditField(text, column, row, 255, std::max(1, 79 - column), true);
    if (key == 27) return;
    text = Trim(text);
    // Enter on an empty field cancels.
    if (key == 13 && text.empty()) return;
    // Backslash marks a named directory: "docs" becomes "docs\", which PickFromList lists with
    // "*.*".
    if (NamesDirectory(text) && !IsSeparator(text.back()) && text.back() != ':') text += '\\';
    // Taken before the default mask is used, so the default adds no directory.
    const std::string dir = DirectoryPart(text, false);
    if (text.empty()) text = defaultMask;
    // The list appears for any ending key but Enter, or when the text holds '*'; Enter on a plain
    // name takes it as typed.
    if (key != 13 || text.find('*') != std::string::npos) {
      std::string selection;
      PickFromList(column, row, ScreenSize.columns, row + lines - 1, text, selection);
      text = selection;
    }
    // Tab: two ticks, then the prompt again.
    if (text == TabMarker) {
      PlayTick();
      PlayTick();
      continue;
    }
    // Text holding a separator or ':' is kept as it is; a bare name gets the typed directory part
    // in front.
    name = text.find_first_of("\\/:") != std::string::npos ? text : dir + text;
    return;
  }
}

void ChooseFile(int lines, std::string& name) { ChooseFileMasked(lines, "*.*", name); }
