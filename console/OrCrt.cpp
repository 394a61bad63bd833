// The console window: settings, the screen buffer, painting, scrolling, the caret, the
// magnifier, the window's messages, the end of the program and the standard streams.
#include "console/OrCrt.h"

#include <algorithm>
#include <iostream>
#include <streambuf>

#include "console/OrCrtInternal.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/profile.h"
#include "platform/program.h"
#include "platform/sound.h"

using namespace platform;

namespace {

// Grid size in cells; every index into the screen buffers and every pixel size below is derived
// from these two.
constexpr int Columns = ScreenSize.columns;
constexpr int Rows = ScreenSize.rows;
constexpr std::size_t SettingBuffer = 80;  // bytes, terminating zero included
const char* const ConfigFile = "ORALIS.INI";
const char* const ClassName = "OrWinCrt";

// Indexed by a colour-map entry, not by the attribute itself; ConsoleColour turns any entry above
// 15 into black.
constexpr Rgb ConsolePalette[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
    {128, 128, 128}, {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255},
};

// Starts with the identity colour map, so attribute colour i shows palette entry i until TABCORES
// says otherwise.
VideoSettings DefaultSettings() {
  VideoSettings s;
  for (int i = 0; i < 16; ++i) s.colourMap[i] = static_cast<std::uint8_t>(i);
  return s;
}

// Replaced by ReadVideoSettings on the first EnsureConsole.
VideoSettings settings = DefaultSettings();
// Low nibble is the foreground colour index, high nibble the background, as PaintSpan and
// SetForeground/SetBackground read and write it.
std::uint8_t textAttribute = 0x07;
WaveDoneHookState waveDoneHook;

WindowHandle window = NoWindow;
// Set on MsgCreate and cleared on MsgDestroy or CloseConsole; PaintSpan draws nothing while it is
// false, and EnsureConsole creates a window whenever it is false.
bool created = false;
bool focused = false;
bool reading = false;  // a key wait is going on
// Guards StartOnce, so the window class and exit handler are registered once per process even if
// the window is made again.
bool exitHandlerInstalled = false;
int exitCode = 0;

FontHandle font = 0;
// Placeholders until MeasureCell reads the real font.
int cellWidth = 8, cellHeight = 16, ascent = 12, overhang = 0;
int windowWidth = 0, windowHeight = 0;  // outer size, pixels

bool magnifying = false;
// Non-zero only between a right-button press and its release.
Snapshot snapshot = 0;

// Row after row, Columns x Rows cells. Kept after the window goes so the screen dump at the
// end still shows the last screen.
std::string screenChars(Columns * Rows, ' ');
// One attribute byte per cell, same layout as screenChars.
std::string screenAttrs(Columns * Rows, '\x07');
int cursorColumn = 0;  // 0-based; Columns means "past the end, the line breaks at the next byte"
int cursorRow = 0;

// ---- Settings ----

std::string Setting(const char* section, const char* key, const char* defaultValue,
                    std::size_t buffer = SettingBuffer) {
  // All settings come from ORALIS.INI; buffer bounds the value that is read.
  return GetProfileString(section, key, defaultValue, buffer, ConfigFile);
}

// Only the first letter counts: "SIM", "s" and "Sx" are yes, an empty value is no.
bool Yes(const std::string& value) {
  return !value.empty() && (value[0] == 'S' || value[0] == 's');
}

// Any byte up to the space, control characters included, counts as blank; an all-blank text gives
// an empty string.
std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

// The whole number at the start of text (an optional sign, then digits); true when the whole
// text is that number.
bool ReadNumber(const std::string& text, long& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t digitsStart = i;
  long n = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Accumulation stops once n reaches nine digits, so very long numbers saturate instead of
    // overflowing and their later digits are dropped.
    if (n < 100000000) n = n * 10 + (text[i] - '0');
    ++i;
  }
  value = negative ? -n : n;
  // "+12" gives 12 and true; "12a" gives 12 and false; "-" and "" give 0 and false.
  return i > digitsStart && i == text.size();
}

