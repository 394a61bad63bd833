// Tests of what the speech front end does on the screen, through the headless backend: keys
// from the script, the sounds from the trace (see trace_sounds.h), the clipboard and the screen.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/OrCrt.h"
#include "diphone/ordifone.h"
#include "diphone/orsintpar.h"
#include "engines/orengine.h"
#include "numbers/orlenum.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "speech/orfala.h"
#include "speech/ormensag.h"
#include "tests/support/trace_sounds.h"

using Sequence = std::vector<std::string>;

inline Sequence Join(Sequence a, const Sequence& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The fragments of a number read aloud.
inline Sequence Number(int n) { return NumberFragmentKeys(NumberToWords(n), false); }

// Text written on the screen before the test starts: 1-based column and row, and a colour
// attribute (low four bits the foreground, high four the background).
struct Writing {
  int column, row;
  std::string text;
  std::uint8_t attribute = 0x07;
};

inline std::vector<std::string>* synthSink = nullptr;
// The synthesizer's buffers are marked in the trace where they would sound.
inline void CaptureSynth(WaveBuffer&) { synthSink->push_back(std::to_string(platform::Milliseconds()) + " synth"); }

class SpeechScreen : public testing::Test {
 protected:
  // Words go to a synthesizer with an empty database and one rule a letter, which still gives
  // a buffer a word; the screen starts blank.
  void Start(const std::string& keys, const std::vector<Writing>& screen = {}) {
    platform::StartHeadless(keys);
    trace.clear();
    dir = std::filesystem::path(testing::TempDir()) / ("speech_screen_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "w");
    for (const char* f : {"V.IND", "V.DIF", "portug.exc"}) std::ofstream(dir / f) << "";
    std::ofstream rules(dir / "regras.rgr");
    for (char c = 'a'; c <= 'z'; ++c) rules << "(" << char(c - 32) << ")=" << c << "|\n";
    rules.close();
    std::ofstream(dir / "w" / "ORALIS.INI") << "[TRADUTOR]\nDIRLETRAS=" << dir.string()
                                            << "\nDIRDIFONES=" << dir.string()
                                            << "\n[SINTETIZADOR]\nDIFONES3=V\n";
    setenv("ORALIS_WINDIR", (dir / "w").c_str(), 1);
    LoadSpeedSettings(3);
    ASSERT_EQ(LoadSynthData(), 0);
    synthSink = &trace;
    SetSynthPlayer(CaptureSynth);
    LettersDir = SynthLettersDir = dir.string() + "/";
    MessageDir = dir.string() + "/msg/";
    EnsureConsole();
    TextAttribute() = 0x07;
    for (int r = 1; r <= 25; ++r) {
      MoveCursor(1, r);
      ClearToLineEnd();
    }
    for (const Writing& w : screen) {
      MoveCursor(w.column, w.row);
      TextAttribute() = w.attribute;
      WriteBytes(w.text);
    }
    TextAttribute() = 0x07;
    platform::CaptureTrace(&trace);
  }
  void TearDown() override {
    platform::CaptureTrace(nullptr);
    SetSynthPlayer(nullptr);
    FreeSynthData();
    EngineActive = false;
    SetEngineDriver(5, nullptr);
    std::filesystem::remove_all(dir);
  }

  Sequence Sounds() const { return TraceSounds(trace); }

  std::filesystem::path dir;
  std::vector<std::string> trace;
};
