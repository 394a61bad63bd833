/*
 * Renders text through espeak-ng into memory. StartEspeak must run first: it starts synchronous
 * output with phoneme events, picks pt-br and installs Collect as the callback. RenderWithEspeak
 * points g_rendering at a fresh rendering, and Collect appends each audio chunk and phoneme event
 * to it until synthesis ends.
 */
#include "voices/espeak_render.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <iostream>

namespace voices {
namespace {

EspeakRendering* g_rendering = nullptr;  // the rendering under way, for the callback

int Collect(short* wav, int count, espeak_EVENT* events) {
  if (wav) g_rendering->pcm.insert(g_rendering->pcm.end(), wav, wav + count);
  for (; events && events->type != espeakEVENT_LIST_TERMINATED; ++events) {
    if (events->type != espeakEVENT_PHONEME) continue;
    // Nine zeroed bytes leave a terminator after an 8-character phoneme name.
    char name[9] = {};
    std::memcpy(name, events->id.string, 8);
    g_rendering->events.push_back({name, events->sample});
  }
  return 0;
}

}  // namespace

bool StartEspeak(const char* program) {
  // espeak_Initialize returns the sample rate, so any rate other than kEspeakRate counts as
  // failure.
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_PHONEME_EVENTS) !=
          kEspeakRate ||
      espeak_SetVoiceByName("pt-br") != EE_OK) {
    std::cerr << program << ": espeak-ng with its pt-br voice at 22,050 Hz is needed\n";
    return false;
  }
  espeak_SetSynthCallback(Collect);
  return true;
}

EspeakRendering RenderWithEspeak(const std::string& text, unsigned flags) {
  EspeakRendering rendering;
  g_rendering = &rendering;
  espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
  espeak_Synchronize();
  g_rendering = nullptr;
  return rendering;
}

}  // namespace voices
