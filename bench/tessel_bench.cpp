// The Portuguese engine from text to samples (normalisation, transcription, prosody and the
// synthesizer library), against espeak-ng saying the same text, and the time from a sentence to
// its first chunk of sound.
#include <espeak-ng/speak_lib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/codepage.h"
#include "sound/orwav.h"
#include "tts/uttsTessel.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWords = 2000;
const char* const kSentence = "Bom dia, o Oralis lê textos em voz alta para você.";  // UTF-8

// kWords words of the Brazilian word list at an even step, in sentences of 12 words (UTF-8).
std::string WordListText() {
  std::ifstream in("/usr/share/dict/brazilian");
  std::vector<std::string> words;
  for (std::string w; std::getline(in, w);) words.push_back(w);
  std::string text;
  if (words.empty()) return text;
  const std::size_t step = std::max<std::size_t>(1, words.size() / kWords);
  for (int i = 0; i < kWords; ++i) text += words[i * step % words.size()] + ((i + 1) % 12 ? " " : ". ");
  return text;
}

long chunkBytes = 0;
Clock::time_point firstChunk;
void CountChunk(WaveBuffer& chunk) {
  if (chunkBytes == 0) firstChunk = Clock::now();
  chunkBytes += static_cast<long>(ParseWaveBuffer(chunk).dataLength);
}

bool StartEngine(benchmark::State& state) {
  const std::string data = ORALIS_TTS_DATA "/portug";
  if (!tts::TtsStart(ORALIS_VOICE, data + ".nrl", data + ".exc", data + ".abr", data + ".pro",
                     data + ".dfn")) {
    state.SkipWithError("the engine did not start: build the targets mbrola and tessel_data");
    return false;
  }
  tts::SetSpeechFactors(1.0, 0.8);  // rate 0 and pitch 0 of the engine selection
  tts::SetTtsPlayer(CountChunk);
  return true;
}

void BM_TesselText(benchmark::State& state) {
  const std::string text = platform::Utf8ToAnsi(WordListText());
  if (text.empty()) return state.SkipWithError("no word list in /usr/share/dict/brazilian");
  if (!StartEngine(state)) return;
  chunkBytes = 0;
  for (auto _ : state) tts::TtsSpeak(text);
  tts::TtsClose();
  const double seconds = chunkBytes / 2 / 16000.0;  // 16-bit samples at 16,000 a second
  state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  state.counters["speech_s"] = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TesselText)->Unit(benchmark::kMillisecond);

long espeakSamples = 0;
int CountEspeak(short*, int n, espeak_EVENT*) {
  espeakSamples += n;
  return 0;
}

void BM_EspeakText(benchmark::State& state) {
  const std::string text = WordListText();
  if (text.empty()) return state.SkipWithError("no word list in /usr/share/dict/brazilian");
  espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr, 0);
  espeak_SetVoiceByName("pt-br");
  espeak_SetSynthCallback(CountEspeak);
  espeakSamples = 0;
  for (auto _ : state) {
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
    espeak_Synchronize();
  }
  const double seconds = espeakSamples / 22050.0;  // espeak-ng's rate
  state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  state.counters["speech_s"] = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EspeakText)->Unit(benchmark::kMillisecond);

// From the call of TtsSpeak on one sentence to the first chunk handed to the wave player.
void BM_TesselFirstChunk(benchmark::State& state) {
  if (!StartEngine(state)) return;
  const std::string text = platform::Utf8ToAnsi(kSentence);
  for (auto _ : state) {
    chunkBytes = 0;
    const Clock::time_point start = Clock::now();
    tts::TtsSpeak(text);
    state.SetIterationTime(std::chrono::duration<double>(firstChunk - start).count());
  }
  tts::TtsClose();
}
BENCHMARK(BM_TesselFirstChunk)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The console module takes the standard output for its window; the report goes to the host's.
  std::ofstream report("/dev/stdout");
  std::streambuf* console = std::cout.rdbuf(report.rdbuf());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::cout.rdbuf(console);
  return 0;
}
