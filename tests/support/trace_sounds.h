// The sounds of a headless trace, in order: recordings by their names without folder and
// extension, "tick" and "beep" for the built sounds (blocks of 256 and 512 bytes), "synth" for
// a buffer of the synthesizer, and the engine's texts and shell commands as traced.
#pragma once
#include <string>
#include <vector>

inline std::vector<std::string> TraceSounds(const std::vector<std::string>& trace) {
  std::vector<std::string> out;
  for (const auto& line : trace) {
    const std::string event = line.substr(line.find(' ') + 1);
    if (event.rfind("play-file ", 0) == 0) {
      const std::string path = event.substr(event.find_last_of('/') + 1);
      out.push_back(path.substr(0, path.find(".wav")));
    } else if (event.rfind("wave-block 256 ", 0) == 0) {
      out.push_back("tick");
    } else if (event.rfind("wave-block 512 ", 0) == 0) {
      out.push_back("beep");
    } else if (event == "synth" || event.rfind("synth ", 0) == 0) {
      out.push_back("synth");
    } else if (event.rfind("engine-speak", 0) == 0 || event.rfind("shell", 0) == 0) {
      out.push_back(event);
    }
  }
  return out;
}
