// The driver of the Portuguese text-to-speech engine: loads the synthesizer library and the data
// files, and speaks a text through the text pipeline, the library and the wave player.
#pragma once
#include <string>
#include <vector>

#include "sound/orwav.h"

namespace tts {

// Multiply the pitch of the prosody and the durations of its phonemes; both 1.0 at start.
void SetSpeechFactors(double pitchFactor, double durationFactor);

// Loads the library and opens the voice database, then the rule, exception, abbreviation,
// prosody and diphone files; empty arguments take "br4" and "portug.nrl" ... "portug.dfn".
// A database name registered as the default value of the key
// HKEY_LOCAL_MACHINE\SOFTWARE\TCTS\Mbrola\databases\NAME is replaced by the registered path.
bool TtsStart(const std::string& database, const std::string& ruleFile,
              const std::string& exceptionFile, const std::string& abbreviationFile,
              const std::string& prosodyFile, const std::string& diphoneFile);
// The phoneme lines the driver writes to the library for a text, with the speech factors; the
// rule, exception, abbreviation, prosody and diphone tables must be loaded.
std::vector<std::string> MbrolaLines(const std::string& text);
// Synthesises the whole text, handing the sound to the player in chunks of about half a second
// (16,000 samples a second, 16-bit mono) as it goes; playback goes on after the return. False
// when the library refused a line (the lines after it are still sent).
bool TtsSpeak(const std::string& text);
void TtsStop();
bool TtsBusy();
void TtsClose();

// Where TtsSpeak hands its chunks (nullptr: PlayWaveMemory). Each chunk is a 44-byte header
// and its samples; the buffer may be longer than the header says.
using TtsPlayer = void (*)(WaveBuffer& chunk);
void SetTtsPlayer(TtsPlayer player);

}  // namespace tts
