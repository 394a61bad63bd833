// The headless wave device: nothing sounds; each block ends after its playing time on the
// virtual clock, and every block is written to the trace with its CRC.
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/trace.h"
#include "platform/waveout_device.h"

namespace platform {

namespace {

struct Device {
  bool open = false;
  WaveFormat format;
  WindowHandle notify = NoWindow;
  // Written blocks in order, each with the virtual-clock timer that ends it; the front is the next
  // to end.
  std::deque<std::pair<WaveHeader*, headless::TimerId>> queue;
  std::uint64_t busyUntil = 0;  // virtual ms when the last queued block ends
} device;

constexpr WaveDevice TheDevice = 1;

// Rounds up to whole ms: at 22,050 Hz, 16-bit mono (44,100 bytes a second), 2,205 bytes take 50 ms
// and 2,206 take 51.
std::uint64_t PlayingMs(const WaveFormat& f, std::uint32_t bytes) {
  std::uint64_t perSecond = static_cast<std::uint64_t>(f.rate) * f.channels * (f.bits / 8);
  return perSecond ? (bytes * 1000ull + perSecond - 1) / perSecond : 0;
}

// Clearing queued is what lets Unprepare succeed; the message carries the handle and the header's
// address.
void Return(WaveHeader* header) {
  header->queued = false;
  PostMessage(device.notify, MsgWaveDone, TheDevice, reinterpret_cast<std::intptr_t>(header));
}

// End times never decrease from one write to the next, so the block at the front is the one whose
// timer has come due.
void BlockEnded() {
  WaveHeader* header = device.queue.front().first;
  device.queue.pop_front();
  Return(header);
}

bool Valid(WaveDevice d) { return d == TheDevice && device.open; }

int Open(WaveDevice& handle, const WaveFormat& format, WindowHandle notify) {
  if (device.open) return WaveAllocated;
  if (!WaveFormatSupported(format)) return WaveBadFormat;
  device = Device{true, format, notify, {}, 0};
  handle = TheDevice;
  TraceWaveOpen(format);
  return WaveOk;
}

int Prepare(WaveDevice d, WaveHeader* header) {
  if (!Valid(d)) return WaveInvalidHandle;
  header->prepared = true;
  return WaveOk;
}

int Write(WaveDevice d, WaveHeader* header) {
  if (!Valid(d)) return WaveInvalidHandle;
  if (!header->prepared) return WaveUnprepared;
  TraceWaveBlock(*header);
  // A block written after the device fell idle starts now, not at a stale end: with busyUntil 1000
  // and now 1200, a 50 ms block ends at 1250.
  std::uint64_t start = std::max(device.busyUntil, headless::Now());
  device.busyUntil = start + PlayingMs(device.format, header->length);
  header->queued = true;
  device.queue.emplace_back(header, headless::AddTimer(device.busyUntil, BlockEnded));
  return WaveOk;
}

int Unprepare(WaveDevice d, WaveHeader* header) {
  if (!Valid(d)) return WaveInvalidHandle;
  if (header->queued) return WaveStillPlaying;
  header->prepared = false;
  return WaveOk;
}

int Reset(WaveDevice d) {
  if (!Valid(d)) return WaveInvalidHandle;
  Trace("wave-reset");
  // Every queued block goes back at once with its MsgWaveDone, and the next write starts from now.
  for (auto& [header, timer] : device.queue) {
    headless::CancelTimer(timer);
    Return(header);
  }
  device.queue.clear();
  device.busyUntil = headless::Now();
  return WaveOk;
}

int Close(WaveDevice d) {
  if (!Valid(d)) return WaveInvalidHandle;
  // Every block must have been returned first, by its timer or by Reset.
  if (!device.queue.empty()) return WaveStillPlaying;
  device.open = false;
  Trace("wave-close");
  return WaveOk;
}

}  // namespace

const WaveDeviceOps HeadlessWaveOps = {Open, Prepare, Write, Unprepare, Reset, Close};

}  // namespace platform