// Entries up to the first one that isn't a whole number (its leading digits still count). The
// comma is found before the blanks are trimmed, so a blank after a comma shifts the cut onto
// the comma and ends the list after that entry.
void ReadColourMap(std::string value, std::array<std::uint8_t, 16>& map) {
  // The extra comma gives the last entry a terminator like the others.
  value += ',';
  for (int i = 0; i < 16; ++i) {
    std::size_t comma = value.find(',');
    if (comma == std::string::npos) return;
    long number = 0;
    // For "1, 2,3" the first entry is 1; the second cut takes "2," from the trimmed rest, so entry
    // 1 becomes 2 and the list stops there.
    bool whole = ReadNumber(Trimmed(value).substr(0, comma), number);
    // Only the low byte is kept; any value above 15, negative ones included, later maps to black.
    map[i] = static_cast<std::uint8_t>(number & 0xFF);
    // Entries after a malformed one keep their identity values.
    if (!whole) return;
    value.erase(0, comma + 1);
  }
}

// keptDefault only replaces a value that isn't a whole number, so for CORLETRA the text "15" gives
// 15 and the text "x" gives 7.
int ColourSetting(const char* key, const char* defaultValue, int keptDefault) {
  long number = 0;
  return ReadNumber(Setting("VIDEO", key, defaultValue), number) ? static_cast<int>(number)
                                                                  : keptDefault;
}

// A positive whole number wins; otherwise the size scales with the work area, e.g. width 1280
// gives 1280 * 13 / 1024 = 16 and height 768 gives 768 * 28 / 734 = 29.
int CellSizeSetting(const char* key, int workSize, int perSize, int pixels) {
  long number = 0;
  if (ReadNumber(Setting("VIDEO", key, ""), number) && number > 0) return static_cast<int>(number);
  return workSize * pixels / perSize;
}

// ---- Drawing ----

Rgb ColourOfIndex(int index) { return ConsoleColour(index & 0x0F); }

int Cell(int column, int row) { return row * Columns + column; }

// Columns first <= c < last of a 0-based row, in runs of one attribute.
void PaintSpan(int first, int last, int row) {
  // Callers may pass spans wider than the grid or empty; they are clipped here.
  first = std::max(first, 0);
  last = std::min(last, Columns);
  if (!created || first >= last) return;
  int start = first;
  // One DrawText per run of equal attributes, low nibble as text colour and high nibble as
  // background.
  while (start < last) {
    unsigned char attribute = static_cast<unsigned char>(screenAttrs[Cell(start, row)]);
    int end = start + 1;
    while (end < last && static_cast<unsigned char>(screenAttrs[Cell(end, row)]) == attribute) ++end;
    DrawText(window, font, start * cellWidth + overhang, row * cellHeight,
             screenChars.substr(Cell(start, row), end - start), ColourOfIndex(attribute),
             ColourOfIndex(attribute >> 4));
    start = end;
  }
}

void ServePaint() {
  Rect r = BeginPaint(window);
  // The dirty pixel rectangle becomes whole cells, rounding the far edges up; with cellWidth 8,
  // left 10 and right 17 give columns 1 and 2.
  int firstColumn = std::max(0, r.left / cellWidth);
  int lastColumn = std::min(Columns, (r.right + cellWidth - 1) / cellWidth);
  int firstRow = std::max(0, r.top / cellHeight);
  int lastRow = std::min(Rows, (r.bottom + cellHeight - 1) / cellHeight);
  for (int row = firstRow; row < lastRow; ++row) PaintSpan(firstColumn, lastColumn, row);
  EndPaint(window);
}

void MeasureCell() {
  FontMetrics m = MeasureFont(font);
  // The floor of 1 keeps the divisions in ServePaint away from zero; line height includes the
  // font's external leading.
  cellWidth = std::max(1, m.averageWidth);
  cellHeight = std::max(1, m.height + m.externalLeading);
  ascent = m.ascent;
  overhang = m.overhang;
}

void ScrollPicture() {
  Rect outer = WindowRect(window);
  // Pixels are copied up one row only with LENTO set, the window active and its bottom more than
  // 32 pixels above the screen's bottom; otherwise the whole window is repainted from the already
  // shifted buffer.
  bool copy = settings.scrollByCopy && ActiveWindow() == window &&
              outer.bottom < SystemMetric(Metric::ScreenHeight) - 32;
  if (copy) {
    CopyPixels(window, {0, cellHeight, Columns * cellWidth, Rows * cellHeight}, 0, 0);
    // The freed bottom row gets the current background colour, matching the blank row NewLine
    // appended.
    FillRect(window, {0, (Rows - 1) * cellHeight, Columns * cellWidth, Rows * cellHeight},
             ColourOfIndex(textAttribute >> 4));
  } else {
    InvalidateRect(window, nullptr, false);
  }
}

