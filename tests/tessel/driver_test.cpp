// The driver and the engine-type-3 adapter over the logging stand-in of the library: what is
// called, in which order, and the chunks that reach the wave player.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/wave_fixture.h"
#include "console/OrCrt.h"
#include "tessel_fixture.h"
#include "tts/mbrola.h"
#include "tts/orTessel.h"
#include "tts/uttsTessel.h"

namespace {

using tessel_test::Strings;

class Driver : public tessel_test::Engine {
 protected:
  // The five data files share the prefix "portug" and differ only in extension.
  bool Start(const std::string& database = "oralis-br1") {
    const std::string data = std::string(TESSEL_DATA_DIR) + "/portug";
    tts::SetSpeechFactors(1.0, 0.8);  // as the adapter sets them at rate 0 and pitch 0
    return tts::TtsStart(database, data + ".nrl", data + ".exc", data + ".abr", data + ".pro",
                         data + ".dfn");
  }
  // Milliseconds of the phoneme lines written, as the stand-in counts them.
  static long WrittenMs(const Strings& calls) {
    // Each logged write_MBR call that holds a phoneme line adds its second word; "write_MBR b 56
    // 50 126" becomes "b 56 50 126", which adds 56. The 10 skipped characters are "write_MBR ".
    long ms = 0;
    for (const std::string& call : calls) {
      if (call.rfind("write_MBR ", 0) != 0) continue;
      const std::string line = call.substr(10);
      if (line.empty() || line[0] == ';') continue;
      ms += std::stol(line.substr(line.find(' ') + 1));
    }
    return ms;
  }
};

// A registry entry for the database gives the path that is opened. A Windows value "C:\x\br4\br4"
// is opened as "/x/br4/br4", an empty database name falls back to br4, and an empty registry value
// gives a path under /oralsys/tesseltts. Every start must make exactly two calls, init_MBR and
// then setNoError_MBR 1.
TEST_F(Driver, StartOpensTheRegisteredDatabaseOrElseTheBareName) {
  const struct {
    const char* database;
    const char* registry;
    const char* opened;
  } cases[] = {
      {"oralis-br1", "[HKLM\\SOFTWARE\\TCTS\\Mbrola\\databases\\oralis-br1]\n@=\"/v/br1.vox\"\n",
       "/v/br1.vox"},
      {"br4", "", "br4"},
      {"", "", "br4"},
      {"", "[HKLM\\SOFTWARE\\TCTS\\Mbrola\\databases\\br4]\n@=\"C:\\x\\br4\\br4\"\n", "/x/br4/br4"},
      {"br4", "[HKLM\\SOFTWARE\\TCTS\\Mbrola\\databases\\br4]\n@=\"\"\n",
       "/oralsys/tesseltts/br4"},
  };
  UseFakeLibrary();
  for (const auto& c : cases) {
    Write("REGISTRY.TXT", c.registry);
    // Only calls logged after this count belong to this case, so those from earlier starts do not
    // count.
    const std::size_t before = Calls().size();
    EXPECT_TRUE(Start(c.database)) << c.database;
    EXPECT_EQ(CallsSince(before), (Strings{std::string("init_MBR ") + c.opened, "setNoError_MBR 1"}))
        << c.database << " " << c.registry;
    tts::TtsClose();
    EXPECT_FALSE(tts::MbrolaLoaded());
  }
}

TEST_F(Driver, StartFailsWhenTheDatabaseOrADataFileCannotBeOpened) {
  UseFakeLibrary();
  EXPECT_FALSE(Start("missing-voice"));
  EXPECT_FALSE(tts::MbrolaLoaded()) << "a refused database unloads the library";
  EXPECT_EQ(Calls(), Strings{"init_MBR missing-voice"});
  EXPECT_FALSE(tts::TtsStart("br4", dir + "/none.nrl", "", "", "", ""));
  EXPECT_TRUE(tts::MbrolaLoaded());
  tts::TtsClose();
}

// Texts made only of spaces, tabs, CR and LF must report success without a single library call or
// sound block.
TEST_F(Driver, BlankTextsCallNothing) {
  UseFakeLibrary();
  ASSERT_TRUE(Start());
  const std::size_t before = Calls().size();
  for (const char* text : {"", " ", "     ", " \t \r\n "}) EXPECT_TRUE(tts::TtsSpeak(text));
  EXPECT_EQ(CallsSince(before), Strings{});
  EXPECT_EQ(Blocks(), Strings{});
  tts::TtsClose();
}

// A reset must come first and a flush last, with only write_MBR calls between them. The line "b 56
// 50 126" shows that the b of "Bom" is written with its duration and a pitch target.
TEST_F(Driver, EveryLineIsWrittenAfterAResetAndTheLastIsFollowedByAFlush) {
  UseFakeLibrary();
  ASSERT_TRUE(Start());
  const std::size_t before = Calls().size();
  EXPECT_TRUE(tts::TtsSpeak("Bom dia."));
  const Strings calls = CallsSince(before);
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls.front(), "reset_MBR");
  EXPECT_EQ(calls.back(), "flush_MBR");
  for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].rfind("write_MBR ", 0), 0u) << calls[i];
    // The bound leaves out the last write before the flush, which this test allows to be empty.
    if (i + 2 < calls.size()) {
      EXPECT_NE(calls[i], "write_MBR ") << "empty lines are skipped";
    }
  }
  EXPECT_NE(std::find(calls.begin(), calls.end(), "write_MBR b 56 50 126"), calls.end());
  tts::TtsClose();
}

