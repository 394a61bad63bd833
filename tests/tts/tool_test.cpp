// The text side of the engine through the command-line tool: its output, and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_run.h"

namespace {

// Standard output and error together.
CommandRun Tool(const std::string& environment, const std::string& arguments) {
  return RunCommand("env ORALIS_BACKEND=headless " + environment + " '" + ORALIS_TOOL_PROGRAM +
                    "' " + arguments + " 2>&1");
}

}  // namespace

TEST(OralisTool, NormaliseReadsTheAbbreviationsOfTheData) {
  const CommandRun run = Tool("", "normalise 'O Sr. Silva tem 21 anos, à toa.'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "O senhor Silva tem vinte e um  anos, à toa.\n");
}

TEST(OralisTool, PhoWritesTheLinesOfTheVoice) {
  const CommandRun run = Tool("", "pho 'Os amigos?'");
  ASSERT_EQ(run.status, 0) << run.output;
  // Headers as comments, the voicing across the words, the stressed i with its pitch point at
  // 80 %, the question's pause, and no bridge: the voice has every pair used here.
  for (const char* line : {"\n;Os\n", "\nz ", "\n;amigos\n", "\ni ", " 80 ", "\ns2 ", "\n;?\n"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << " in\n" << run.output;
  EXPECT_EQ(run.output.find("\ny 50\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\n_ 50\n"), std::string::npos) << run.output;
}

TEST(OralisTool, RefusalsSayWhy) {
  const struct {
    const char* environment;
    const char* arguments;
    const char* message;
  } cases[] = {
      {"", "pho '   '", "oralis: pho: the text is blank\n"},
      {"ORALIS_TTS_DATA=/nonexistent", "pho casa", "oralis: pho: cannot read /nonexistent/portug.nrl\n"},
      {"ORALIS_TTS_DATA=/nonexistent", "normalise casa",
       "oralis: normalise: cannot read /nonexistent/portug.abr\n"},
  };
  for (const auto& c : cases) {
    const CommandRun run = Tool(c.environment, c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.output, c.message) << c.arguments;
  }
}
