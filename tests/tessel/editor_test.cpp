// Free text through engine type 3 from the speaking line editor, with the real library, the
// built voice and data, on the headless backend.
#include <fstream>
#include <sstream>
#include <string>

#include "console/OrCrt.h"
#include "engines/orengine.h"
#include "speech/oredit.h"
#include "speech/orfala.h"
#include "speech/ormensag.h"
#include "speech/ortexto.h"
#include "tessel_fixture.h"

namespace {

class EditorThroughTheEngine : public tessel_test::Engine {};

TEST_F(EditorThroughTheEngine, TheWholeFieldIsSpokenByThePortugueseEngine) {
  UseBuiltData();
  UseRealLibrary();
  platform::StartHeadless("type bom dia\nkey ctrl+F1\nkey Enter\n");
  platform::CaptureTrace(&trace);
  EngineActive = EngineStart(1, 0, 0, 3);
  ASSERT_TRUE(EngineActive);
  TypingEcho = false;
  std::string text;
  MoveCursor(1, 3);
  EXPECT_EQ(EditField(text, 1, 3, 40, 40, true), 13);
  EXPECT_EQ(text, "bom dia");
  EngineClose();
  EXPECT_TRUE(Traced("engine-start 3 ok"));
  EXPECT_TRUE(Traced("engine-speak bom dia"));
  EXPECT_TRUE(Traced("wave-open 16000 16 1"));
  long bytes = 0;
  for (const std::string& block : Blocks()) bytes += std::stol(block);
  EXPECT_GT(bytes, 32000 / 2) << "more than half a second of speech";
  EXPECT_FALSE(Traced("wave-reset")) << "the Enter waited for the end of the sound";
}

// The settings and registry files that the build installs, with only SAPI switched on: the
// speech start-up starts the Portuguese engine, and free text is spoken by it.
TEST_F(EditorThroughTheEngine, TheInstalledSettingsWithSapiOnSpeakFreeTextThroughTheEngine) {
  const std::string data = std::string(TESSEL_DATA_DIR) + "/..";
  std::stringstream ini;
  ini << std::ifstream(data + "/ORALIS.INI", std::ios::binary).rdbuf();
  std::string settings = ini.str();
  const std::size_t sapi = settings.find("\nSAPI=N");
  ASSERT_NE(sapi, std::string::npos) << "the installed settings leave the engine off";
  settings.replace(sapi, 7, "\nSAPI=Sim");
  std::ofstream(dir + "/ORALIS.INI", std::ios::binary) << settings;
  std::ofstream(dir + "/REGISTRY.TXT", std::ios::binary)
      << std::ifstream(data + "/REGISTRY.TXT", std::ios::binary).rdbuf();
  UseRealLibrary();

  StartSpeech(0, "");
  ASSERT_TRUE(EngineActive);
  SpeakText("Bom dia.");
  EndSpeech();
  EXPECT_TRUE(Traced("engine-start 3 ok"));
  EXPECT_TRUE(Traced("engine-speak Bom dia."));
  EXPECT_TRUE(Traced("wave-open 16000 16 1"));
  EXPECT_FALSE(Blocks().empty());
}

}  // namespace