TEST_F(Driver, ARefusedLineResetsTheSynthesizerTheRestIsStillSentAndTheResultIsFalse) {
  UseFakeLibrary(16, 0, "d");
  ASSERT_TRUE(Start());
  const std::size_t before = Calls().size();
  EXPECT_FALSE(tts::TtsSpeak("Bom dia a todos."));
  const Strings calls = CallsSince(before);
  const auto refused = std::find_if(calls.begin(), calls.end(),
                                    [](const std::string& c) { return c.rfind("write_MBR d ", 0) == 0; });
  ASSERT_NE(refused, calls.end());
  ASSERT_NE(refused + 1, calls.end());
  EXPECT_EQ(*(refused + 1), "reset_MBR");
  const auto rest = std::find_if(refused + 1, calls.end(),
                                 [](const std::string& c) { return c.rfind("write_MBR s2 ", 0) == 0; });
  EXPECT_NE(rest, calls.end()) << "the last sound of \"todos\" is still written";
  EXPECT_EQ(calls.back(), "flush_MBR");
  tts::TtsClose();
}

// The play buffer goes to the player whenever the next samples would bring it to 16,000 bytes,
// so every chunk but the last holds less than half a second and nothing is lost.
TEST_F(Driver, SoundIsPlayedInChunksOfAboutHalfASecondWhileSynthesisGoesOn) {
  UseFakeLibrary();
  ASSERT_TRUE(Start());
  const std::size_t before = Calls().size();
  ASSERT_TRUE(tts::TtsSpeak("O Oralis lê textos em voz alta, palavra por palavra, para quem não "
                            "pode ler a tela."));
  const Strings calls = CallsSince(before);
  const Strings blocks = Blocks();
  // Each block string starts with its byte count, which std::stol reads.
  ASSERT_GE(blocks.size(), 3u);
  long total = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const long bytes = std::stol(blocks[i]);
    total += bytes;
    if (i + 1 == blocks.size()) break;
    EXPECT_LT(bytes, 16000) << i;
    // 400 ms at 32 bytes a millisecond is 12,800 bytes, so every chunk but the last must hold more
    // than 3,200 bytes.
    EXPECT_GT(bytes, 16000 - 400 * 32) << i << ": no phoneme is longer than 400 ms";
  }
  EXPECT_EQ(total, WrittenMs(calls) * 32) << "16 samples of 2 bytes a millisecond";
  EXPECT_TRUE(Traced("wave-open 16000 16 1"));
  tts::TtsClose();
}

