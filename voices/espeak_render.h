// espeak-ng's Brazilian voice rendering into memory, with the phoneme events that say where each
// phoneme begins: what the data builders cut their recordings and units from.
#pragma once
#include <string>
#include <vector>

namespace voices {

constexpr int kEspeakRate = 22050;  // Hz, what espeak-ng renders at in synchronous mode

struct PhonemeEvent {
  std::string name;  // espeak-ng's mnemonic, "_" and ";" for pauses
  int sample;        // at kEspeakRate from the start of the rendering
};

struct EspeakRendering {
  std::vector<short> pcm;
  std::vector<PhonemeEvent> events;
};

// Starts espeak-ng with the pt-br voice; false, after a message that names program, when
// espeak-ng or the voice is missing or renders at another rate.
bool StartEspeak(const char* program);

// Renders text; flags are espeak-ng's character flags (espeakCHARS_*, espeakPHONEMES).
EspeakRendering RenderWithEspeak(const std::string& text, unsigned flags);

}  // namespace voices
