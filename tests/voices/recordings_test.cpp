// The rendered recordings: the builder's phoneme check, the wave format, silence trimming,
// even loudness, the telephone tones, and a recording for every name the program builds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "numbers/orlenum.h"
#include "tests/support/command_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = ORALIS_DATA_DIR;
// The rate every rendered wave must declare. 55 samples at this rate are about 4.99 ms, so 4
// frames are about 20 ms and 6 are about 30 ms.
constexpr int kRate = 11025;
constexpr int kFrame = 55;  // samples: 5 ms

std::string ReadAll(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Little-endian read of `bytes` bytes starting at `at`, taking the highest byte first. For
// example, the bytes 0x11 0x2B give 0x2B11 = 11025. There is no bounds check, so callers first
// check the size.
std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Samples of a plain 44-byte-header 8-bit wave, as -1 .. 1.
std::vector<double> Samples(const fs::path& name) {
  const std::string b = ReadAll(name);
  std::vector<double> s;
  // Assumes the samples start right after a 44-byte header, which PlainHeaderEightBitMonoAt11025
  // checks. Byte 128 maps to 0, 255 to 1, and 0 to about -1.008.
  for (std::size_t i = 44; i < b.size(); ++i) s.push_back((static_cast<unsigned char>(b[i]) - 128) / 127.0);
  return s;
}

std::vector<double> FrameRms(const std::vector<double>& s) {
  std::vector<double> rms;
  // The last frame may be shorter than kFrame, and it is averaged over its own length. An empty
  // signal gives no frames.
  for (std::size_t at = 0; at < s.size(); at += kFrame) {
    const std::size_t end = std::min(s.size(), at + kFrame);
    double sum = 0;
    for (std::size_t i = at; i < end; ++i) sum += s[i] * s[i];
    rms.push_back(std::sqrt(sum / double(end - at)));
  }
  return rms;
}

std::vector<fs::path> Waves(const std::string& folder) {
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(kData + "/" + folder))
    if (e.path().extension() == ".wav") names.push_back(e.path());
  // Sorted, so failures are reported in the same order on every run.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsSpeech(const fs::path& name) {
  const std::string stem = name.stem().string();
  // The tones and the click of code 0 are left out of the silence and loudness checks.
  return !stem.starts_with("dtmf_") && stem != "_0";
}

CommandRun RunBuilder(const std::string& arguments) {
  // 2>&1 puts the builder's error stream into the output that the tests search.
  return RunCommand(std::string(RECORDINGS_BUILDER) + " " + arguments + " 2>&1");
}

std::string Sources() {
  std::string list;
  for (const char* folder : {"letras", "ortxt"})
    for (const auto& e : fs::directory_iterator(std::string(ORALIS_SOURCE_DIR) + "/voices/recordings/" + folder))
      if (e.path().extension() == ".txt") list += " '" + e.path().string() + "'";
  return list;
}

// Power of one frequency (Goertzel), over the whole signal.
double PowerAt(const std::vector<double>& s, double hz) {
  const double k = 2 * std::cos(2 * M_PI * hz / kRate);
  double a = 0, b = 0;
  for (double x : s) {
    const double c = x + k * a - b;
    b = a;
    a = c;
  }
  // a² + b² − k·a·b is the squared DFT magnitude at hz. For a tone of amplitude A this comes to
  // A²N²/4, so dividing by N² gives A²/4.
  return (a * a + b * b - k * a * b) / (double(s.size()) * s.size());
}

}  // namespace

TEST(RecordingSources, EveryEntryReadsAsThePhonemesWrittenForIt) {
  const CommandRun run = RunBuilder("check" + Sources());
  EXPECT_EQ(run.status, 0) << run.output;
  // Besides exit status 0, the builder's summary must report zero entries that read otherwise.
  EXPECT_NE(run.output.find(" 0 read otherwise"), std::string::npos) << run.output;
}