// Draws the changed span of the cursor's row, then moves the cursor a row down, scrolling the
// whole screen up when it leaves the last row.
void NewLine(int& spanFirst, int& spanLast) {
  // The pending span belongs to the old row, so it must be drawn before cursorRow changes; the
  // span is then emptied.
  PaintSpan(spanFirst, spanLast, cursorRow);
  spanFirst = spanLast = 0;
  if (++cursorRow < Rows) return;
  cursorRow = Rows - 1;
  // Dropping the first row and appending a blank one shifts the buffer up before the picture is
  // scrolled to match.
  screenChars.erase(0, Columns).append(Columns, ' ');
  screenAttrs.erase(0, Columns).append(Columns, static_cast<char>(textAttribute));
  ScrollPicture();
  UpdateWindow(window);
}

void Include(int& spanFirst, int& spanLast, int column) {
  // An empty span restarts at column; otherwise it grows, so span 3..5 with column 1 becomes 1..5.
  if (spanFirst >= spanLast) {
    spanFirst = column;
    spanLast = column + 1;
  } else {
    spanFirst = std::min(spanFirst, column);
    spanLast = std::max(spanLast, column + 1);
  }
}

// ---- Caret and magnifier ----

void ShowKeyCaret() {
  // A bar one cell wide and 2 pixels high, placed ascent pixels below the top of the cursor's row.
  CreateCaret(window, cellWidth, 2);
  SetCaretPosition(cursorColumn * cellWidth, cursorRow * cellHeight + ascent);
  ShowCaret(window);
}

// x sits in the low 16 bits and y in the high 16; the signed cast keeps negative coordinates
// negative.
int MouseX(std::intptr_t position) { return static_cast<std::int16_t>(position & 0xFFFF); }
int MouseY(std::intptr_t position) { return static_cast<std::int16_t>((position >> 16) & 0xFFFF); }

void MagnifiedFrame(std::intptr_t position) {
  int f = settings.magnifyFactor;
  // The source rectangle is 1/f of the window, placed so the mouse point stays where it was: with
  // f 2, x 400 and width 800 the source is 200..600, and 400 lands at (400 - 200) * 2 = 400.
  int x = std::max(0, MouseX(position) - MouseX(position) / f);
  int y = std::max(0, MouseY(position) - MouseY(position) / f);
  StretchSnapshot(window, snapshot, {x, y, x + windowWidth / f, y + windowHeight / f},
                  {0, 0, windowWidth, windowHeight});
}

// Shows the picture frozen at the right-button press; mouse moves outside a press are ignored, and
// the release frees the snapshot and repaints the live screen.
void Magnifier(unsigned id, std::intptr_t position) {
  if (id == MsgRButtonDown && !magnifying) {
    magnifying = true;
    snapshot = TakeSnapshot(window, windowWidth, windowHeight);
    MagnifiedFrame(position);
  } else if (id == MsgMouseMove && magnifying) {
    MagnifiedFrame(position);
  } else if (id == MsgRButtonUp && magnifying) {
    magnifying = false;
    FreeSnapshot(snapshot);
    snapshot = 0;
    InvalidateRect(window, nullptr, true);
  }
}

// ---- The window ----

void FillSize(MinMaxInfo& limits) {
  // The largest size fits the grid plus frame, capped by the screen; the smallest keeps 16 columns
  // and 4 rows visible.
  MeasureCell();
  int frameWidth = SystemMetric(Metric::FrameWidth), frameHeight = SystemMetric(Metric::FrameHeight);
  int caption = SystemMetric(Metric::CaptionHeight);
  limits.maxWidth = std::min(Columns * cellWidth, SystemMetric(Metric::ScreenWidth)) + 2 * frameWidth;
  limits.maxHeight =
      std::min(caption + Rows * cellHeight, SystemMetric(Metric::ScreenHeight)) + 2 * frameHeight;
  limits.maxTrackWidth = limits.maxWidth;
  limits.maxTrackHeight = limits.maxHeight;
  limits.minTrackWidth = 2 * frameWidth + 16 * cellWidth;
  limits.minTrackHeight = 2 * frameHeight + 4 * cellHeight + caption;
}

