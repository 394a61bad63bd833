// A stand-in for the synthesizer library that logs the calls the engine makes and hands out
// counted samples: a line of D ms gives D x (samples per ms) samples at once, a flush gives a
// set number more. Sample k after a reset is (k % 1000) + 1. Built a second time without
// setParser_MBR, as a library that lacks an entry point.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string calls;
int samplesPerMs = 16;
int flushSamples = 0;
long pending = 0;   // samples written but not read
long produced = 0;  // samples read since the reset
int error = 0;
std::string refused;  // a phoneme name taken as unknown

void Note(const std::string& call) { calls += call + "\n"; }

// "NAME DURATION ..." with a numeric duration; "#" and comments give nothing.
void Take(const std::string& line) {
  std::istringstream words(line.substr(0, line.find(';')));
  std::string name, duration;
  if (!(words >> name) || name == "#") return;
  if (name == refused) error = 1;
  char* end = nullptr;
  const long ms = words >> duration ? std::strtol(duration.c_str(), &end, 10) : -1;
  if (ms < 0 || (end && *end)) error = 3;
  else pending += ms * samplesPerMs;
}

}  // namespace

FAKE_EXPORT const char* fake_log() { return calls.c_str(); }
FAKE_EXPORT void fake_configure(int perMs, int atFlush, const char* unknownPhoneme) {
  samplesPerMs = perMs;
  flushSamples = atFlush;
  refused = unknownPhoneme;
}

FAKE_EXPORT int init_MBR(const char* path) {
  Note(std::string("init_MBR ") + path);
  return std::strstr(path, "missing") ? -1 : 0;
}
FAKE_EXPORT int init_rename_MBR(const char* path, const char*, const char*) { return init_MBR(path); }
FAKE_EXPORT int write_MBR(const char* lines) {
  std::string text = lines;
  Note("write_MBR " + text.substr(0, text.find_last_not_of("\r\n") + 1));
  std::istringstream all(text);
  for (std::string line; std::getline(all, line);) Take(line);
  return error ? -1 : static_cast<int>(text.size());
}
FAKE_EXPORT int flush_MBR() {
  Note("flush_MBR");
  pending += flushSamples;
  return 1;
}
FAKE_EXPORT int read_MBR(short* buffer, int wanted) {
  const int n = static_cast<int>(std::min<long>(pending, wanted));
  for (int i = 0; i < n; ++i) buffer[i] = static_cast<short>(produced++ % 1000 + 1);
  pending -= n;
  return n;
}
FAKE_EXPORT int readtype_MBR(void* buffer, int wanted, int) { return read_MBR(static_cast<short*>(buffer), wanted); }
FAKE_EXPORT void close_MBR() { Note("close_MBR"); }
FAKE_EXPORT int reset_MBR() {
  Note("reset_MBR");
  pending = produced = 0;
  error = 0;
  return 1;
}
FAKE_EXPORT int lastError_MBR() { return error; }
FAKE_EXPORT int lastErrorStr_MBR(char* buffer, int size) {
  if (size > 0) buffer[0] = 0;
  return 0;
}
FAKE_EXPORT void setNoError_MBR(int value) { Note("setNoError_MBR " + std::to_string(value)); }
FAKE_EXPORT int getNoError_MBR() { return 1; }
FAKE_EXPORT void setFreq_MBR(int) {}
FAKE_EXPORT int getFreq_MBR() { return 16000; }
FAKE_EXPORT void setVolumeRatio_MBR(float) {}
FAKE_EXPORT float getVolumeRatio_MBR() { return 1.0f; }
FAKE_EXPORT int getVersion_MBR(char* buffer, int size) {
  const std::string version = "fake";
  if (size <= 0) return 0;
  const auto n = std::min<std::size_t>(version.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, version.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}
FAKE_EXPORT int getDatabaseInfo_MBR(char*, int, int) { return -1; }
#ifndef FAKE_WITHOUT_SET_PARSER
FAKE_EXPORT int setParser_MBR(void*) { return -1; }
#endif
FAKE_EXPORT void* init_Phone(const char*, float) { return nullptr; }
FAKE_EXPORT void reset_Phone(void*) {}
FAKE_EXPORT void close_Phone(void*) {}
FAKE_EXPORT int appendf0_Phone(void*, float, float) { return -1; }
