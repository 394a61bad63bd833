/*
 * Loads the prosody configuration and the diphone list, and turns text into MBROLA phoneme lines
 * with durations and pitch points. LoadProsody fills file-level tables (durations, keys, patterns,
 * hertz, tabHertz) from three sections, and LoadDiphones fills the sorted diphone list that
 * HasDiphone searches. Tokenise gives each word a two-character class in entries "[CC]token".
 * AssignPatterns picks a three-digit intonation value for each entry from the classes around it.
 * ComputeProsody walks a phoneme list whose header items carry those values, and it emits one line
 * per phoneme plus a bridge wherever a diphone is missing.
 */
#include "tts/uttsProsodia.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>

#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "tts/uttsPreproc.h"

namespace tts {

namespace {

struct PhonemeDuration {
  std::string name;  // at most 2 characters
  int ms;
};

struct TChave {
  std::string word;   // upper-cased
  std::string klass;  // two characters, upper-cased
};

struct TProsodia {
  std::array<std::string, 3> patterns;  // previous, current, next; "" matches any class
  std::string value;                     // three digits, the first may be "?"
};

constexpr std::size_t NameCapacity = 2;
constexpr std::size_t PatternLength = 3;
// 100 ms is used for a phoneme not listed in [DURAÇÃO] and for a pause whose length fails to
// parse.
constexpr int Absent = 100;  // ms, for phonemes and pauses without a duration
// A stressed phoneme of 100 ms becomes 145 ms before the speed factor is applied.
constexpr int StressLengthening = 145;  // per cent

// Searched linearly in file order, so for a duplicated name the first entry wins; at most
// DurationCapacity entries are kept.
std::vector<PhonemeDuration> durations;
// Sorted after reading so that LookupKey can search it with lower_bound.
std::vector<TChave> keys;  // sorted by word
// Kept in file order, because AssignPatterns takes the first record that matches.
std::vector<TProsodia> patterns;
int hertz = DefaultHertz;
// A zero entry means that digit adds no pitch point.
std::array<int, 10> tabHertz{};  // per cent of hertz, by intonation digit
std::vector<std::string> diphones;  // "A-B", upper-cased, sorted

// The byte is taken as unsigned, so bytes above 127 count as text, not as blanks.
bool IsBlankOrControl(unsigned char c) { return c <= ' '; }

std::string Trim(const std::string& s) {
  std::size_t first = 0, last = s.size();
  while (first < last && IsBlankOrControl(s[first])) ++first;
  while (last > first && IsBlankOrControl(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// Only a to z are changed; accented letters are left as they are.
std::string AsciiUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A whole trimmed text that is a decimal integer.
bool ParseInt(const std::string& text, int& value) {
  const std::string t = Trim(text);
  const char* end = t.data() + t.size();
  // from_chars refuses a leading "+" and reports overflow as an error, so "99999999999" fails
  // rather than wrapping.
  const auto [ptr, ec] = std::from_chars(t.data(), end, value);
  // "12x" fails because ptr stops before the end; an empty text fails as well.
  return ec == std::errc() && ptr == end && !t.empty();
}

// Returns false so that callers can write "return Fail(...)". The UTF-8 literals are converted to
// the ANSI code page to match the file's bytes.
bool Fail(const char* utf8Message, const std::string& line = "") {
  platform::ShowMessageBox(platform::Utf8ToAnsi(utf8Message) + line,
                           platform::Utf8ToAnsi("Prosódia"));
  return false;
}

std::vector<std::string> ReadLines(std::ifstream& in) {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so getline leaves the CR of a CRLF line in place and it
    // is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of a section that matter, or false when no line names the section.
bool Section(const std::vector<std::string>& lines, const char* utf8Name,
             std::vector<std::string>& body) {
  // The header is matched after trimming, and the first matching line is used.
  const std::string name = platform::Utf8ToAnsi(utf8Name);
  auto it = std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return Trim(l) == name; });
  if (it == lines.end()) return false;
  body.clear();
  // The section runs until a line whose first character is "["; an indented "[" does not end it.
  // Lines starting with "*" or ";" are comments.
  for (++it; it != lines.end() && (it->empty() || (*it)[0] != '['); ++it)
    if (!it->empty() && (*it)[0] != '*' && (*it)[0] != ';') body.push_back(*it);
  return true;
}

bool ReadDurations(const std::vector<std::string>& body) {
  for (const std::string& line : body) {
    const std::size_t eq = line.find('=');
    // A line without "=" stops the whole load; a bad number below only reports the line and keeps
    // the entry at 100 ms.
    if (eq == std::string::npos) return Fail("Configuração da prosódia: fonema errado: ", line);
    int ms = Absent;
    if (!ParseInt(line.substr(eq + 1), ms)) {
      Fail("Configuração da prosódia: fonema errado: ", line);
      ms = Absent;
    }
    if (durations.size() < DurationCapacity)
      durations.push_back({Trim(line.substr(0, eq)).substr(0, NameCapacity), ms});
  }
  return true;
}

bool ReadKeys(const std::vector<std::string>& body) {
  for (const std::string& line : body) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return Fail("Configuração da prosódia: chave errada: ", line);
    // "x = sub" gives the class "SU", while "x = s" is refused just below.
    const std::string klass = platform::AnsiUpperCase(Trim(line.substr(eq + 1))).substr(0, 2);
    // Token entries keep the class in two fixed characters: a shorter one cannot be used.
    if (klass.size() != 2) {
      Fail("Configuração da prosódia: chave errada: ", line);
      continue;
    }
    if (keys.size() < KeyCapacity)
      keys.push_back({platform::AnsiUpperCase(Trim(line.substr(0, eq))), klass});
  }
  std::sort(keys.begin(), keys.end(),
            [](const TChave& a, const TChave& b) { return a.word < b.word; });
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsValue(const std::string& v) {
  return v.size() == 3 && (IsDigit(v[0]) || v[0] == '?') && IsDigit(v[1]) && IsDigit(v[2]);
}

void ReadTabHertz(const std::string& line, const std::string& list) {
  std::array<int, 10> table{};
  std::size_t pos = 0;
  for (int digit = 0; digit < 10; ++digit) {
    // When find returns npos, min turns it into the end of the list.
    const std::size_t comma = std::min(list.find(',', pos), list.size());
    const bool lastOne = digit == 9;
    // The tenth value must be the only one with no comma after it, so 9 values fail at the ninth
    // and 11 fail at the tenth. Negative values are refused.
    if ((comma == list.size()) != lastOne || !ParseInt(list.substr(pos, comma - pos), table[digit]) ||
        table[digit] < 0) {
      Fail("Configuração da prosódia: número errado: ", line);
      return;
    }
    pos = comma + 1;
  }
  // The table is replaced only after all ten values have parsed, so a bad line leaves the old
  // table whole.
  tabHertz = table;
}

bool ReadPatterns(const std::vector<std::string>& body) {
  for (const std::string& original : body) {
    // The whole line is upper-cased, so the HERTZ= and TABHERTZ= prefixes match in any case.
    const std::string line = platform::AnsiUpperCase(original);
    if (line.rfind("HERTZ=", 0) == 0) {
      int value = 0;
      if (ParseInt(line.substr(6), value) && value > 0) hertz = value;
      else Fail("Configuração da prosódia: número errado: ", line);
      continue;
    }
    if (line.rfind("TABHERTZ=", 0) == 0) {
      ReadTabHertz(line, line.substr(9));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return Fail("Configuração da prosódia: chave errada: ", line);
    TProsodia record;
    record.value = Trim(line.substr(eq + 1));
    // Only digits index the pitch table: any other value is refused here.
    if (!IsValue(record.value)) {
      Fail("Configuração da prosódia: entonação errada: ", line);
      continue;
    }
    const std::string classes = Trim(line.substr(0, eq));
    std::size_t pos = 0;
    for (std::string& pattern : record.patterns) {
      // Up to three "|"-separated classes are read, each cut to 3 characters; "SU|VB" sets
      // previous "SU" and current "VB", then pos 6 exceeds 5 and next stays empty, matching any
      // class.
      if (pos > classes.size()) break;
      const std::size_t bar = std::min(classes.find('|', pos), classes.size());
      pattern = classes.substr(pos, std::min(bar - pos, PatternLength));
      pos = bar + 1;
    }
    if (patterns.size() < PatternCapacity) patterns.push_back(record);
  }
  return true;
}

int DurationOf(const std::string& name) {
  for (const PhonemeDuration& d : durations)
    if (d.name == name) return d.ms;
  return Absent;
}

// d × percent div 100 taken in 64 bits: a duration from the file may come near the int limit.
int Shortened(int ms, int percent) {
  // 200 ms at 80 per cent gives 160 ms.
  return static_cast<int>(static_cast<std::int64_t>(ms) * percent / 100);
}

// trunc(product) div 100, kept within what an int holds.
int Percent(double product) {
  const double limit = std::numeric_limits<int>::max();
  // Zero, negative and NaN products all give 0; larger ones are clamped to INT_MAX before the
  // division.
  if (!(product > 0)) return 0;  // also NaN
  return static_cast<int>(std::min(product, limit)) / 100;
}

std::string DiphoneName(const std::string& first, const std::string& second) {
  // ("a", "r2") gives "A-R2", so diphone lookups ignore ASCII case.
  return AsciiUpper(first + "-" + second);
}

bool IsNameChar(char c) {
  // "2" is the only digit allowed in a name, as in "r2".
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c == '_' || c == '2';
}

// State of one walk over a phoneme list.
struct Walk {
  double pitchFactor = 1.0, durationFactor = 1.0;
  std::string value = "555";
  int stress = 0;  // 0 new word, 1 first point made, 2 at the stressed phoneme, 3 its point made
  int lengthFactor = 100;  // per cent
  std::size_t tokenLength = 0;  // characters
  std::string previous = "_", current;
  std::vector<std::string> lines;
};

// " POSITION PITCH" for the intonation digit, or "" when the table has no pitch for it.
std::string PitchPoint(const Walk& w, char digit, int position) {
  if (!IsDigit(digit) || tabHertz[digit - '0'] == 0) return "";
  // Digit "7" with tabHertz[7] = 110, hertz 120 and pitchFactor 1.0 gives 13200 / 100 = 132 Hz.
  const int pitch = Percent(tabHertz[digit - '0'] * w.pitchFactor * hertz);
  return " " + std::to_string(position) + " " + std::to_string(pitch);
}

// The MBROLA line of one phoneme item; "" when it holds only markers.
std::string PhonemeLine(Walk& w, std::string item, bool wordEnd) {
  // Converted once to the ANSI code page, which is the encoding the items use.
  static const std::string dieresis = platform::Utf8ToAnsi("¨");
  auto dropMarker = [&item](const std::string& marker) {
    if (item.compare(0, marker.size(), marker) != 0) return false;
    item.erase(0, marker.size());
    return true;
  };
  // A leading ">" marks the stressed phoneme: it is lengthened to 145 per cent and gets the middle
  // pitch point. A "¨" without ">" only cancels the lengthening.
  if (dropMarker(">")) {
    w.lengthFactor = StressLengthening;
    w.stress = 2;
    dropMarker(dieresis);
  } else if (dropMarker(dieresis)) {
    w.lengthFactor = 100;
  }
  if (item.empty()) return "";

  int ms;
  if (item[0] == '_') {
    // "_" alone means 100 ms and "_ 250" means 250 ms; any other "_name" takes the duration listed
    // under that full name. All of them are sent as "_".
    if (item == "_") item = "_ 100";
    if (item.size() > 1 && item[1] == ' ') {
      if (!ParseInt(item.substr(2), ms)) ms = Absent;
    } else {
      ms = DurationOf(item);
    }
    item = "_";
  } else {
    ms = DurationOf(item);
    // Long words are spoken faster before their stressed syllable.
    if (w.stress < 2 && w.tokenLength >= 13) ms = Shortened(ms, 80);
    else if (w.stress < 2 && w.tokenLength >= 9) ms = Shortened(ms, 90);
  }
  w.current = item;
  // For a stressed 100 ms phoneme with durationFactor 0.8: 100 × 145 × 0.8 = 11600, which divided
  // by 100 gives 116 ms.
  std::string line = item + " " + std::to_string(Percent(double(ms) * w.lengthFactor * w.durationFactor));
  // A word gets its first digit at 50 per cent on its first phoneme and its second at 80 per cent
  // on the stressed one. The third goes at 50 per cent on its last phoneme, but only when that
  // phoneme comes after the stress.
  if (w.stress == 0) {
    line += PitchPoint(w, w.value[0], 50);
    w.stress = 1;
  } else if (w.stress == 2) {
    line += PitchPoint(w, w.value[1], 80);
    w.stress = 3;
  } else if (w.stress == 3 && wordEnd) {
    line += PitchPoint(w, w.value[2], 50);
  }
  return line;
}

// A short glide or pause where the voice has no diphone from the previous phoneme.
void Bridge(Walk& w, const std::string& item) {
  // An empty current, left by a word break, means there is no pair to check.
  if (w.current.empty()) return;
  if (!HasDiphone(w.previous, w.current)) {
    // The bridge is pushed before the line passed in, so it sits between the two phonemes.
    if (w.previous == "r2" && HasDiphone("r2", "_")) w.lines.push_back("_ 50");
    else if (HasDiphone(w.previous, "y")) w.lines.push_back("y 50");
    else w.lines.push_back("_ 50");
  }
  // Only a non-empty line moves previous on.
  if (!item.empty()) w.previous = w.current;
}

}  // namespace

bool LoadProsody(const std::string& path) {
  // All tables except tabHertz are cleared first, so a failed load leaves them empty or partly
  // filled. Each section is searched from the top of the file, so the order of sections does not
  // matter.
  durations.clear();
  keys.clear();
  patterns.clear();
  hertz = DefaultHertz;
  std::ifstream in(platform::HostPath(path), std::ios::binary);
  if (!in) return Fail("Configuração da prosódia não foi achada");
  const std::vector<std::string> lines = ReadLines(in);
  std::vector<std::string> body;
  if (!Section(lines, "[DURAÇÃO]", body)) return Fail("Duração dos difones errada ou ausente");
  if (!ReadDurations(body)) return false;
  if (!Section(lines, "[CHAVES]", body)) return Fail("Prosódia: palavras chaves ausentes");
  if (!ReadKeys(body)) return false;
  if (!Section(lines, "[PROSÓDIA]", body)) return Fail("Prosódia: especificações ausentes");
  return ReadPatterns(body);
}

bool LoadDiphones(const std::string& path) {
  diphones.clear();
  std::ifstream in(platform::HostPath(path), std::ios::binary);
  // This fails silently, unlike LoadProsody, which shows a message.
  if (!in) return false;
  for (std::string line : ReadLines(in)) {
    line = Trim(line);
    if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == ';') continue;
    std::size_t pos = 0;
    while (pos < line.size() && IsNameChar(line[pos])) ++pos;
    const std::string first = line.substr(0, pos);
    // Exactly one character is skipped after the first name, then any further non-name characters;
    // "a r2 ..." gives "A-R2".
    ++pos;  // the separator
    while (pos < line.size() && !IsNameChar(line[pos])) ++pos;
    std::size_t end = pos;
    while (end < line.size() && IsNameChar(line[end])) ++end;
    // A line with no second name gives an entry such as "A-".
    diphones.push_back(DiphoneName(first, pos < line.size() ? line.substr(pos, end - pos) : ""));
  }
  // Sorted for the binary search in HasDiphone. When the list is empty, every lookup gives false.
  std::sort(diphones.begin(), diphones.end());
  return !in.bad();
}

void FreeDiphones() { diphones.clear(); }

bool HasDiphone(const std::string& first, const std::string& second) {
  return std::binary_search(diphones.begin(), diphones.end(), DiphoneName(first, second));
}

std::string LookupKey(const std::string& word) {
  const std::string w = platform::AnsiUpperCase(word);
  // This relies on keys being sorted with the same "<" order that ReadKeys uses.
  const auto it = std::lower_bound(keys.begin(), keys.end(), w,
                                   [](const TChave& k, const std::string& s) { return k.word < s; });
  return it != keys.end() && it->word == w ? it->klass : "";
}

TokenEntries Tokenise(const std::string& text) {
  // The leading "[--]" marks the start of a sentence.
  TokenEntries entries = {"[--]"};
  std::size_t pos = 0;
  while (true) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos == text.size()) break;
    std::string key, token;
    // A run of two or more dots becomes a single "[.-]." entry; a lone dot falls to the next
    // branch as "[..].".
    if (text[pos] == '.' && pos + 1 < text.size() && text[pos + 1] == '.') {
      key = ".-";
      token = ".";
      while (pos < text.size() && text[pos] == '.') ++pos;
    } else if (!IsTextLetter(text[pos])) {
      token = text.substr(pos++, 1);
      // A single non-letter c gives "[cc]c"; for example "," gives "[,,],".
      key = token + token;
    } else {
      const std::size_t start = pos;
      while (pos < text.size() && IsTextLetter(text[pos])) ++pos;
      token = text.substr(start, pos - start);
      key = LookupKey(token);
      if (key.empty()) key = "XX";
    }
    entries.push_back("[" + key + "]" + token);
    // After "!", "." or "?", another "[--]" opens the next sentence. "Oi." gives "[--]", "[XX]Oi",
    // "[..].", "[--]" when "OI" is not a key.
    if (token[0] == '!' || token[0] == '.' || token[0] == '?') entries.push_back("[--]");
  }
  return entries;
}

TokenEntries AssignPatterns(const TokenEntries& entries) {
  // Characters 2 and 3 of an entry; none for a missing or empty one.
  auto classOf = [&entries](std::size_t i) {
    // "[XX]Oi" gives "XX"; an entry with no neighbour on one side has "", which only an empty
    // pattern matches.
    return i < entries.size() && !entries[i].empty() ? entries[i].substr(1, 2) : std::string();
  };
  TokenEntries out;
  char previousLast = '5';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::array<std::string, 3> around = {i > 0 ? classOf(i - 1) : "", classOf(i),
                                               classOf(i + 1)};
    std::string value = "555";
    for (const TProsodia& p : patterns) {
      bool match = true;
      for (int k = 0; k < 3; ++k) match = match && (p.patterns[k].empty() || p.patterns[k] == around[k]);
      if (match) {
        value = p.value;
        break;
      }
    }
    // With the previous value "531", a "?72" becomes "172"; the first entry takes "5".
    if (value[0] == '?') value[0] = previousLast;
    previousLast = value[2];
    // Entries of 4 characters or fewer, such as "[--]", give an empty token after "|".
    out.push_back(value + "|" + (entries[i].size() > 4 ? entries[i].substr(4) : ""));
  }
  return out;
}

std::vector<std::string> ComputeProsody(const PhonemeList& list, double pitchFactor,
                                        double durationFactor) {
  Walk w;
  w.pitchFactor = pitchFactor;
  w.durationFactor = durationFactor;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& item = list[i];
    // A phoneme ends a word when it is the last item or when the next item is empty.
    const bool wordEnd = i + 1 == list.size() || list[i + 1].empty();
    std::string line;
    // An empty item also yields an empty output line, and clearing current means no bridge is
    // added for it.
    if (item.empty()) {
      w.lengthFactor = 100;
      w.current.clear();
    } else if (IsHeader(item)) {
      w.value = item.substr(1, 3);
      line = ";" + item.substr(5);
      // tokenLength is the length of the token text after the 5 header characters, and it feeds
      // the shortening of long words.
      w.tokenLength = item.size() - 5;
      w.stress = 0;
    } else {
      line = PhonemeLine(w, item, wordEnd);
      // An item holding only markers adds no line and no bridge.
      if (line.empty()) continue;  // markers only: nothing to say
    }
    Bridge(w, line);
    w.lines.push_back(line);
  }
  return w.lines;
}

}  // namespace tts
