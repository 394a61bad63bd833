// Golden outputs at two levels: a text to the phoneme lines the engine writes to the library,
// and those lines to a CRC of the samples the real library makes of them. With
// ORALIS_UPDATE_GOLDEN=1 the files of golden/ are written anew instead of compared.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/wave_fixture.h"
#include "tessel_fixture.h"
#include "tts/mbrola.h"
#include "tts/orTessel.h"
#include "tts/uttsTessel.h"

namespace {

using tessel_test::Strings;

// Each name gives the stem of two golden files, name.pho and name.crc.
const struct {
  const char* name;
  const char* text;  // UTF-8
} kTexts[] = {
    {"greeting", "Bom dia. O Oralis lê textos em voz alta."},
    {"question", "Quanto custa um pão quente? Custa 35 centavos, Sr. João!"},
    {"numbers", "No dia 3 de março de 2024, às 14 horas, 1.250 pessoas chegaram."},
};

// Only a value whose first character is '1' turns on updating; unset or any other value means the
// files are compared.
bool Updating() {
  const char* update = std::getenv("ORALIS_UPDATE_GOLDEN");
  return update && *update == '1';
}

// The golden files sit in the source tree, so updating rewrites the files kept with the sources.
std::string GoldenPath(const std::string& name, const char* suffix) {
  return std::string(ORALIS_SOURCE_DIR) + "/tests/tessel/golden/" + name + suffix;
}

// A missing file reads as an empty list, so the comparison fails and the second test's check for
// an empty list stops that case.
Strings ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Strings lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void WriteLines(const std::string& path, const Strings& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\n";
}

// The sample bytes of every chunk that TtsSpeak hands to KeepChunk, collected in the order they
// are played.
std::vector<std::uint8_t> saidBytes;
void KeepChunk(WaveBuffer& chunk) {
  const ParsedWave wave = ParseWaveBuffer(chunk);
  saidBytes.insert(saidBytes.end(), wave.data, wave.data + wave.dataLength);
}

class Golden : public tessel_test::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    UseBuiltData();
  }
};

// While updating, each file is written just before it is compared, so the comparison passes by
// construction.
TEST_F(Golden, TextsToTheLinesWrittenToTheLibrary) {
  UseFakeLibrary();
  ASSERT_TRUE(TesselStart(1, 0, 0));
  for (const auto& t : kTexts) {
    const std::size_t before = Calls().size();
    TesselSpeak(tessel_test::A(t.text));
    TesselStop();
    Strings lines;
    for (const std::string& call : CallsSince(before))
      if (call.rfind("write_MBR ", 0) == 0) lines.push_back(call.substr(10));
    if (Updating()) WriteLines(GoldenPath(t.name, ".pho"), lines);
    EXPECT_EQ(lines, ReadLines(GoldenPath(t.name, ".pho"))) << t.text;
  }
  TesselClose();
}

// The golden lines go straight to the real library, and the byte count and CRC of its output are
// checked against the .crc file. The same text spoken through TtsSpeak must then give identical
// bytes.
TEST_F(Golden, LinesToTheSamplesOfTheRealLibraryAndTheSameThroughTheEngine) {
  UseRealLibrary();
  ASSERT_TRUE(TesselStart(1, 0, 0));
  for (const auto& t : kTexts) {
    const Strings lines = ReadLines(GoldenPath(t.name, ".pho"));
    ASSERT_FALSE(lines.empty()) << t.name;
    std::vector<std::uint8_t> bytes;
    std::vector<short> staging(16000);
    const auto drain = [&] {
      for (int n; (n = tts::read_MBR(staging.data(), 16000)) > 0;) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(staging.data());
        // Each 16-bit sample takes two bytes.
        bytes.insert(bytes.end(), b, b + 2 * n);
      }
    };
    tts::reset_MBR();
    for (const std::string& line : lines) {
      // std::getline drops the newline, so each line is sent again with the CR LF ending the
      // library gets from the engine.
      tts::write_MBR((line + "\r\n").c_str());
      EXPECT_EQ(tts::lastError_MBR(), 0) << line;
      drain();
    }
    tts::flush_MBR();
    drain();
    // The sum is the byte count and the CRC in hex on one line.
    const std::string sum = std::to_string(bytes.size()) + " " + Hex8(Crc32(bytes));
    if (Updating()) WriteLines(GoldenPath(t.name, ".crc"), {sum});
    EXPECT_EQ(Strings{sum}, ReadLines(GoldenPath(t.name, ".crc"))) << t.name;

    saidBytes.clear();
    tts::SetTtsPlayer(KeepChunk);
    EXPECT_TRUE(tts::TtsSpeak(tessel_test::A(t.text)));
    tts::SetTtsPlayer(nullptr);
    EXPECT_EQ(saidBytes.size(), bytes.size()) << t.name;
    EXPECT_EQ(Hex8(Crc32(saidBytes)), Hex8(Crc32(bytes))) << t.name;
  }
  TesselClose();
}

}  // namespace
