// The speaking line editor. The text is kept padded with blanks to the field's maximum length
// while editing; positions are 1-based, and the cursor may stand just after the last one.
#include "speech/oredit.h"

#include <algorithm>
#include <vector>

#include "console/OrCrt.h"
#include "numbers/orHora.h"
#include "platform/messages.h"
#include "speech/orfala.h"
#include "speech/ormensag.h"
#include "speech/orrevisa.h"
#include "speech/ortexto.h"

// Read by Insert to decide whether each typed character is spoken. It lives outside any field, so
// a toggle made with extended code 62 holds for later EditField calls too.
bool TypingEcho = true;

namespace {

constexpr int MaxFieldLength = 2048;
// These codes fall inside the extended range and act as clipboard commands. HandleExtended keeps
// the selection for them even when Shift is up, so they can act on it.
constexpr std::uint8_t CopyCode = 255, PasteCode = 254;
constexpr int SelectionBackground = 8;

// State of one EditField call. After Pad, text always holds exactly maxLength bytes. cursor runs
// from 1 to maxLength + 1, and view is the first position drawn.
struct Field {
  std::string text;  // padded to maxLength
  std::string original;
  int column = 1, row = 1, maxLength = 0, width = 0;
  bool editable = true;
  int cursor = 1, view = 1;
  // A selection exists only while both are nonzero. end may lie before anchor, which is why the
  // Selection helpers take the min and max.
  int anchor = 0, end = 0;  // 0: not set
  // True only while the first key of the call is handled; EditField clears it after each TakeKey.
  bool firstKey = true;
  bool shift = false, alt = false;
  bool done = false;
  std::uint8_t result = 0;
};

bool IsBlank(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Every byte from 128 up counts as part of a word, so accented letters stay inside it. Digits do
  // not, so "ab12" is two words.
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}
// After a zero byte, one of these codes means that the next byte is an ordinary typed key (see
// TakeKey and ReadChoiceKey).
bool IsExtensionKey(std::uint8_t code) { return code >= 16 && code <= 18; }

// Positions are 1-based; the caller keeps position within 1..maxLength.
char At(const Field& f, int position) { return f.text[position - 1]; }

// An empty or all-blank text gives an empty string.
std::string Trimmed(const std::string& text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

void Pad(Field& f) {
  f.text.resize(f.maxLength, ' ');
}

bool HasSelection(const Field& f) { return f.anchor != 0 && f.end != 0; }
int SelectionStart(const Field& f) { return std::min(f.anchor, f.end); }
int SelectionStop(const Field& f) { return std::max(f.anchor, f.end); }  // one past the last
void ClearSelection(Field& f) { f.anchor = f.end = 0; }

// Gives 1 for a blank field. For "ab" followed by blanks it gives 3.
int EndPosition(const Field& f) { return static_cast<int>(Trimmed(f.text).size()) + 1; }

// Before drawing, view scrolls so that the cursor lies in view..view+width. For example, with
// width 10, view 1 and cursor 15, view becomes 5 and the cursor lands at column + 10. Positions
// past maxLength are not drawn, and ClearToLineEnd blanks the rest of the row.
void Draw(Field& f) {
  if (f.cursor < f.view) f.view = f.cursor;
  if (f.cursor > f.view + f.width) f.view = f.cursor - f.width;
  MoveCursor(f.column, f.row);
  for (int i = 0; i < f.width && f.view + i <= f.maxLength; ++i) {
    int position = f.view + i;
    bool selected = HasSelection(f) && position >= SelectionStart(f) && position < SelectionStop(f);
    // The attribute is saved and restored for each cell, so only the selected cells take the
    // selection background.
    std::uint8_t saved = TextAttribute();
    if (selected) SetBackground(SelectionBackground);
    WriteBytes(&f.text[position - 1], 1);
    TextAttribute() = saved;
  }
  ClearToLineEnd();
  MoveCursor(f.column + f.cursor - f.view, f.row);
}

void Beep() { PlayBeep(); }

void TickTwice() {
  PlayTick();
  PlayTick();
}

// Removes the character at the cursor; the text keeps its length.
void DeleteAtCursor(Field& f, bool announce) {
  // At maxLength + 1 there is no character under the cursor to remove.
  if (f.cursor > f.maxLength) return Beep();
  char removed = At(f, f.cursor);
  f.text.erase(f.cursor - 1, 1);
  // Adding a blank after the erase keeps the length at maxLength while the tail shifts left by
  // one.
  f.text.push_back(' ');
  Draw(f);
  if (announce) SpeakMessage("_DEL");
  // The removed character is spoken even when announce is false. DeleteSelectionOrCharacter relies
  // on this: it says the message once, then each character.
  SpeakCharSound(static_cast<std::uint8_t>(removed));
}

void Insert(Field& f, char c) {
  if (f.cursor > f.maxLength) return Beep();
  f.text.insert(f.text.begin() + (f.cursor - 1), c);
  // Dropping the last byte keeps the length at maxLength, so whatever stood at position maxLength
  // is pushed out. There is no redraw here; the main loop does it.
  f.text.pop_back();
  if (TypingEcho) SpeakCharSound(static_cast<std::uint8_t>(c));
  ++f.cursor;
}

// Skips the run under the cursor, then the blanks after it. A run is a string of digits, or one
// byte of any kind followed by word bytes. For "-abc def" from position 1 this skips to 5, then
// stops at 6. With no word ahead, the cursor goes to EndPosition and beeps.
void NextWord(Field& f) {
  int p = f.cursor;
  if (p <= f.maxLength && !IsBlank(At(f, p))) {
    if (IsDigit(At(f, p))) {
      while (p <= f.maxLength && IsDigit(At(f, p))) ++p;
    } else {
      ++p;
      while (p <= f.maxLength && IsWordByte(At(f, p))) ++p;
    }
  }
  while (p <= f.maxLength && IsBlank(At(f, p))) ++p;
  if (p > f.maxLength) {
    f.cursor = EndPosition(f);
    return Beep();
  }
  f.cursor = p;
  PlayTick();
}

// Steps back over blanks, then to the start of a run of the same kind. A punctuation byte counts
// as a word of its own.
void PreviousWord(Field& f) {
  int p = f.cursor - 1;
  while (p >= 1 && IsBlank(At(f, p))) --p;
  if (p < 1) {
    f.cursor = 1;
    return Beep();
  }
  if (IsDigit(At(f, p))) {
    while (p > 1 && IsDigit(At(f, p - 1))) --p;
  } else if (IsWordByte(At(f, p))) {
    while (p > 1 && IsWordByte(At(f, p - 1))) --p;
  }
  f.cursor = p;
  PlayTick();
}

void DeleteWord(Field& f) {
  // Inside a word, it first moves to the word's start. It then deletes up to where NextWord stops,
  // trailing blanks included. When the cursor is in the trailing blanks, stop can be at or before
  // first, and nothing is deleted.
  if (f.cursor > 1 && !IsBlank(At(f, f.cursor - 1))) PreviousWord(f);
  int first = f.cursor;
  NextWord(f);
  int stop = f.cursor;
  f.cursor = first;
  for (int i = first; i < stop; ++i) DeleteAtCursor(f, i == first);
}

// Matches uppercase only. ReadNextWord passes it the UpperText form of the word.
bool IsConsonant(char c) {
  return std::string("BCDFGHJKLMNPQRSTVXZ").find(c) != std::string::npos;
}

void ReadNextWord(Field& f) {
  int p = f.cursor;
  while (p <= f.maxLength && IsBlank(At(f, p))) ++p;
  if (p > f.maxLength) return Beep();
  int start = p;
  char c = At(f, p);
  // A '-' is read together with the digits after it, as one number.
  if (IsDigit(c) || c == '-') {
    ++p;
    while (p <= f.maxLength && IsDigit(At(f, p))) ++p;
    SpeakText(f.text.substr(start - 1, p - start));
  } else if (IsWordByte(c)) {
    while (p <= f.maxLength && IsWordByte(At(f, p))) ++p;
    std::string word = f.text.substr(start - 1, p - start);
    std::string upper = UpperText(word);
    // A word made only of consonants is spelled rather than spoken.
    if (std::all_of(upper.begin(), upper.end(), IsConsonant)) SpellText(word);
    else SpeakText(word);
  } else {
    ++p;
    SpellText(std::string(1, c));
  }
  // The cursor is left just after the word read, so repeated calls read the field word by word.
  f.cursor = p;
}

void OpenWordAtCursor(Field& f) {
  int p = f.cursor;
  // With the cursor on a blank or past the end, right after a word, the word before the cursor is
  // taken.
  if ((p > f.maxLength || IsBlank(At(f, p))) && p > 1 && !IsBlank(At(f, p - 1))) --p;
  if (p > f.maxLength || IsBlank(At(f, p))) return Beep();
  int start = p, stop = p;
  while (start > 1 && !IsBlank(At(f, start - 1))) --start;
  while (stop <= f.maxLength && !IsBlank(At(f, stop))) ++stop;
  std::string word = f.text.substr(start - 1, stop - start);
  // Bytes of this set are stripped from both ends before opening. "<a.txt>" opens "a.txt", and a
  // word made only of these bytes beeps.
  const std::string strip = "\"(*-.<=>[_{";
  std::size_t first = word.find_first_not_of(strip);
  if (first == std::string::npos) return Beep();
  OpenDocument(word.substr(first, word.find_last_not_of(strip) - first + 1));
}

void Copy(const Field& f) {
  // A selection is copied as it stands, blanks included. With no selection, the trimmed whole text
  // is copied with a line ending.
  if (HasSelection(f))
    CopyToClipboard(f.text.substr(SelectionStart(f) - 1, SelectionStop(f) - SelectionStart(f)));
  else
    CopyToClipboard(Trimmed(f.text) + "\r\n");
}

void Paste(Field& f) {
  // The buffer is zero-filled, so the pasted string ends at its first zero byte.
  std::vector<char> buffer(f.maxLength + 1, '\0');
  PasteFromClipboard(buffer.data(), buffer.size());
  std::string pasted(buffer.data());
  // Only the first line of the clipboard is kept. With no line break, the whole text is kept.
  pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
  // A paste as the first key replaces the proposed text, just as typing does.
  if (f.firstKey) {
    TickTwice();
    f.text.assign(f.maxLength, ' ');
  }
  int from = HasSelection(f) ? SelectionStart(f) : f.cursor;
  int to = HasSelection(f) ? SelectionStop(f) : f.cursor;
  // Clamping to maxLength + 1 keeps both substr calls within the string.
  from = std::min(from, f.maxLength + 1);
  to = std::min(to, f.maxLength + 1);
  f.text = f.text.substr(0, from - 1) + pasted + f.text.substr(to - 1);
  // The pasted text replaces the selection or is inserted at the cursor. The result is then cut or
  // padded back to maxLength.
  f.text.resize(f.maxLength, ' ');
  f.cursor = from;
  f.anchor = from;
  // The pasted text becomes the selection, so a second paste replaces it. With maxLength 10,
  // cursor 4 and "xyz", anchor is 4 and end is 7. With Shift held, end equals anchor instead.
  f.end = std::min(from + static_cast<int>(pasted.size()), f.maxLength + 1);
  if (f.shift) f.end = f.anchor;
}

void SpeakCharacterRight(Field& f) {
  if (f.cursor > f.maxLength) return Beep();
  unsigned char c = static_cast<unsigned char>(At(f, f.cursor));
  bool asciiLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // With Alt held, an ASCII letter speaks a message named after its code; every other character
  // speaks its own sound.
  if (f.alt && asciiLetter) SpeakMessage("_FON" + std::to_string(c));
  else SpeakCharSound(c);
  ++f.cursor;
}

void DeleteSelectionOrCharacter(Field& f) {
  if (!f.editable) return;
  if (!HasSelection(f)) return DeleteAtCursor(f, true);
  f.cursor = SelectionStart(f);
  int count = SelectionStop(f) - SelectionStart(f);
  SpeakMessage("_DEL");
  for (int i = 0; i < count; ++i) DeleteAtCursor(f, false);
  // Leaves an empty selection at the point of deletion.
  f.anchor = f.end = f.cursor;
}

void ChangeSpeed() {
  SpeakMessage("_VELOC");
  std::uint8_t key = 0;
  // Reads keys until none waits and keeps only the last one, so typed-ahead keys count as one
  // choice.
  do key = ReadKeyEchoed();
  while (KeyWaiting());
  // Escape and Enter leave the speed as it was. Any other key restarts speech with key - 48, which
  // is 0 to 9 for a digit key.
  if (key == 27 || key == 13) return;
  EndSpeech();
  StartSpeech(key - 48, MessageDir);
}

// Setting done ends EditField's loop, which then returns result.
void Finish(Field& f, std::uint8_t result) {
  f.done = true;
  f.result = result;
}

void ExtendedKey(Field& f, std::uint8_t code) {
  switch (code) {
    case 59:
      // With Alt, code 59 ends the edit with 104 instead of reading a word.
      if (f.alt) return Finish(f, 104);
      return ReadNextWord(f);
    case 62:
      TypingEcho = !TypingEcho;
      return SpeakMessage(TypingEcho ? "_FALACI" : "_FALDLG");
    case 66: return SpeakTime();
    case 70: return OpenWordAtCursor(f);
    case 71: f.cursor = 1; return;
    case 75:
      if (f.cursor == 1) return Beep();
      --f.cursor;
      return SpeakCharSound(static_cast<std::uint8_t>(At(f, f.cursor)));
    case 77: return SpeakCharacterRight(f);
    case 79: f.cursor = EndPosition(f); return;
    case 83: return DeleteSelectionOrCharacter(f);
    case 94: return SpeakText(Trimmed(f.text));
    case 97: return ChangeSpeed();
    case 101: return SpeakDate();
    case 102:
      // With Alt, code 102 opens screen review; without it, the edit ends.
      if (f.alt) return ReviewScreen();
      return Finish(f, 102);
    case 115: return PreviousWord(f);
    case 116: return NextWord(f);
    case PasteCode: return Paste(f);
    case CopyCode: return Copy(f);
    default:
      // Codes 120 to 129 are ignored. Every other unhandled code ends the edit and is returned to
      // the caller.
      if (code >= 120 && code <= 129) return;
      return Finish(f, code);
  }
}

void HandleExtended(Field& f, std::uint8_t code) {
  // With Shift, a selection starts at the cursor as it was before the move. Its end follows the
  // cursor after the move, except once the edit has finished.
  if (f.shift && f.anchor == 0) f.anchor = f.cursor;
  if (!f.shift && code != CopyCode && code != PasteCode) ClearSelection(f);
  ExtendedKey(f, code);
  if (f.shift && !f.done) f.end = f.cursor;
}

// Typing replaces a proposed text: the first typed key blanks it.
void FirstKeyRule(Field& f, std::uint8_t key) {
  if (!f.firstKey) return;
  // When nothing nonblank lies from the cursor on, there is nothing to replace: there are no ticks
  // and the text is kept.
  if (Trimmed(f.text.substr(f.cursor - 1)).empty()) return;
  TickTwice();
  // Control keys below 32 only tick; the text stays.
  if (key >= 32 && f.editable) f.text.assign(f.maxLength, ' ');
}

void TypedKey(Field& f, std::uint8_t key) {
  // Every key but copy, paste, 222 and 223 drops the selection before it acts.
  if (key != 3 && key != 22 && key != 222 && key != 223) ClearSelection(f);
  switch (key) {
    case 3: return Copy(f);
    case 4:
      if (!f.editable) return;
      // Blanks the text from the cursor to the end.
      std::fill(f.text.begin() + (f.cursor - 1), f.text.end(), ' ');
      return SpeakMessage("_APFCPO");
    case 8:
      if (!f.editable) return;
      if (f.cursor == 1) return Beep();
      --f.cursor;
      return DeleteAtCursor(f, true);
    // These keys end the edit and are returned as the result.
    case 9: case 10: case 13: case 27: return Finish(f, key);
    case 11: return SpeakText(std::to_string(f.cursor));
    case 19:
      if (!f.editable) return;
      // Drops everything before the cursor; the rest moves to position 1 and Pad refills the tail.
      f.text = f.text.substr(f.cursor - 1);
      Pad(f);
      f.cursor = 1;
      return SpeakMessage("_APICPO");
    case 21:
      if (!f.editable) return;
      // Restores the padded text that the field had on entry.
      f.text = f.original;
      f.cursor = 1;
      for (int i = 0; i < 3; ++i) PlayBeep();
      return;
    case 22: return Paste(f);
    case 25:
      if (!f.editable) return;
      f.text.assign(f.maxLength, ' ');
      SpeakMessage("_CPOAPA");
      f.cursor = 1;
      return;
    case 28: return PlayDtmfDigits(Trimmed(f.text));
    case 127:
      if (f.editable) DeleteWord(f);
      return;
    case 222:
      WaitSpeechEnd();
      return SpeakText(Trimmed(f.text));
    case 223: return;
    default:
      FirstKeyRule(f, key);
      if (key >= 32 && f.editable) Insert(f, static_cast<char>(key));
  }
}

void TakeKey(Field& f) {
  std::uint8_t key = ReadKeyCode();
  // Any key cuts off the speech in progress. The modifiers are read after the key, for this key.
  StopSpeech();
  unsigned modifiers = platform::CurrentModifiers();
  f.shift = modifiers & platform::ModShift;
  f.alt = modifiers & platform::ModAlt;
  // A nonzero byte is a typed key. A zero byte is followed by an extended code, and a code of 16
  // to 18 is followed by a typed key in turn.
  if (key != 0) return TypedKey(f, key);
  std::uint8_t code = ReadKeyCode();
  if (IsExtensionKey(code)) return TypedKey(f, ReadKeyCode());
  HandleExtended(f, code);
}

}  // namespace

std::uint8_t EditField(std::string& text, int column, int row, int maxLength, int width,
                       bool editable) {
  Field f;
  // maxLength is held within 0..2048, and width never exceeds maxLength.
  f.maxLength = std::clamp(maxLength, 0, MaxFieldLength);
  f.width = std::clamp(width, 0, f.maxLength);
  // Nothing is written into the bottom-right cell: that would scroll the screen.
  if (row == ScreenSize.rows && column + f.width > ScreenSize.columns && f.width > 0) --f.width;
  f.column = column;
  f.row = row;
  f.editable = editable;
  // A text longer than the field is cut to maxLength.
  f.text = text.substr(0, f.maxLength);
  Pad(f);
  f.original = f.text;
  while (!f.done) {
    Draw(f);
    TakeKey(f);
    // Cleared only after the first TakeKey, so FirstKeyRule and Paste see true exactly once.
    f.firstKey = false;
  }
  MoveCursor(f.column, f.row);
  // Redraws from position 1 with no selection, then leaves the cursor at the field's start. The
  // caller gets the text without its trailing blanks.
  WriteBytes(f.text.substr(0, f.width));
  MoveCursor(f.column, f.row);
  text = Trimmed(f.text);
  return f.result;
}

void ReadLine(std::string& text) {
  text.clear();
  int column = CursorColumn(), row = CursorRow();
  // Width is 79 - column, at least 1. From column 10, cells 10 to 78 are drawn and the cursor can
  // reach column 79.
  std::uint8_t result = EditField(text, column, row, 255, std::max(1, 79 - column), true);
  // Escape erases what was shown and returns an empty text.
  if (result == 27) {
    MoveCursor(column, row);
    WriteBytes(std::string(text.size(), ' '));
    MoveCursor(column, row);
    text.clear();
  }
  WriteBytes("\r\n");
}

// key is a typed byte, with second at 32. A zero key means second holds an extended code. Code 66
// speaks the time and waits again.
void ReadChoiceKey(std::uint8_t& key, std::uint8_t& second) {
  for (;;) {
    WaitSpeechEnd();
    second = 32;
    key = ReadKeyCode();
    if (key == 0) {
      second = ReadKeyCode();
      if (IsExtensionKey(second)) {
        key = ReadKeyCode();
        second = 32;
      }
    }
    if (key == 0 && second == 66) {
      SpeakTime();
      continue;
    }
    // Printable keys, other than 222 and 223, are spoken and echoed to the screen.
    if (key >= 32 && key != 222 && key != 223) {
      SpeakCharSound(key);
      WriteBytes(reinterpret_cast<const char*>(&key), 1);
    }
    return;
  }
}
