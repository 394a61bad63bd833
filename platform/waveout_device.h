// What a wave-output device supplies to the WaveOut* functions. Only platform/ includes this.
#pragma once
#include <string>

#include "platform/waveout.h"

namespace platform {

struct WaveDeviceOps {
  int (*open)(WaveDevice& device, const WaveFormat& format, WindowHandle notify);
  int (*prepare)(WaveDevice device, WaveHeader* header);
  int (*write)(WaveDevice device, WaveHeader* header);
  int (*unprepare)(WaveDevice device, WaveHeader* header);
  int (*reset)(WaveDevice device);
  int (*close)(WaveDevice device);
};

// What every device takes: 8 or 16 bits, one or two channels, a rate up to 384 kHz.
bool WaveFormatSupported(const WaveFormat& format);

// The trace lines of an opened device and of a written block (its length and the CRC-32 of
// its bytes as 8 hex digits).
void TraceWaveOpen(const WaveFormat& format);
void TraceWaveBlock(const WaveHeader& header);

// The virtual-clock device of the headless backend.
extern const WaveDeviceOps HeadlessWaveOps;
// The sdl and tty backends: an SDL audio device, or the null device that only keeps time.
extern const WaveDeviceOps HostWaveOps;

}  // namespace platform
