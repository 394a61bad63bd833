// The internal synthesizer's unit database: has espeak-ng say one carrier word per unit, cuts the
// unit out at the phoneme events, resamples 22,050 -> 11,025 Hz and writes 8-bit unsigned mono
// samples with their index.
//
//   build_internal OUTPUT_DIR [NAME]
//
// writes OUTPUT_DIR/NAME.IND (15-byte entries: name length, 8 name bytes, length in samples,
// offset; little-endian, sorted by name) and OUTPUT_DIR/NAME.DIF (the samples); NAME is ORALIS.
// The units are those the letter rules of voices/internal/regras.rgr can ask for; voices/README.md
// lists them.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/mbrola/resample.h"
#include "voices/espeak_render.h"

namespace {

using voices::kEspeakRate;
constexpr int kRate = 11025;        // Hz, the synthesizer's samples
constexpr int kSpeakingRate = 240;  // espeak-ng words per minute: stressed syllables of about 180 ms
constexpr int kEspeakPitch = 50;
constexpr int kFade = 33;           // samples (3 ms) faded in and out at each end of a unit
constexpr double kPeak = 100;       // the loudest sample of the database, around the level 128
constexpr std::size_t kNameCapacity = 8;

// One of our phone symbols and the espeak-ng phoneme mnemonics that say it.
struct Phone {
  const char* symbol;
  const char* espeak;
};

// Consonants that begin a unit (a syllable onset, or a consonant said alone).
constexpr Phone kOnsets[] = {
    {"p", "p"},   {"b", "b"},    {"t", "t"},   {"d", "d"},    {"k", "k"},   {"g", "g"},
    {"f", "f"},   {"v", "v"},    {"s", "s"},   {"z", "z"},    {"x", "S"},   {"j", "Z"},
    {"m", "m"},   {"n", "n"},    {"nh", "n^"}, {"l", "l"},    {"lh", "lj"}, {"r", "*"},
    {"rr", "x"},  {"tch", "tS"}, {"dj", "dZ"}, {"kw", "kw"},  {"gw", "gw"},
};
constexpr Phone kVowels[] = {
    {"a", "a"}, {"e", "e"}, {"i", "i"}, {"o", "o"}, {"u", "u"}, {"eh", "E"}, {"oh", "O"},
};
// Nasal vowels: espeak-ng says them as a nasalised vowel and the nasal coda N.
constexpr Phone kNasalVowels[] = {
    {"a", "&~N"}, {"e", "eIN"}, {"i", "iN"}, {"o", "oN"}, {"u", "u~N"},
};
// A vowel and the glide after it; the synthesizer plays these after 60 % of the unit before.
constexpr Phone kDiphthongs[] = {
    {"aw", "aU"}, {"ay", "aI"}, {"ew", "eU"}, {"ey", "eI"}, {"iw", "iU"},
    {"iy", "i"},  {"ow", "ow"}, {"oy", "oI"}, {"uy", "uI"}, {"uw", "u"},
};
constexpr Phone kNasalDiphthongs[] = {
    {"aw", "&U~"}, {"ay", "&~j"}, {"ey", "eIN"}, {"oy", "o~j"}, {"uy", "u~j"},
};
// Consonants said alone (codas, and the first consonant of a cluster): after a stressed vowel,
// before "ta" (or "ka" after the alveolars). The coda r keeps espeak-ng's short vowel after it.
const std::map<std::string, std::string> kAloneMnemonic = {{"r", "*@-"}};

// A carrier word: prefix + unit + follower, in espeak-ng's phoneme input; the unit is what
// lies between the last event of the prefix's events and the first of the follower's.
struct Carrier {
  std::vector<std::string> names;  // the unit's names in the index, "$" + symbols
  std::string prefix;
  int prefixEvents = 0;
  std::string unit;
  std::string follower = "ta";
};

// The unit's samples at 11,025 Hz (full scale 1.0), or an empty vector when the rendering does
// not have the events the carrier expects.
std::vector<float> CutUnit(const Carrier& c) {
  const voices::EspeakRendering r = voices::RenderWithEspeak(
      "[[" + c.prefix + c.unit + c.follower + "]]", espeakCHARS_AUTO | espeakPHONEMES);
  std::vector<voices::PhonemeEvent> events;  // the phonemes proper, without pauses
  for (const voices::PhonemeEvent& e : r.events)
    if (!e.name.empty() && e.name[0] != '_' && e.name[0] != ';') events.push_back(e);
  const int followerEvents = 2;
  const int total = static_cast<int>(events.size());
  if (total < c.prefixEvents + followerEvents + 1) return {};
  const voices::PhonemeEvent& end = events[static_cast<std::size_t>(total - followerEvents)];
  if (end.name != std::string(1, c.follower[0])) return {};
  std::vector<float> in(r.pcm.size());
  std::transform(r.pcm.begin(), r.pcm.end(), in.begin(), [](short s) { return s / 32768.0f; });
  const std::vector<float> out = ResampleAll(in, kEspeakRate, kRate);
  const auto at = [&](int sample) {
    return std::clamp<long>(std::lround(sample * double(kRate) / kEspeakRate), 0,
                            static_cast<long>(out.size()));
  };
  const long from = at(events[static_cast<std::size_t>(c.prefixEvents)].sample);
  const long to = at(end.sample);
  if (to - from < 2 * kFade) return {};
  return std::vector<float>(out.begin() + from, out.begin() + to);
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Every unit the rules can ask for, with the names that share its recording: a nasal vowel is
// written with the tilde ("TIL") and, before a nasal glide, with the circumflex ("CIRC").
std::vector<Carrier> Inventory() {
  std::vector<Carrier> all;
  const auto nasalNames = [](const std::string& base) {
    return std::vector<std::string>{"$" + base + "TIL", "$" + base + "CIRC"};
  };
  for (const Phone& v : kVowels)
    all.push_back({{"$" + std::string(v.symbol)}, "", 0, "'" + std::string(v.espeak)});
  for (const Phone& v : kNasalVowels)
    all.push_back({nasalNames(v.symbol), "", 0, "'" + std::string(v.espeak)});
  for (const Phone& c : kOnsets) {
    for (const Phone& v : kVowels)
      all.push_back({{"$" + std::string(c.symbol) + v.symbol}, "ta", 2,
                     "'" + std::string(c.espeak) + v.espeak});
    for (const Phone& v : kNasalVowels)
      all.push_back({nasalNames(std::string(c.symbol) + v.symbol), "ta", 2,
                     "'" + std::string(c.espeak) + v.espeak});
    const auto alone = kAloneMnemonic.find(c.symbol);
    const std::string symbol = c.symbol;
    const bool alveolar = symbol == "t" || symbol == "d" || symbol == "tch" || symbol == "dj";
    all.push_back({{"$" + symbol}, "t'a", 2,
                   alone == kAloneMnemonic.end() ? c.espeak : alone->second,
                   alveolar ? "ka" : "ta"});
  }
  for (const Phone& d : kDiphthongs)
    all.push_back({{"$" + std::string(d.symbol)}, "t", 1, "'" + std::string(d.espeak)});
  for (const Phone& d : kNasalDiphthongs)
    all.push_back({{"$" + std::string(d.symbol) + "TIL"}, "t", 1, "'" + std::string(d.espeak)});
  // The glides alone are short i and u; the nasal murmur is espeak-ng's nasal coda.
  all.push_back({{"$y"}, "t", 1, "'i", "ta"});
  all.push_back({{"$w"}, "t", 1, "'u", "ta"});
  // Nasal glides, without the murmur: a nasal vowel and glide that has no recording of its own
  // (the o~ w of "õl") is played as the vowel, the nasal glide and $nn. "$wTIL" falls back here.
  all.push_back({{"$yCIRC"}, "t", 1, "'i~", "ta"});
  all.push_back({{"$wCIRC"}, "t", 1, "'u~", "ta"});
  all.push_back({{"$nn"}, "t'&~", 2, "N"});
  return all;
}

struct Unit {
  std::string name;  // upper case
  std::uint32_t offset = 0;
  std::uint16_t length = 0;
};

void Little(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: build_internal OUTPUT_DIR [NAME]\n";
    return 2;
  }
  const std::filesystem::path outDir = argv[1];
  const std::string base = argc > 2 ? argv[2] : "ORALIS";
  if (!voices::StartEspeak("build_internal")) return 1;
  espeak_SetParameter(espeakRANGE, 0, 0);  // a flat pitch, so that joined units match
  espeak_SetParameter(espeakRATE, kSpeakingRate, 0);
  espeak_SetParameter(espeakPITCH, kEspeakPitch, 0);

  std::vector<std::vector<float>> recordings;
  std::vector<Carrier> carriers = Inventory();
  float loudest = 0;
  for (const Carrier& c : carriers) {
    std::vector<float> samples = CutUnit(c);
    if (samples.empty()) {
      std::cerr << "build_internal: espeak-ng did not say " << c.names[0] << " as expected in ["
                << c.prefix << c.unit << c.follower << "]\n";
      return 1;
    }
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    recordings.push_back(std::move(samples));
  }

  std::string data;
  std::vector<Unit> units;
  const double gain = kPeak / std::max(loudest, 1e-6f);
  for (std::size_t i = 0; i < carriers.size(); ++i) {
    const std::vector<float>& r = recordings[i];
    const std::size_t n = std::min<std::size_t>(r.size(), 65535);
    const auto offset = static_cast<std::uint32_t>(data.size());
    for (std::size_t k = 0; k < n; ++k) {
      const double fade = std::min({1.0, double(k) / kFade, double(n - 1 - k) / kFade});
      const long v = std::lround(r[k] * gain * fade) + 128;
      data += static_cast<char>(std::clamp<long>(v, 0, 255));
    }
    // Names longer than the index holds cannot be looked up; the synthesizer builds them from
    // shorter units.
    for (const std::string& name : carriers[i].names)
      if (name.size() <= kNameCapacity)
        units.push_back({Upper(name), offset, static_cast<std::uint16_t>(n)});
  }
  std::sort(units.begin(), units.end(),
            [](const Unit& a, const Unit& b) { return a.name < b.name; });
  std::string index;
  for (const Unit& u : units) {
    index += static_cast<char>(u.name.size());
    index += u.name;
    index.append(kNameCapacity - u.name.size(), ' ');
    Little(index, u.length, 2);
    Little(index, u.offset, 4);
  }

  std::error_code error;
  std::filesystem::create_directories(outDir, error);
  const auto write = [&](const std::string& file, const std::string& bytes) {
    std::ofstream out(outDir / file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out) return true;
    std::cerr << "build_internal: cannot write " << (outDir / file).string() << "\n";
    return false;
  };
  if (!write(base + ".DIF", data) || !write(base + ".IND", index)) return 1;
  std::cout << "build_internal: " << base << ": " << units.size() << " unit names, "
            << carriers.size() << " recordings, " << data.size() << " samples ("
            << data.size() / kRate << " s)\n";
  return 0;
}