// A player that notes how many lines the library had been given when each chunk came.
std::vector<std::size_t> callsAtChunk;
platform::LibraryHandle fakeForPlayer = nullptr;
void NotingPlayer(WaveBuffer&) {
  // fake_log returns the whole log, one line for each call, so its newlines count the calls made
  // so far.
  auto log = reinterpret_cast<const char* (*)()>(platform::GetProcAddress(fakeForPlayer, "fake_log"));
  const std::string text = log();
  callsAtChunk.push_back(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
}

TEST_F(Driver, TheFirstChunkIsPlayedBeforeTheLastLineIsWritten) {
  UseFakeLibrary();
  ASSERT_TRUE(Start());
  fakeForPlayer = fake;
  tts::SetTtsPlayer(NotingPlayer);
  ASSERT_TRUE(tts::TtsSpeak("Uma frase longa o bastante para mais de um pedaço de som, dita "
                            "devagar e com calma."));
  tts::SetTtsPlayer(nullptr);
  ASSERT_GE(callsAtChunk.size(), 2u);
  // At least five more calls must be logged after the first chunk arrives, so playback starts
  // while lines are still being written.
  EXPECT_LT(callsAtChunk.front() + 5, Calls().size());
  tts::TtsClose();
}

// 50 samples are 100 bytes, padded to 256. 128 samples fill exactly 256 bytes. 129 samples give
// 258 bytes with no padding. 20,000 samples are 40,000 bytes, which come as chunks of 32,000 and
// 8,000.
TEST_F(Driver, TheLastChunkIsPaddedWithSilenceTo256Bytes) {
  const struct {
    int flushSamples;
    Strings sizes;
  } cases[] = {
      {50, {"256"}}, {128, {"256"}}, {129, {"258"}}, {20000, {"32000", "8000"}},
  };
  for (const auto& c : cases) {
    trace.clear();
    UseFakeLibrary(0, c.flushSamples);  // every sample comes with the flush
    ASSERT_TRUE(Start());
    ASSERT_TRUE(tts::TtsSpeak("Oi."));
    Strings sizes;
    for (const std::string& block : Blocks()) sizes.push_back(block.substr(0, block.find(' ')));
    EXPECT_EQ(sizes, c.sizes) << c.flushSamples;
    tts::TtsClose();
    // Each case frees its own handle and stops the wave output, so the next case starts with a
    // fresh load and a fresh wave open.
    platform::FreeLibrary(fake);
    fake = nullptr;
    StopWave();
  }
  // 50 samples 1, 2, ... 50 and 156 zero bytes.
  std::vector<std::uint8_t> expected(256, 0);
  for (int k = 0; k < 50; ++k) expected[2 * k] = static_cast<std::uint8_t>(k + 1);
  trace.clear();
  UseFakeLibrary(0, 50);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(tts::TtsSpeak("Oi."));
  // A block string is its size followed by the CRC of its bytes in eight hex digits.
  EXPECT_EQ(Blocks(), Strings{"256 " + Hex8(Crc32(expected))});
  tts::TtsClose();
}

// With both speed settings switched on, the output must still open as 16,000 Hz, 16 bits and one
// channel, and both flags must read true again afterwards.
TEST_F(Driver, TheWaveSpeedSettingsAreOffWhileTheEngineQueuesAndComeBackAfter) {
  UseFakeLibrary();
  ASSERT_TRUE(Start());
  WaveFastRate = WaveCutPeriods = true;
  ASSERT_TRUE(tts::TtsSpeak("Bom dia."));
  EXPECT_TRUE(Traced("wave-open 16000 16 1")) << "neither a faster rate nor 8 bits";
  EXPECT_TRUE(WaveFastRate);
  EXPECT_TRUE(WaveCutPeriods);
  tts::TtsClose();
}

class Adapter : public tessel_test::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    UseBuiltData();
  }
  std::vector<unsigned> TakeMessages() {
    std::vector<unsigned> ids;
    // Reads messages until none are left, so each call sees only those posted since the last one.
    for (platform::Message m; platform::PeekMessage(m);) ids.push_back(m.id);
    return ids;
  }
  static bool Has(const std::vector<unsigned>& ids, unsigned id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
};