TEST(RecordingSources, TheCheckNamesEveryMisreadEntry) {
  const struct {
    const char* line;
    bool passes;
  } cases[] = {
      {"_1 casa = k'az&", true},
      {"_2 casa = k'aza", false},         // written wrong
      {"_3 [[b'e]]", true},
      {"_4 [[b'eWW]]", false},            // a mnemonic espeak-ng does not know is dropped
      {"_5 e de escola = 'E dZy ,esk'Ol&", false},  // a bare "e" is read [i]
      {"_6 dois", false},                 // no phonemes written
      {"_7 {tone 697 1209}", true},
  };
  const std::string name = testing::TempDir() + "check_" + std::to_string(getpid()) + ".txt";
  std::ofstream out(name);
  for (const auto& c : cases) out << c.line << "\n";
  out.close();
  const CommandRun run = RunBuilder("check '" + name + "'");
  // Status 1 because some entries fail.
  EXPECT_EQ(run.status, 1) << run.output;
  for (const auto& c : cases) {
    const std::string key = std::string(c.line).substr(0, 2);
    // The key is the first two characters, "_1" to "_7", so this only works for single-digit keys.
    // An entry counts as failing when the output names it as ": _N ".
    EXPECT_EQ(run.output.find(": " + key + " ") == std::string::npos, c.passes) << c.line << "\n" << run.output;
  }
  std::remove(name.c_str());
}

TEST(RenderedRecordings, PlainHeaderEightBitMonoAt11025) {
  for (const char* folder : {"letras", "ortxt"}) {
    const std::vector<fs::path> waves = Waves(folder);
    ASSERT_FALSE(waves.empty()) << folder;
    for (const fs::path& name : waves) {
      const std::string b = ReadAll(name);
      ASSERT_GT(b.size(), 44u) << name;
      // Checks the fixed layout: RIFF at 0, WAVE and "fmt " at 8, and the data chunk at 36, right
      // after a 16-byte fmt chunk.
      EXPECT_EQ(b.substr(0, 4) + b.substr(8, 8) + b.substr(36, 4), "RIFFWAVEfmt data") << name;
      EXPECT_EQ(Le(b, 4, 4), b.size() - 8) << name;
      EXPECT_EQ(Le(b, 16, 4), 16u) << name;
      EXPECT_EQ(Le(b, 20, 2), 1u) << name;      // PCM
      EXPECT_EQ(Le(b, 22, 2), 1u) << name;      // mono
      EXPECT_EQ(Le(b, 24, 4), 11025u) << name;  // samples per second
      EXPECT_EQ(Le(b, 28, 4), 11025u) << name;  // bytes per second
      EXPECT_EQ(Le(b, 32, 2), 1u) << name;
      EXPECT_EQ(Le(b, 34, 2), 8u) << name;
      // The data size must reach the end of the file, so no chunk follows the samples.
      EXPECT_EQ(Le(b, 40, 4), b.size() - 44) << name;
    }
  }
}

// A number is joined in a buffer of 30,000 samples, the synthesizer's letter sounds in one of
// 64,000: whatever lies in letras/ must fit the smaller.
TEST(RenderedRecordings, EveryLetterSoundFitsTheJoinBuffer) {
  // For 8-bit mono, bytes after the 44-byte header equal samples.
  for (const fs::path& name : Waves("letras")) EXPECT_LE(fs::file_size(name) - 44, 30000u) << name;
}

TEST(RenderedRecordings, SpeechStartsAndEndsWithoutSilenceAndIsEvenlyLoud) {
  std::vector<std::pair<double, std::string>> loudness;
  for (const char* folder : {"letras", "ortxt"})
    for (const fs::path& name : Waves(folder)) {
      if (!IsSpeech(name)) continue;
      const std::vector<double> rms = FrameRms(Samples(name));
      const double loudest = *std::max_element(rms.begin(), rms.end());
      // 1% of the loudest frame RMS is −40 dB. An index of at most 4 allows four quiet frames,
      // about 20 ms.
      const auto first = std::find_if(rms.begin(), rms.end(), [&](double r) { return r > loudest * 0.01; });
      const auto last = std::find_if(rms.rbegin(), rms.rend(), [&](double r) { return r > loudest * 0.01; });
      EXPECT_LE(first - rms.begin(), 4) << name << ": more than 20 ms of silence before";
      EXPECT_LE(last - rms.rbegin(), 6) << name << ": more than 30 ms of silence after";
      double sum = 0;
      int count = 0;
      for (double r : rms)
        if (r >= loudest * 0.056) {
          sum += r * r;
          ++count;
        }
      loudness.push_back({20 * std::log10(std::sqrt(sum / count)), name.filename().string()});
    }
  std::sort(loudness.begin(), loudness.end());
  ASSERT_GT(loudness.size(), 300u);
  // After sorting, front is the quietest recording and back the loudest. Both must lie within 1.5
  // dB of the median.
  const double median = loudness[loudness.size() / 2].first;
  EXPECT_GT(loudness.front().first, median - 1.5) << loudness.front().second;
  EXPECT_LT(loudness.back().first, median + 1.5) << loudness.back().second;
  EXPECT_GT(median, -20.0);  // loud enough to be heard over 8-bit noise
}

