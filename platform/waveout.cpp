// The wave-output functions, handed to the device of the backend in use.
#include <cstdio>

#include "platform/backend.h"
#include "platform/trace.h"
#include "platform/waveout_device.h"

namespace platform {

// Both devices' Open refuse any other format with WaveBadFormat, so a rate of 0 or 24-bit samples
// never reaches a device.
bool WaveFormatSupported(const WaveFormat& format) {
  return (format.bits == 8 || format.bits == 16) && (format.channels == 1 || format.channels == 2) &&
         format.rate > 0 && format.rate <= 384000;
}

void TraceWaveOpen(const WaveFormat& format) {
  Trace("wave-open " + std::to_string(format.rate) + " " + std::to_string(format.bits) + " " +
        std::to_string(format.channels));
}

void TraceWaveBlock(const WaveHeader& header) {
  if (!TraceOn()) return;  // the CRC costs a pass over the block
  // The common reflected CRC-32, a bit at a time: 0u - (crc & 1u) is all ones only when the low
  // bit is set, so the polynomial is folded in just then; the result is inverted below.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < header.length; ++i) {
    crc ^= header.data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", ~crc);
  Trace("wave-block " + std::to_string(header.length) + " " + hex);
}

namespace {

int failCode = WaveOk, failCount = 0;

// Chosen again on each call, so every WaveOut* function goes to the device of the backend current
// at that moment.
const WaveDeviceOps& Device() {
  return CurrentBackend() == Backend::Headless ? HeadlessWaveOps : HostWaveOps;
}

}  // namespace

// A forced failure is used up before any device is asked: after FailNextWaveOpens(code, 2) the
// next two opens return code and the third reaches the device.
int WaveOutOpen(WaveDevice& device, const WaveFormat& format, WindowHandle notify) {
  if (failCount > 0) {
    --failCount;
    return failCode;
  }
  return Device().open(device, format, notify);
}

int WaveOutPrepare(WaveDevice device, WaveHeader* header) { return Device().prepare(device, header); }
int WaveOutWrite(WaveDevice device, WaveHeader* header) { return Device().write(device, header); }
int WaveOutUnprepare(WaveDevice device, WaveHeader* header) {
  return Device().unprepare(device, header);
}
int WaveOutReset(WaveDevice device) { return Device().reset(device); }
int WaveOutClose(WaveDevice device) { return Device().close(device); }

void FailNextWaveOpens(int code, int count) {
  failCode = code;
  failCount = count;
}

}  // namespace platform
