// Fuzzes the diphone database loader and the synthesis over it: the input is three 16-bit
// little-endian lengths, then INDEX, DATA and WAVE of those lengths (any bytes, zeros included),
// then PHONETIC. The index, the data file and the letter sound "_97.wav" are written to a
// temporary database folder, loaded through ORALIS.INI, and every entry, the letter
// sound and the phonetic string are played into a buffer that is checked at each flush.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "diphone/ordifone.h"
#include "fuzz/fuzz_files.h"

namespace {

const std::string& Folder() { return fuzz::TempFolder("fuzz_diphone"); }

void WriteFile(const std::string& name, std::string_view content) {
  fuzz::WriteFile(Folder(), name.c_str(), content);
}

void SetUpFolders() {
  static const bool done = [] {
    for (const char* dir : {"/win", "/let", "/dif"}) {
      if (std::system(("mkdir -p " + Folder() + dir).c_str()) != 0) std::abort();
    }
    WriteFile("win/ORALIS.INI", "[TRADUTOR]\ndirLetras=" + Folder() + "/let\nDIRDIFONES=" +
                                    Folder() + "/dif\n");
    WriteFile("dif/regras.rgr", "(A)=a|\n");
    WriteFile("dif/portug.exc", "casa=kAza\n");
    setenv("ORALIS_WINDIR", (Folder() + "/win").c_str(), 1);
    return true;
  }();
  (void)done;
}

std::size_t TakeLength(std::string_view& input) {
  if (input.size() < 2) return 0;
  const std::size_t length =
      static_cast<unsigned char>(input[0]) | static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8;
  input.remove_prefix(2);
  return length;
}

// The next length bytes of the input, or what is left of it.
std::string_view TakePart(std::string_view& input, std::size_t length) {
  const std::string_view part = input.substr(0, length);
  input.remove_prefix(part.size());
  return part;
}

// A flushed buffer never holds more than the 63,956 samples after its header.
void CheckBuffer(WaveBuffer& buffer) {
  if (buffer.size() != SynthBufferBytes) std::abort();
  const std::uint32_t length = buffer[40] | buffer[41] << 8 | buffer[42] << 16 |
                               static_cast<std::uint32_t>(buffer[43]) << 24;
  if (length == 0 || length > SynthBufferBytes - SynthHeaderBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpFolders();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t indexLength = TakeLength(input), dataLength = TakeLength(input),
                    waveLength = TakeLength(input);
  const std::string_view indexImage = TakePart(input, indexLength);
  WriteFile("dif/DIFONES2.IND", indexImage);
  WriteFile("dif/DIFONES2.DIF", TakePart(input, dataLength));
  WriteFile("let/_97.wav", TakePart(input, waveLength));
  SetSynthPlayer(CheckBuffer);
  if (LoadSynthData() != 0) std::abort();
  if (DiphoneIndex().size() != indexImage.size() / DiphoneIndexEntryBytes) std::abort();
  std::string all;
  for (const DiphoneIndexEntry& entry : DiphoneIndex()) {
    PlayIndexedUnit(entry.name, false, 1.0);  // an unsorted index may miss: no check
    all += "[" + entry.name.substr(entry.name.empty() ? 0 : 1) + "]";
  }
  AppendLetterSound("_97");
  SpeakPhonetic(all + std::string(input));
  FreeSynthData();
  return 0;
}
