// The recordings builder: has espeak-ng say the program's messages, character names and word
// fragments from plain source files, and writes each as an 8-bit mono wave at 11,025 samples
// per second; also makes the telephone tones and writes ORALIS.INI from its template.
//
//   build_recordings render OUTPUT_DIR SOURCE...   one KEY.wav per entry of the sources
//   build_recordings check SOURCE...               espeak-ng's reading of every entry against
//                                                  the phonemes written after "="
//   build_recordings ini TEMPLATE OUTPUT DATA_DIR  the template with @DATA@ replaced
//
// A source line is `KEY TEXT = PHONEMES`: TEXT is Portuguese in UTF-8, or [[phonemes]] in
// espeak-ng's mnemonics (then "= PHONEMES" is left out), or {click} or {tone LOW HIGH} for a
// generated sound; "rate N" sets espeak-ng's words per minute for the lines after it; lines
// starting with "#" and blank lines are skipped.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mbrola/resample.h"
#include "voices/espeak_render.h"

namespace {

using voices::kEspeakRate;
constexpr int kRate = 11025;        // Hz, what the program plays
constexpr int kDefaultWordsPerMinute = 165;
constexpr int kFrame = 55;                // samples at 11,025 per second: 5 ms
constexpr double kSilenceBelow = 0.01;    // of the loudest frame's RMS (-40 dB)
constexpr double kActiveAbove = 0.056;    // of the loudest frame's RMS (-25 dB): speech proper
constexpr int kLeadKept = 55;             // samples kept before the first loud frame: 5 ms
constexpr int kTailKept = 165;            // samples kept after the last one: 15 ms, for the decay
constexpr int kFade = 22;                 // samples of raised-cosine fade at both ends: 2 ms
constexpr double kTargetRms = 0.18;       // of full scale, over the speech proper (-15 dBFS)
constexpr double kKnee = 0.7;             // of full scale: louder samples are bent below 1
constexpr int kToneSamples = 1654;        // 150 ms
constexpr double kToneAmplitude = 0.45;   // of full scale, each of the two tones
constexpr int kClickSamples = 33;         // 3 ms
constexpr std::size_t kDirectoryNameLimit = 79;  // characters of DIRLETRAS and DIRDIFONES

struct Entry {
  std::string file;
  int line = 0;
  std::string key, text, expected;
  int wordsPerMinute = kDefaultWordsPerMinute;
};

std::string Trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool IsPhonemeInput(const std::string& text) {
  return text.size() >= 4 && text.starts_with("[[") && text.ends_with("]]");
}

bool IsGenerated(const std::string& text) { return text.starts_with("{") && text.ends_with("}"); }

// Reads the entries of one source; a malformed line is reported and makes the result false.
bool ReadSource(const std::string& name, std::vector<Entry>& entries) {
  std::ifstream in(name);
  if (!in) {
    std::cerr << name << ": cannot be read\n";
    return false;
  }
  bool ok = true;
  int wordsPerMinute = kDefaultWordsPerMinute;
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t gap = line.find_first_of(" \t");
    Entry e{name, number, line.substr(0, gap), "", "", wordsPerMinute};
    std::string rest = gap == std::string::npos ? "" : Trim(line.substr(gap));
    if (e.key == "rate") {
      wordsPerMinute = std::atoi(rest.c_str());
      if (wordsPerMinute >= espeakRATE_MINIMUM && wordsPerMinute <= espeakRATE_MAXIMUM) continue;
      std::cerr << name << ":" << number << ": rate must be 80 to 450 words a minute\n";
      ok = false;
      continue;
    }
    const std::size_t equals = rest.rfind(" = ");
    if (equals != std::string::npos) {
      e.expected = Trim(rest.substr(equals + 3));
      rest = Trim(rest.substr(0, equals));
    }
    e.text = rest;
    if (e.text.empty() || e.key.find_first_of("/\\.") != std::string::npos) {
      std::cerr << name << ":" << number << ": expected KEY TEXT [= PHONEMES]\n";
      ok = false;
      continue;
    }
    entries.push_back(e);
  }
  return ok;
}

voices::EspeakRendering Say(const Entry& e) {
  espeak_SetParameter(espeakRATE, e.wordsPerMinute, 0);
  return voices::RenderWithEspeak(e.text, espeakCHARS_UTF8 | espeakPHONEMES);
}

// The phoneme events of a rendering, joined, pauses left out.
std::string EventNames(const voices::EspeakRendering& r) {
  std::string names;
  for (const voices::PhonemeEvent& e : r.events)
    if (e.name[0] != '_') names += e.name;
  return names;
}

