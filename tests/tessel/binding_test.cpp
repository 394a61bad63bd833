// The binding to the synthesizer library: the real library of the build, and a library that
// lacks one entry point.
#include <string>

#include "tessel_fixture.h"
#include "tts/mbrola.h"

namespace {

using tessel_test::Engine;

// A fixture with nothing added, so these tests get the setup of tessel_test::Engine as it stands.
class Binding : public Engine {};

// The real library must load, report a version beginning with "oralis", open the voice at 16,000
// samples a second and turn three phoneme lines into samples; after FreeMbrola it must count as
// unloaded again.
TEST_F(Binding, TheRealLibraryIsLoadedByItsPlainNameAndSpeaks) {
  UseRealLibrary();
  ASSERT_TRUE(tts::LoadMbrola());
  EXPECT_TRUE(tts::MbrolaLoaded());
  char version[64] = "";
  EXPECT_GT(tts::getVersion_MBR(version, sizeof version), 0);
  EXPECT_EQ(std::string(version).rfind("oralis", 0), 0u) << version;
  ASSERT_EQ(tts::init_MBR(TESSEL_VOICE), 0);
  EXPECT_EQ(tts::getFreq_MBR(), 16000);
  // A 50 ms pause, "a" for 120 ms and another 50 ms pause make 220 ms, which at 16 samples a
  // millisecond is 3,520 samples; the tolerance of 320 samples allows 20 ms either way.
  tts::write_MBR("_ 50\r\na 120 50 140\r\n_ 50\r\n");
  tts::flush_MBR();
  short samples[16000];
  int total = 0;
  // read_MBR gives at most 16,000 samples a call, so the loop keeps reading until it returns zero
  // or less.
  for (int n; (n = tts::read_MBR(samples, 16000)) > 0;) total += n;
  EXPECT_EQ(tts::lastError_MBR(), 0);
  EXPECT_NEAR(total, 220 * 16, 16 * 20) << "220 ms at 16,000 samples a second";
  tts::close_MBR();
  tts::FreeMbrola();
  EXPECT_FALSE(tts::MbrolaLoaded());
}

TEST_F(Binding, ALibraryWithoutOneEntryPointIsUnloadedAndNothingIsCalled) {
  // The checks that follow confirm that this library loads and has init_MBR but lacks
  // setParser_MBR, so the refusal by LoadMbrola below comes from that one missing entry point.
  setenv("ORALIS_LIBRARY_DIR", TESSEL_INCOMPLETE_LIBRARY_DIR, 1);
  platform::LibraryHandle incomplete = platform::LoadLibrary("mbrola.dll");
  ASSERT_NE(incomplete, nullptr);
  ASSERT_NE(platform::GetProcAddress(incomplete, "init_MBR"), nullptr);
  ASSERT_EQ(platform::GetProcAddress(incomplete, "setParser_MBR"), nullptr);
  platform::FreeLibrary(incomplete);

  EXPECT_FALSE(tts::LoadMbrola());
  EXPECT_FALSE(tts::MbrolaLoaded());
  // Without a library every call is answered without reaching one.
  short samples[16];
  char text[16] = "x";
  // Each call must return its failure value (-1, 0 or a null pointer); close_MBR and
  // setNoError_MBR return nothing and only have to return without effect.
  EXPECT_EQ(tts::init_MBR("oralis-br1"), -1);
  EXPECT_EQ(tts::write_MBR("a 100\r\n"), -1);
  EXPECT_EQ(tts::read_MBR(samples, 16), -1);
  EXPECT_EQ(tts::lastError_MBR(), 0);
  EXPECT_EQ(tts::getVersion_MBR(text, sizeof text), -1);
  EXPECT_EQ(tts::init_Phone("a", 100), nullptr);
  tts::close_MBR();
  tts::setNoError_MBR(1);

  // A failed load must leave nothing behind that keeps a later load of a complete library from
  // working.
  UseRealLibrary();
  EXPECT_TRUE(tts::LoadMbrola()) << "a complete library still loads afterwards";
  tts::FreeMbrola();
}

// The loader must accept the Windows name in either case, the .so name and a full path, and must
// refuse an unknown name and an empty one.
TEST_F(Binding, LibraryNamesAndEntryPoints) {
  UseRealLibrary();
  const struct {
    const char* name;
    bool loads;
  } cases[] = {
      {"mbrola.dll", true},
      {"MBROLA.DLL", true},
      {"libmbrola.so", true},
      {TESSEL_REAL_LIBRARY_DIR "/libmbrola.so", true},
      {"nosuchlibrary.dll", false},
      {"", false},
  };
  for (const auto& c : cases) {
    platform::LibraryHandle library = platform::LoadLibrary(c.name);
    EXPECT_EQ(library != nullptr, c.loads) << c.name;
    if (!library) continue;
    // Each name that loads must lead to the same entry points: one present and one absent.
    EXPECT_NE(platform::GetProcAddress(library, "appendf0_Phone"), nullptr) << c.name;
    EXPECT_EQ(platform::GetProcAddress(library, "no_such_entry"), nullptr) << c.name;
    platform::FreeLibrary(library);
  }
  EXPECT_EQ(platform::GetProcAddress(nullptr, "init_MBR"), nullptr);
}

}  // namespace