TEST(RenderedRecordings, TelephoneTonesHoldTheirTwoFrequenciesOnly) {
  const std::map<std::string, std::pair<double, double>> keys = {
      {"1", {697, 1209}}, {"2", {697, 1336}}, {"3", {697, 1477}}, {"4", {770, 1209}},
      {"5", {770, 1336}}, {"6", {770, 1477}}, {"7", {852, 1209}}, {"8", {852, 1336}},
      {"9", {852, 1477}}, {"X", {941, 1209}}, {"0", {941, 1336}}, {"#", {941, 1477}}};
  const double all[] = {697, 770, 852, 941, 1209, 1336, 1477};
  for (const auto& [key, pair] : keys) {
    const std::vector<double> s = Samples(kData + "/letras/dtmf_" + key + ".wav");
    // 1000 samples at 11025 Hz are about 90.7 ms.
    ASSERT_GT(s.size(), 1000u) << key;  // long enough for a receiver: more than 90 ms
    double total = 0;
    // total is the mean square of the whole tone. For two tones of amplitude A it is A², so
    // 2·(A²/4)/A² = 0.5 per tone, just over the 0.45 bound.
    for (double x : s) total += x * x / double(s.size());
    for (double hz : all) {
      const double share = 2 * PowerAt(s, hz) / total;
      if (hz == pair.first || hz == pair.second) EXPECT_GT(share, 0.45) << key << " " << hz;
      else EXPECT_LT(share, 0.01) << key << " " << hz;
    }
  }
}

TEST(RenderedRecordings, EveryCharacterCodeHasItsSound) {
  for (int code = 0; code <= 255; ++code)
    EXPECT_TRUE(fs::exists(kData + "/letras/_" + std::to_string(code) + ".wav")) << code;
  const std::vector<double> click = Samples(kData + "/letras/_0.wav");
  // 11025 / 50 = 220 samples, which is 20 ms.
  EXPECT_LT(click.size(), 11025u / 50) << "code 0 is a click of under 20 ms";
}

TEST(RenderedRecordings, EveryNumberFragmentExists) {
  std::set<std::string> keys;
  // The list covers extremes, every value up to 2000, and multiples of 7 plus 1 up to 994, scaled
  // by 1000 and 1,000,000. Each value is taken in both genders, and the set drops repeated keys.
  std::vector<std::int32_t> values = {2147483647, 1000000000, 2000000000, 1000000, 2000000, 1000001};
  for (std::int32_t v = 0; v <= 2000; ++v) values.push_back(v);
  // scale takes 1000 and then 1,000,000. The next step, 1,000,000,000, still fits an int32 and
  // ends the loop.
  for (std::int32_t scale = 1000; scale <= 1000000; scale *= 1000)
    for (std::int32_t v = 1; v < 1000; v += 7) values.push_back(v * scale);
  for (std::int32_t v : values)
    for (bool feminine : {false, true})
      for (const std::string& key : NumberFragmentKeys(NumberToWords(v), feminine)) keys.insert(key);
  // Guards that the value list reached the million, billion and feminine forms, so the existence
  // checks below cover them.
  EXPECT_TRUE(keys.count("_milhoes") && keys.count("_bilhao") && keys.count("_duas"));
  for (const std::string& key : keys) EXPECT_TRUE(fs::exists(kData + "/letras/" + key + ".wav")) << key;
}

TEST(RenderedRecordings, EveryLetterHasItsPhoneticWord) {
  for (int c = 0; c < 26; ++c)
    for (int base : {'A', 'a'})
      EXPECT_TRUE(fs::exists(kData + "/letras/_FON" + std::to_string(base + c) + ".wav")) << char(base + c);
}