// espeak-ng's reading of a text, clause after clause, as `espeak-ng -x` prints it.
std::string TextToPhonemes(const std::string& text) {
  std::string out;
  const void* position = text.c_str();
  while (position) {
    const char* clause = espeak_TextToPhonemes(&position, espeakCHARS_UTF8, 0);
    const std::string part = Trim(clause ? clause : "");
    if (part.empty()) continue;
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out;
}

// A phoneme string as its events name it: without stress marks, blanks and pauses.
std::string Unmarked(std::string phonemes) {
  std::string out;
  for (std::size_t i = 0; i < phonemes.size(); ++i) {
    const char c = phonemes[i];
    if (c == '_') {
      if (i + 1 < phonemes.size() && (phonemes[i + 1] == ':' || phonemes[i + 1] == '!')) ++i;
      continue;
    }
    if (c != '\'' && c != ',' && c != ' ') out += c;
  }
  return out;
}

// Phoneme input must come back as the same phonemes (espeak-ng drops a mnemonic it does not
// know without a word); text must read as the phonemes written for it.
bool Check(const Entry& e) {
  std::string heard, wanted;
  if (IsGenerated(e.text)) return true;
  if (IsPhonemeInput(e.text)) {
    heard = EventNames(Say(e));
    wanted = Unmarked(e.text.substr(2, e.text.size() - 4));
  } else {
    heard = TextToPhonemes(e.text);
    wanted = e.expected;
  }
  if (heard == wanted) return true;
  std::cout << e.file << ":" << e.line << ": " << e.key << " \"" << e.text << "\" reads as ["
            << heard << "], not [" << wanted << "]\n";
  return false;
}

struct Frames {
  std::vector<double> rms;
  double loudest = 0;
};

Frames MeasureFrames(const std::vector<float>& s) {
  Frames f;
  for (std::size_t start = 0; start < s.size(); start += kFrame) {
    const std::size_t end = std::min(s.size(), start + kFrame);
    double sum = 0;
    for (std::size_t i = start; i < end; ++i) sum += double(s[i]) * s[i];
    f.rms.push_back(std::sqrt(sum / double(end - start)));
    f.loudest = std::max(f.loudest, f.rms.back());
  }
  return f;
}

// Leading and trailing silence cut, a short fade at both ends so that the cut does not click.
std::vector<float> TrimSilence(const std::vector<float>& s) {
  const Frames f = MeasureFrames(s);
  const double floor = f.loudest * kSilenceBelow;
  std::size_t first = 0, last = f.rms.size();
  while (first < f.rms.size() && f.rms[first] <= floor) ++first;
  while (last > first && f.rms[last - 1] <= floor) --last;
  if (first == last) return {};
  const std::size_t from = first * kFrame > kLeadKept ? first * kFrame - kLeadKept : 0;
  const std::size_t to = std::min(s.size(), last * kFrame + kTailKept);
  std::vector<float> out(s.begin() + from, s.begin() + to);
  const std::size_t fade = std::min<std::size_t>(kFade, out.size() / 2);
  for (std::size_t i = 0; i < fade; ++i) {
    const float gain = float(0.5 - 0.5 * std::cos(M_PI * double(i) / double(fade)));
    out[i] *= gain;
    out[out.size() - 1 - i] *= gain;
  }
  return out;
}

// Scaled so that the speech proper (frames within 25 dB of the loudest) has the same RMS in
// every recording: fragments joined into one number sound even. The few peaks above the knee
// (plosive bursts, mostly) are bent smoothly below full scale instead of lowering the whole.
void NormaliseLoudness(std::vector<float>& s) {
  const Frames f = MeasureFrames(s);
  double sum = 0;
  int count = 0;
  for (double r : f.rms)
    if (r >= f.loudest * kActiveAbove) {
      sum += r * r;
      ++count;
    }
  if (count == 0 || sum == 0) return;
  const double gain = kTargetRms / std::sqrt(sum / count);
  for (float& x : s) {
    const double y = std::fabs(x * gain);
    const double bent = y <= kKnee ? y : kKnee + (1 - kKnee) * std::tanh((y - kKnee) / (1 - kKnee));
    x = float(std::copysign(bent, double(x)));
  }
}

// {tone LOW HIGH}: the exact sum of two sines in Hz; {click}: one 3 ms cycle of a raised cosine.
bool Generate(const Entry& e, std::vector<float>& out) {
  std::istringstream words(e.text.substr(1, e.text.size() - 2));
  std::string kind;
  words >> kind;
  if (kind == "click") {
    for (int i = 0; i < kClickSamples; ++i)
      out.push_back(float(0.5 * std::sin(2 * M_PI * i / kClickSamples) *
                          (0.5 - 0.5 * std::cos(2 * M_PI * i / kClickSamples))));
    return true;
  }
  double low = 0, high = 0;
  if (kind != "tone" || !(words >> low >> high) || low <= 0 || high >= kRate / 2.0) return false;
  for (int i = 0; i < kToneSamples; ++i)
    out.push_back(float(kToneAmplitude * (std::sin(2 * M_PI * low * i / kRate) +
                                          std::sin(2 * M_PI * high * i / kRate))));
  return true;
}

void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// A plain 44-byte header and 8-bit unsigned samples.
bool WriteWave(const std::string& name, const std::vector<float>& samples) {
  std::string image = "RIFF";
  PutLE(image, std::uint32_t(samples.size() + 36), 4);
  image += "WAVEfmt ";
  PutLE(image, 16, 4);
  PutLE(image, 1, 2);      // PCM
  PutLE(image, 1, 2);      // mono
  PutLE(image, kRate, 4);  // samples per second
  PutLE(image, kRate, 4);  // bytes per second
  PutLE(image, 1, 2);      // bytes per sample
  PutLE(image, 8, 2);      // bits per sample
  image += "data";
  PutLE(image, std::uint32_t(samples.size()), 4);
  for (float x : samples)
    image += char(std::clamp<long>(std::lround(128 + 127 * double(x)), 0, 255));
  std::ofstream out(name, std::ios::binary);
  out << image;
  return bool(out);
}

bool Render(const Entry& e, const std::string& dir) {
  std::vector<float> samples;
  if (IsGenerated(e.text)) {
    if (!Generate(e, samples)) {
      std::cerr << e.file << ":" << e.line << ": unknown sound " << e.text << "\n";
      return false;
    }
  } else {
    const voices::EspeakRendering r = Say(e);
    const std::vector<float> in(r.pcm.begin(), r.pcm.end());
    samples = TrimSilence(ResampleAll(in, kEspeakRate, kRate));
    NormaliseLoudness(samples);
    if (samples.empty()) {
      std::cerr << e.file << ":" << e.line << ": " << e.key << " came out silent\n";
      return false;
    }
  }
  if (WriteWave(dir + "/" + e.key + ".wav", samples)) return true;
  std::cerr << dir << "/" << e.key << ".wav: cannot be written\n";
  return false;
}

// One output folder takes its sources together: a key given twice would overwrite a recording.
bool ReadSources(int count, char** names, std::vector<Entry>& entries) {
  bool ok = true;
  for (int i = 0; i < count; ++i) ok = ReadSource(names[i], entries) && ok;
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (entries[j].key == entries[i].key) {
        std::cerr << entries[i].file << ":" << entries[i].line << ": " << entries[i].key
                  << " is also at " << entries[j].file << ":" << entries[j].line << "\n";
        ok = false;
      }
  return ok;
}

int RenderAll(const std::string& dir, int count, char** names) {
  std::vector<Entry> entries;
  if (!ReadSources(count, names, entries) || !voices::StartEspeak("build_recordings")) return 1;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  bool ok = true;
  for (const Entry& e : entries) ok = Render(e, dir) && ok;
  return ok ? 0 : 1;
}

int CheckAll(int count, char** names) {
  std::vector<Entry> entries;
  if (!ReadSources(count, names, entries) || !voices::StartEspeak("build_recordings")) return 1;
  int faults = 0;
  for (const Entry& e : entries) faults += Check(e) ? 0 : 1;
  std::cout << entries.size() << " entries, " << faults << " read otherwise\n";
  return faults == 0 ? 0 : 1;
}

int WriteIni(const std::string& templateName, const std::string& output, const std::string& data) {
  std::ifstream in(templateName);
  if (!in) {
    std::cerr << templateName << ": cannot be read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string ini = text.str();
  const std::string mark = "@DATA@";
  // The letters and diphone folders are read into 80-byte buffers: longer names would be cut.
  if (data.size() + std::strlen("/difones/") > kDirectoryNameLimit) {
    std::cerr << data << ": the data folder's name is too long for ORALIS.INI (at most "
              << kDirectoryNameLimit - std::strlen("/difones/") << " characters)\n";
    return 1;
  }
  for (std::size_t at; (at = ini.find(mark)) != std::string::npos;) ini.replace(at, mark.size(), data);
  std::ofstream out(output, std::ios::binary);
  out << ini;
  if (out) return 0;
  std::cerr << output << ": cannot be written\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "render" && argc >= 4) return RenderAll(argv[2], argc - 3, argv + 3);
  if (mode == "check" && argc >= 3) return CheckAll(argc - 2, argv + 2);
  if (mode == "ini" && argc == 5) return WriteIni(argv[2], argv[3], argv[4]);
  std::cerr << "usage: build_recordings render OUTPUT_DIR SOURCE... | check SOURCE... |"
               " ini TEMPLATE OUTPUT DATA_DIR\n";
  return 2;
}
