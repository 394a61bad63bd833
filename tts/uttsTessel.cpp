/*
 * Turns text into sound: the text pipeline and prosody make phoneme lines, the synthesizer library
 * turns them into samples, and those samples collect in one shared play buffer behind a 44-byte
 * wave header that goes to the player in chunks. The speech factors, the player hook and the play
 * buffer are file-wide state shared by every call. TtsStart must succeed before TtsSpeak. TtsClose
 * releases the tables and the library.
 */
#include "tts/uttsTessel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "speech/ormensag.h"
#include "tts/mbrola.h"
#include "tts/minireg.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"

namespace tts {
namespace {

constexpr int StagingSamples = 16000;       // what one read_MBR may bring
constexpr std::size_t ChunkBytes = 16000;   // half a second at 16,000 16-bit samples a second
constexpr std::size_t PlayCapacity = 32000;  // bytes; a chunk plus a full read never pass it
constexpr std::size_t ShortestChunk = 256;  // bytes; the device is not given less
constexpr std::size_t HeaderBytes = 44;  // RIFF/WAVE, PCM, mono, 16,000 a second, 16 bits
const char* const DatabaseKey = "SOFTWARE\\TCTS\\Mbrola\\databases\\";

double pitchFactor = 1.0;
double durationFactor = 1.0;
std::vector<short> staging(StagingSamples);
WaveBuffer play(HeaderBytes + PlayCapacity);
std::size_t playBytes = 0;
TtsPlayer player = nullptr;

void PlayChunk() {
  // The header gives playBytes as the data size, so the bytes left over from an earlier, longer
  // chunk are not played.
  MakeWaveHeader(play, static_cast<std::uint32_t>(playBytes), 16000, 16, 1);
  if (player) player(play);
  else PlayWaveMemory(play);
  playBytes = 0;
}

// Moves every ready sample into the play buffer, playing it first whenever the new ones
// would bring it to half a second.
void DrainSamples() {
  for (;;) {
    // The minimum keeps a read from ever filling more than the staging buffer.
    const int samples = std::min(read_MBR(staging.data(), StagingSamples), StagingSamples);
    if (samples <= 0) return;
    const auto n = static_cast<std::size_t>(samples) * 2;
    // A chunk is played before it would reach ChunkBytes. For example, 12,000 bytes held plus
    // 6,000 new is 18,000, so the 12,000 are played and the 6,000 start the next chunk. When the
    // buffer is empty, a full read of 32,000 bytes still fits PlayCapacity.
    if (playBytes + n >= ChunkBytes && playBytes > 0) PlayChunk();
    std::memcpy(play.data() + HeaderBytes + playBytes, staging.data(), n);
    playBytes += n;
  }
}

bool Blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::string Or(const std::string& value, const char* fallback) {
  return value.empty() ? fallback : value;
}

}  // namespace

void SetSpeechFactors(double pitch, double duration) {
  pitchFactor = pitch;
  durationFactor = duration;
}

void SetTtsPlayer(TtsPlayer p) { player = p; }

std::vector<std::string> MbrolaLines(const std::string& text) {
  const PhonemeList phonemes = TranscribeTokens(AssignPatterns(Tokenise(NormaliseText(text))));
  return ComputeProsody(phonemes, pitchFactor, durationFactor);
}

bool TtsStart(const std::string& database, const std::string& ruleFile,
              const std::string& exceptionFile, const std::string& abbreviationFile,
              const std::string& prosodyFile, const std::string& diphoneFile) {
  if (!LoadMbrola()) return false;
  std::string path = Or(database, "br4");
  const RegistryString registered =
      ReadRegistryString(platform::RegistryRoot::LocalMachine, DatabaseKey + path + "\\");
  // A registered name is replaced by its path. If that path is empty, the fixed folder below is
  // used instead.
  if (registered.found) path = registered.text;
  if (path.empty()) path = "c:\\oralsys\\tesseltts\\br4";
  // The library opens host names; a bare name stays as it is.
  if (init_MBR(platform::HostPath(path).c_str()) < 0) {
    FreeMbrola();
    return false;
  }
  setNoError_MBR(1);
  FreeRules();
  FreeDiphones();
  ClearExceptions();
  // The && stops at the first file that fails to load, so the files after it are left unloaded.
  return LoadRules(Or(ruleFile, "portug.nrl")) && LoadExceptions(Or(exceptionFile, "portug.exc")) &&
         LoadAbbreviations(Or(abbreviationFile, "portug.abr")) &&
         LoadProsody(Or(prosodyFile, "portug.pro")) && LoadDiphones(Or(diphoneFile, "portug.dfn"));
}

bool TtsSpeak(const std::string& text) {
  if (Blank(text)) return true;
  const std::vector<std::string> lines = MbrolaLines(text);
  // The two wave flags are saved here and put back after playback.
  const bool fastRate = WaveFastRate, cutPeriods = WaveCutPeriods;
  WaveFastRate = WaveCutPeriods = false;  // the duration factor sets the speed
  bool result = true;
  reset_MBR();
  playBytes = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    // The last line is written even when it is empty, so that the flush still follows it.
    if (lines[i].empty() && !last) continue;
    write_MBR((lines[i] + "\r\n").c_str());
    // After an error the library is reset and the remaining lines are still sent.
    if (lastError_MBR() != 0) {
      reset_MBR();
      result = false;
    }
    if (last) flush_MBR();
    DrainSamples();
  }
  if (playBytes > 0) {
    // A final chunk shorter than ShortestChunk is padded with silence up to 256 bytes.
    if (playBytes < ShortestChunk) {
      std::fill(play.begin() + HeaderBytes + playBytes, play.begin() + HeaderBytes + ShortestChunk, 0);
      playBytes = ShortestChunk;
    }
    PlayChunk();
  }
  WaveFastRate = fastRate;
  WaveCutPeriods = cutPeriods;
  return result;
}

void TtsStop() { StopWave(); }

bool TtsBusy() { return WavePlaying(); }

void TtsClose() {
  FreeRules();
  FreeDiphones();
  close_MBR();
  FreeMbrola();
}

}  // namespace tts
