// Free text through engine type 3 from the speaking line editor, with the real library, the
// built voice and data, on the headless backend.
#include <string>

#include "console/OrCrt.h"
#include "engines/orengine.h"
#include "speech/oredit.h"
#include "speech/ormensag.h"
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

}  // namespace