// TesselBusy must report true while speech plays. A character posted to the console window must
// make it report false, reset the wave output and post a wake message, and the character must
// still be readable afterwards.
TEST_F(Adapter, BusyWithAKeyWaitingStopsPlaybackKeepsTheKeyAndWakesTheWaits) {
  UseFakeLibrary();
  ASSERT_TRUE(TesselStart(1, 0, 0));
  TesselSpeak("Bom dia a todos os que ouvem.");
  EXPECT_TRUE(Has(TakeMessages(), MsgTesselWake));
  EXPECT_TRUE(TesselBusy(false));
  EXPECT_TRUE(Has(TakeMessages(), MsgTesselWake));
  platform::PostMessage(ConsoleWindow(), platform::MsgChar, 'x');
  EXPECT_FALSE(TesselBusy(false));
  EXPECT_TRUE(Traced("wave-reset"));
  EXPECT_TRUE(Has(TakeMessages(), MsgTesselWake));
  EXPECT_FALSE(TesselBusy(false));
  EXPECT_EQ(ReadKeyCode(), 'x') << "the key stays queued for the caller";
  TesselClose();
}

// Closing must not cut the sound: there must be no wave-reset, a wave-close must follow, and
// close_MBR must be the only library call.
TEST_F(Adapter, CloseWaitsForTheEndOfPlaybackThenReleasesTheLibrary) {
  UseFakeLibrary();
  ASSERT_TRUE(TesselStart(1, 0, 0));
  TesselSpeak("Bom dia.");
  const std::size_t before = Calls().size();
  TesselClose();
  EXPECT_FALSE(Traced("wave-reset")) << "nothing is cut";
  EXPECT_TRUE(Traced("wave-close"));
  EXPECT_EQ(CallsSince(before), Strings{"close_MBR"});
  EXPECT_FALSE(tts::MbrolaLoaded());
}

// Speed steps shorten every phoneme by 1/15 of the length at rate 0 (factor 0.8); pitch steps
// raise it by 1/11. The durations and pitches reach the library in the written lines.
TEST_F(Adapter, RateAndPitchStepsReachTheLines) {
  UseFakeLibrary();
  // Each run starts the engine anew at the given speed and pitch, then speaks, stops and closes,
  // and returns only the calls of that run.
  const auto linesAt = [&](int speed, int pitch) {
    EXPECT_TRUE(TesselStart(1, speed, pitch));
    const std::size_t before = Calls().size();
    TesselSpeak("Bom dia.");
    TesselStop();
    tts::TtsClose();
    return CallsSince(before);
  };
  const Strings normal = linesAt(0, 0);
  const Strings fast = linesAt(3, 0);
  const Strings high = linesAt(0, 11);
  // Returns word index (0 being the phoneme name) of the first line for that phoneme, read as a
  // number, or 0 when the phoneme never appears.
  const auto field = [](const Strings& calls, const std::string& phoneme, int index) {
    for (const std::string& c : calls) {
      if (c.rfind("write_MBR " + phoneme + " ", 0) != 0) continue;
      std::istringstream words(c.substr(10));
      std::string word;
      for (int i = 0; i <= index; ++i) words >> word;
      return std::stod(word);
    }
    return 0.0;
  };
  ASSERT_GT(field(normal, "b", 1), 0);
  // Speed 3 lowers the factor from 0.8 to 0.8 - 3/15 = 0.6, so durations shrink to 0.75 of normal.
  // Index 3 is the first pitch target, and 11 steps of 1/11 double it.
  EXPECT_NEAR(field(fast, "b", 1) / field(normal, "b", 1), 0.6 / 0.8, 0.05);
  EXPECT_NEAR(field(high, "b", 3) / field(normal, "b", 3), 2.0, 0.05);
}

}  // namespace