std::intptr_t ConsoleProc(WindowHandle handle, unsigned id, std::uintptr_t wparam,
                          std::intptr_t lparam) {
  // Records the handle on every message, so module code called from inside any message sees this
  // window.
  window = handle;
  switch (id) {
    case MsgCreate:
      // Each new window starts blank in the current attribute.
      screenChars.assign(Columns * Rows, ' ');
      screenAttrs.assign(Columns * Rows, static_cast<char>(textAttribute));
      created = true;
      return 0;
    case MsgDestroy:
      cursorColumn = cursorRow = 0;
      PostQuitMessage(0);
      created = false;
      return 0;
    case MsgSetFocus:
      // The caret is shown only while focused and a key wait are both true; BeginKeyWait and
      // EndKeyWait handle the other order.
      focused = true;
      if (reading) ShowKeyCaret();
      return 0;
    case MsgKillFocus:
      if (reading) DestroyCaret();
      focused = false;
      return 0;
    case MsgPaint:
      ServePaint();
      return 0;
    case MsgClose:
      // CloseConsole ends the program through ExitProgram.
      CloseConsole();
    case MsgGetMinMaxInfo:
      FillSize(*reinterpret_cast<MinMaxInfo*>(lparam));
      return 0;
    case MsgKeyDown:
      orcrt_internal::TranslateKeyDown(static_cast<unsigned>(wparam));
      return 0;
    case MsgSysKeyDown:
      // Only Alt+Left and Alt+Right are translated; other Alt keys get the default handling.
      if (wparam != VkLeft && wparam != VkRight) break;
      orcrt_internal::TranslateKeyDown(static_cast<unsigned>(wparam));
      return 0;
    case MsgKeyUp:
      // In braille mode a key release may be taken as braille input and kept from the default
      // handling.
      if (BrailleMode() != 0 && orcrt_internal::BrailleKeyUp(static_cast<unsigned>(wparam)))
        return 0;
      break;
    case MsgChar:
      orcrt_internal::EnterCharacter(static_cast<unsigned>(wparam));
      return 0;
    case MsgMouseMove:
    case MsgRButtonDown:
    case MsgRButtonUp:
      Magnifier(id, lparam);
      return 0;
    case MsgWaveDone:
      // Without an enabled hook and a routine the message goes to the default handling.
      if (!waveDoneHook.on || !waveDoneHook.routine) break;
      waveDoneHook.routine(handle, wparam, lparam);
      return 0;
    default:
      break;
  }
  return DefaultWindowProc(handle, id, wparam, lparam);
}

std::string Title() {
  std::string path = ProgramPath();
  // The title is the program path cut to at most 79 characters.
  return path.substr(0, std::min<std::size_t>(path.size(), 79));
}

// Runs at every end of the program: the window stays on the screen, saying so.
void ExitProcedure(int) {
  // Nothing happens if the window was never made or is already gone.
  if (window == NoWindow || !IsWindow(window)) return;
  SetWindowTitle(window, "Programa terminado");
  SetWindowProcedure(window, nullptr);
}

void StartOnce() {
  if (exitHandlerInstalled) return;
  exitHandlerInstalled = true;
  RegisterWindowClass({ClassName, ConsoleProc, {0, 0, 0}});
  AddExitHandler(ExitProcedure);
  // The screen source takes 1-based rows and gives an empty string for any row outside the grid.
  SetScreenSource([](int row) {
    return row >= 1 && row <= Rows ? screenChars.substr(Cell(0, row - 1), Columns) : std::string();
  });
}

// ---- Standard streams ----

