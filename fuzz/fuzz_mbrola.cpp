// Fuzzes the diphone synthesizer library's phoneme lines on a small voice made at start: the
// first byte picks the output rate, the sample format and whether errors are spoken as silence;
// the rest is written as phoneme lines, flushed, and every sample is read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "platform/mbrola/mbrola_api.h"
#include "platform/mbrola/voicedb.h"

namespace {

// Phonemes "_", "a" (voiced, a period of 160 samples at 16,000 per second), "s" (noise) and
// "ih"; every pair but "s-s", so that a missing diphone is met too.
std::string MakeVoice() {
  VoiceDatabase db;
  db.name = "fuzz";
  db.natural_pitch = 100;
  const std::vector<std::string> names{"_", "a", "s", "ih"};
  std::uint32_t noise = 1;
  for (const std::string& left : names) {
    for (const std::string& right : names) {
      if (left == "s" && right == "s") continue;
      DiphoneEntry d{left, right};
      d.first_sample = static_cast<std::uint32_t>(db.samples.size());
      d.sample_count = 1600;  // 400 of margin, 400 of each phoneme, 400 of margin
      d.span_start = 400;
      d.boundary = 800;
      d.span_end = 1200;
      d.first_mark = static_cast<std::uint32_t>(db.marks.size());
      for (int i = 0; i < 1600; ++i) {
        const std::string& p = i < 800 ? left : right;
        noise = noise * 1103515245u + 12345u;
        const double voiced = 6000 * std::sin(2 * std::acos(-1.0) * (i % 160) / 160.0);
        db.samples.push_back(static_cast<std::int16_t>(
            p == "_" ? 0 : p == "s" ? static_cast<int>(noise >> 20) - 2048 : voiced));
      }
      for (std::uint32_t at = 0; at < 1600;) {
        const bool voiced = (at < 800 ? left : right) != "s";
        db.marks.push_back({at, voiced});
        at += voiced ? 160 : 80;
      }
      d.mark_count = static_cast<std::uint32_t>(db.marks.size()) - d.first_mark;
      db.diphones.push_back(d);
    }
  }
  const std::string path = fuzz::TempFolder("fuzz_mbrola") + "/fuzz.vox";
  std::string error;
  if (!SaveVoiceDatabase(path, db, error)) std::abort();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (init_MBR(MakeVoice().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each line may ask for 10 s of sound: longer inputs only make the run slow.
  if (size == 0 || size > 512) return 0;
  static const int rates[] = {16000, 8000, 11025, 22050};
  static const int formats[] = {MBR_LIN16, MBR_LIN8, MBR_ULAW, MBR_ALAW};
  reset_MBR();
  setFreq_MBR(rates[data[0] & 3]);
  setNoError_MBR(data[0] >> 7);
  const int format = formats[(data[0] >> 2) & 3];
  const std::string lines(reinterpret_cast<const char*>(data) + 1, size - 1);
  write_MBR(lines.c_str());  // up to the first NUL byte, as a C caller would pass it
  flush_MBR();
  std::vector<std::int16_t> buffer(4096);
  for (int n; (n = readtype_MBR(buffer.data(), 4096, format)) != 0;)
    if (n < 0 || n > 4096) std::abort();
  char message[256];
  if (lastErrorStr_MBR(message, sizeof message) >= static_cast<int>(sizeof message)) std::abort();
  return 0;
}
