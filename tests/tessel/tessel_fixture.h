// What the engine's tests share: a settings folder of their own (ORALIS.INI and REGISTRY.TXT),
// the library they load, the calls the logging stand-in saw, and the blocks of the trace.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/codepage.h"
#include "platform/dynlib.h"
#include "platform/trace.h"

namespace tessel_test {

using Strings = std::vector<std::string>;

inline std::string A(const std::string& utf8) { return platform::Utf8ToAnsi(utf8); }

class Engine : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = std::string(ORALIS_BINARY_DIR) + "/tessel_" + info->test_suite_name() + "_" + info->name();
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    setenv("ORALIS_WINDIR", dir.c_str(), 1);
    unsetenv("ORALIS_REGISTRY");
    platform::StartHeadless("");
    platform::CaptureTrace(&trace);
  }
  void TearDown() override {
    platform::CaptureTrace(nullptr);
    platform::FreeLibrary(fake);
  }

  void Write(const std::string& name, const std::string& utf8) {
    std::ofstream(dir + "/" + name, std::ios::binary) << A(utf8);
  }
  // ORALIS.INI with the built data folder and the voice database registered as "oralis-br1".
  void UseBuiltData() {
    Write("ORALIS.INI", std::string("[TESSELTTS]\nDIR=") + TESSEL_DATA_DIR +
                            "/\nBASE=portug\nMBROLA_DB=oralis-br1\n");
    Write("REGISTRY.TXT",
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\oralis-br1]\n@=\"" +
              std::string(TESSEL_VOICE) + "\"\n");
  }
  void UseRealLibrary() { setenv("ORALIS_LIBRARY_DIR", TESSEL_REAL_LIBRARY_DIR, 1); }
  // The logging stand-in, held open by the test so that its log outlives the engine's unloading.
  void UseFakeLibrary(int samplesPerMs = 16, int flushSamples = 0, const char* unknown = "") {
    setenv("ORALIS_LIBRARY_DIR", TESSEL_FAKE_LIBRARY_DIR, 1);
    fake = platform::LoadLibrary("mbrola.dll");
    ASSERT_NE(fake, nullptr);
    auto configure = reinterpret_cast<void (*)(int, int, const char*)>(
        platform::GetProcAddress(fake, "fake_configure"));
    ASSERT_NE(configure, nullptr) << "the stand-in was loaded";
    configure(samplesPerMs, flushSamples, unknown);
  }
  // The calls the stand-in has seen, one a line.
  Strings Calls() {
    auto log = reinterpret_cast<const char* (*)()>(platform::GetProcAddress(fake, "fake_log"));
    Strings calls;
    std::istringstream lines(log ? log() : "");
    for (std::string line; std::getline(lines, line);) calls.push_back(line);
    return calls;
  }
  // The calls after the first n.
  Strings CallsSince(std::size_t n) {
    const Strings all = Calls();
    return Strings(all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end());
  }
  // "BYTES CRC" of every wave-block line of the trace.
  Strings Blocks() const {
    Strings blocks;
    for (const std::string& line : trace)
      if (std::size_t at = line.find(" wave-block "); at != std::string::npos)
        blocks.push_back(line.substr(at + 12));
    return blocks;
  }
  bool Traced(const std::string& event) const {
    for (const std::string& line : trace)
      if (line.find(" " + event) != std::string::npos) return true;
    return false;
  }

  std::string dir;
  Strings trace;
  platform::LibraryHandle fake = nullptr;
};

}  // namespace tessel_test