class ConsoleOutput : public std::streambuf {
 public:
  ConsoleOutput() { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  // A full buffer is handed over, then c is kept as the first byte of the fresh buffer.
  int_type overflow(int_type c) override {
    HandOver();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  // The end of every << statement (the stream is unit-buffered).
  int sync() override {
    // An empty flush does nothing, KeyWaiting included.
    if (pptr() == pbase()) return 0;
    HandOver();
    KeyWaiting();
    return 0;
  }

 private:
  void HandOver() {
    if (pptr() > pbase()) WriteBytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
  }
  char buffer_[128];
};

class ConsoleInput : public std::streambuf {
 protected:
  // One typed line; its CR LF reaches the stream as a single '\n'.
  int_type underflow() override {
    std::size_t count = ReadEchoLine(buffer_, sizeof buffer_);
    // "ab\r\n" has count 4; count drops to 3 and byte 2 becomes '\n', giving "ab\n".
    if (count >= 2 && buffer_[count - 2] == '\r') buffer_[--count - 1] = '\n';
    setg(buffer_, buffer_, buffer_ + count);
    // A read of zero bytes ends the stream.
    return count ? traits_type::to_int_type(buffer_[0]) : traits_type::eof();
  }

 private:
  char buffer_[128];
};

// Module start: only the streams; the platform is first touched by EnsureConsole. At the
// process's end the library flushes the standard streams after this module's objects are
// gone, so they get their own buffers back first.
struct ConsoleStreams {
  ConsoleOutput output;
  ConsoleInput input;
  std::streambuf* hostOutput;
  std::streambuf* hostInput;

  ConsoleStreams() {
    hostOutput = std::cout.rdbuf(&output);
    // unitbuf makes every << statement end with sync, so text reaches the screen at once.
    std::cout.setf(std::ios::unitbuf);
    hostInput = std::cin.rdbuf(&input);
  }
  ~ConsoleStreams() {
    std::cout.rdbuf(hostOutput);
    std::cin.rdbuf(hostInput);
  }
};

ConsoleStreams consoleStreams;

}  // namespace

// ---- Shared with OrCrtKeys.cpp ----

namespace orcrt_internal {

// Without focus the caret waits for MsgSetFocus.
void BeginKeyWait() {
  reading = true;
  if (focused) ShowKeyCaret();
}

void EndKeyWait() {
  if (focused) DestroyCaret();
  reading = false;
}

void EndProgramAbruptly() {
  if (reading && focused) DestroyCaret();
  // The caret goes first, only if it is showing; the program then exits with 255.
  ExitProgram(255);
}

}  // namespace orcrt_internal

// ---- Public operations ----

VideoSettings ReadVideoSettings() {
  VideoSettings s = DefaultSettings();
  Rect work = DesktopWorkArea();
  ReadColourMap(Setting("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"), s.colourMap);
  s.coloursLocked = Yes(Setting("VIDEO", "CORESFIXAS", "N"));
  s.scrollByCopy = Yes(Setting("VIDEO", "LENTO", "N"));
  int background = ColourSetting("CORFUNDO", "0", 0);
  int foreground = ColourSetting("CORLETRA", "15", 7);
  s.textAttribute = static_cast<std::uint8_t>((background << 4) | foreground);
  std::string braille = Setting("BRAILLE", "MODO", "0");
  // The first character's low two bits: '0' to '3' give 0 to 3, and '4' gives 0.
  s.brailleMode = braille.empty() ? 0 : static_cast<unsigned char>(braille[0]) & 3;
  std::string factor = Setting("VIDEO", "AMPLIF", "2", 2);
  // Buffer 2 keeps one character; '2' gives 2, '9' gives 1, and '8' gives 0, which the next line
  // turns into 2, keeping MagnifiedFrame from dividing by zero.
  s.magnifyFactor = factor.empty() ? 0 : static_cast<unsigned char>(factor[0]) & 7;
  if (s.magnifyFactor == 0) s.magnifyFactor = 2;
  s.fontFace = Setting("VIDEO", "FONTE", "Lucida Console");
  s.fontWidth = CellSizeSetting("LARGURALETRA", work.Width(), 1024, 13);
  s.fontHeight = CellSizeSetting("ALTURALETRA", work.Height(), 734, 28);
  // "SIM" (the default) opens the window at grid size in the top-left corner of the screen.
  s.startMaximised = Yes(Setting("VIDEO", "CANTOTELA", "SIM"));
  return s;
}

const VideoSettings& CurrentVideoSettings() { return settings; }

void EnsureConsole() {
  // The public operations call this first, so the first one to run creates the window, and any
  // call after the window is gone creates it again.
  if (created) return;
  StartOnce();
  settings = ReadVideoSettings();
  textAttribute = settings.textAttribute;
  font = CreateFont({settings.fontHeight, settings.fontWidth, 0, settings.fontFace});
  MeasureCell();
  // The outer size is the grid plus two frames and, for height, the caption.
  windowWidth = 2 * SystemMetric(Metric::FrameWidth) + Columns * cellWidth;
  windowHeight = 2 * SystemMetric(Metric::FrameHeight) + Rows * cellHeight +
                 SystemMetric(Metric::CaptionHeight);
  window = CreateWindow(ClassName, Title(), windowWidth, windowHeight);
  ShowWindow(window, settings.startMaximised ? ShowMode::Maximised : ShowMode::Normal);
  UpdateWindow(window);
  SetBrailleMode(settings.brailleMode);
}

void SetForeground(int colour) {
  EnsureConsole();
  // With CORESFIXAS set colour changes are ignored; only the low nibble of colour is used.
  if (!settings.coloursLocked)
    textAttribute = static_cast<std::uint8_t>((textAttribute & 0xF0) | (colour & 0x0F));
}

void SetBackground(int colour) {
  EnsureConsole();
  if (!settings.coloursLocked)
    textAttribute = static_cast<std::uint8_t>((textAttribute & 0x0F) | ((colour & 0x0F) << 4));
}

char ScreenCharAt(int column, int row) {
  EnsureConsole();
  // Coordinates are 1-based; outside the grid a blank is returned, and ScreenAttrAt returns the
  // current attribute.
  if (column < 1 || column > Columns || row < 1 || row > Rows) return ' ';
  return screenChars[Cell(column - 1, row - 1)];
}

std::uint8_t ScreenAttrAt(int column, int row) {
  EnsureConsole();
  if (column < 1 || column > Columns || row < 1 || row > Rows) return textAttribute;
  return static_cast<std::uint8_t>(screenAttrs[Cell(column - 1, row - 1)]);
}

void CloseConsole() {
  if (created) {
    orcrt_internal::DiscardKeys();
    DeleteFont(font);
    font = 0;
    SetWindowProcedure(window, nullptr);
    DestroyWindow(window);
    window = NoWindow;
    created = false;
  }
  // Always ends the program, with or without a window.
  ExitProgram(exitCode);
}

WindowHandle ConsoleWindow() { return window; }

// Writing through this reference changes colours even when coloursLocked is set.
std::uint8_t& TextAttribute() { return textAttribute; }

Rgb ConsoleColour(int index) {
  std::uint8_t entry = settings.colourMap[index & 0x0F];
  return entry <= 15 ? ConsolePalette[entry] : Rgb{0, 0, 0};
}

WaveDoneHookState& WaveDoneHook() { return waveDoneHook; }

void WriteBytes(const char* bytes, std::size_t count) {
  EnsureConsole();
  // The span of changed columns on the cursor's row starts empty and is painted at each NewLine
  // and at the end.
  int spanFirst = cursorColumn, spanLast = cursorColumn;
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 7) {
      Beep();
    } else if (c == 8) {
      // Backspace blanks the cell left of the cursor and stops at column 0.
      if (cursorColumn > 0) {
        --cursorColumn;
        screenChars[Cell(cursorColumn, cursorRow)] = ' ';
        screenAttrs[Cell(cursorColumn, cursorRow)] = static_cast<char>(textAttribute);
        Include(spanFirst, spanLast, cursorColumn);
      }
    } else if (c == 10) {
      NewLine(spanFirst, spanLast);
      cursorColumn = 0;
    } else if (c == 13) {
      cursorColumn = 0;
    } else if (c >= 32) {
      // Wrapping waits for the next printable byte, so a line of exactly Columns characters
      // followed by '\n' moves down one row, not two.
      if (cursorColumn >= Columns) {
        cursorColumn = 0;
        NewLine(spanFirst, spanLast);
      }
      screenChars[Cell(cursorColumn, cursorRow)] = static_cast<char>(c);
      screenAttrs[Cell(cursorColumn, cursorRow)] = static_cast<char>(textAttribute);
      Include(spanFirst, spanLast, cursorColumn);
      ++cursorColumn;
    }
  }
  PaintSpan(spanFirst, spanLast, cursorRow);
}

void MoveCursor(int column, int row) {
  // Clamped to the grid, so column 0 means column 1; neither the picture nor the caret is updated
  // here.
  cursorColumn = std::clamp(column, 1, Columns) - 1;
  cursorRow = std::clamp(row, 1, Rows) - 1;
}

int CursorColumn() { return cursorColumn + 1; }
int CursorRow() { return cursorRow + 1; }

void ClearToLineEnd() {
  EnsureConsole();
  // With the cursor past the end, at Columns, nothing is cleared.
  for (int c = cursorColumn; c < Columns; ++c) {
    screenChars[Cell(c, cursorRow)] = ' ';
    screenAttrs[Cell(c, cursorRow)] = static_cast<char>(textAttribute);
  }
  PaintSpan(cursorColumn, Columns, cursorRow);
}
