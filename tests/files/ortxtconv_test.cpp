// The block conversion of the converter, by function and through `oralis convert`.
#include "files/ortxtconv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/command_run.h"
#include "../support/file_fixture.h"
#include "platform/codepage.h"

namespace {

// Each call makes a new folder in /tmp; the tests do not remove it.
std::string TempFolder() {
  char name[] = "/tmp/ortxtconv_XXXXXX";
  return mkdtemp(name);
}

// The 256 byte values in order, 0 to 255, so every table entry is run once.
std::string AllBytes() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

// What the platform's tables alone give, with the two replacements of "A".
std::string Expected(std::string bytes, Direction direction) {
  if (direction == Direction::ToIbm) {
    platform::CharToOem(bytes.data(), bytes.data(), bytes.size());
    return bytes;
  }
  // Only the direction towards ANSI gets the two replacements after the table, matching the first
  // case of the 437 test.
  platform::OemToChar(bytes.data(), bytes.data(), bytes.size());
  for (char& c : bytes) {
    if (c == '\xE4') c = '\xE3';
    if (c == '\xF6') c = '\xF5';
  }
  return bytes;
}

// The string is taken by value and converted in place, so the caller's copy stays unchanged.
std::string Converted(std::string bytes, Direction direction) {
  ConvertBlock(bytes.data(), bytes.size(), direction);
  return bytes;
}

}  // namespace

TEST(ConvertBlock, TableOfBytesOnCodePage437) {
  // The code page is set for the process before each group of cases, since the tables depend on
  // it.
  platform::SetOemCodePage(437);
  const struct {
    Direction direction;
    std::string source, target;
  } cases[] = {
      {Direction::ToAnsi, "\x84\x94", "\xE3\xF5"},  // 437's "ä" and "ö" become "ã" and "õ"
      {Direction::ToAnsi, "\x82 e \x87", "\xE9 e \xE7"},
      {Direction::ToIbm, "\xE4\xF6", "\x84\x94"},  // no replacement towards IBM
      {Direction::ToIbm, "\xE9 e \xE7", "\x82 e \x87"},
      {Direction::ToIbm, "plain text\r\n", "plain text\r\n"},
      {Direction::ToAnsi, "plain text\r\n", "plain text\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Converted(c.source, c.direction), c.target) << c.source;
}

TEST(ConvertBlock, EveryByteGoesThroughThePlatformTablesInBothDirections) {
  // Three OEM code pages are checked, each in both directions.
  for (int codePage : {850, 437, 860}) {
    platform::SetOemCodePage(codePage);
    for (Direction direction : {Direction::ToIbm, Direction::ToAnsi})
      EXPECT_EQ(Converted(AllBytes(), direction), Expected(AllBytes(), direction)) << codePage;
  }
}

TEST(ConvertFile, BlocksAcrossTheBoundaryAndEmptySources) {
  platform::SetOemCodePage(850);
  const std::string folder = TempFolder();
  // Sizes 0 and 1, exactly one block, one block plus a byte, and several blocks with a tail check
  // the edges of the block loop.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, ConvertBlockSize, ConvertBlockSize + 1,
                           3 * ConvertBlockSize + 17}) {
    std::string bytes;
    // The content depends on the position and the size, so each file is different; for a size of 1
    // the only byte is 1.
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 7 + size) % 256);
    WriteAll(folder + "/in", bytes);
    // The target starts with unrelated content, so the test checks that it is truncated and not
    // merely overwritten at the start.
    WriteAll(folder + "/out", "old contents to be emptied");
    for (Direction direction : {Direction::ToIbm, Direction::ToAnsi}) {
      ASSERT_EQ(ConvertFile(folder + "/in", folder + "/out", direction), ConvertResult::Done);
      EXPECT_EQ(ReadAll(folder + "/out"), Expected(bytes, direction)) << size;
    }
  }
}

TEST(ConvertFile, FailuresLeaveTheSourceAlone) {
  const std::string folder = TempFolder();
  const std::string source = folder + "/in.txt";
  const std::string contents = "conte\xFA" "do\r\n";
  WriteAll(source, contents);
  // A hard link gives the source a second name that is the same file.
  ASSERT_EQ(link(source.c_str(), (folder + "/hard.txt").c_str()), 0);
  const struct {
    std::string source, target;
    ConvertResult result;
  } cases[] = {
      {source, source, ConvertResult::SameFile},
      {source, folder + "/./IN.TXT", ConvertResult::SameFile},  // spelt otherwise
      {source, folder + "/hard.txt", ConvertResult::SameFile},
      {folder + "/missing.txt", folder + "/out.txt", ConvertResult::SourceMissing},
      {source, folder + "/no folder/out.txt", ConvertResult::TargetFailed},
      {source, "/dev/full", ConvertResult::WriteFailed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertFile(c.source, c.target, Direction::ToAnsi), c.result) << c.target;
    // In every failing case the source keeps its original bytes.
    EXPECT_EQ(ReadAll(source), contents) << c.target;
  }
  // No case ever creates out.txt; the missing-source case is the only one that names it.
  EXPECT_FALSE(platform::FileExists(folder + "/out.txt"));  // not created for a missing source
}

TEST(ConvertFile, ReadOnlySourceConverts) {
  const std::string folder = TempFolder();
  WriteAll(folder + "/in", "\x84");
  // The source is made read-only, showing that it only needs to be readable.
  chmod((folder + "/in").c_str(), 0444);
  platform::SetOemCodePage(437);
  EXPECT_EQ(ConvertFile(folder + "/in", folder + "/out", Direction::ToAnsi), ConvertResult::Done);
  // With code page 437, 0x84 goes through the table and the replacement, giving 0xE3.
  EXPECT_EQ(ReadAll(folder + "/out"), "\xE3");
}

TEST(ConvertCopy, ATargetWhoseFolderWasRemovedHasFailed) {
  for (const bool removed : {false, true}) {
    const std::string folder = TempFolder();
    WriteAll(folder + "/in", "abc");
    mkdir((folder + "/sub").c_str(), 0755);
    const platform::FileHandle in = platform::OpenFile(folder + "/in", platform::OpenMode::Read);
    const platform::FileHandle out =
        platform::OpenFile(folder + "/sub/out", platform::OpenMode::Create);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    // Both handles stay open in either case; only when removed is true does the name passed
    // alongside them no longer exist.
    if (removed) {
      unlink((folder + "/sub/out").c_str());
      rmdir((folder + "/sub").c_str());
    }
    EXPECT_EQ(ConvertCopy(in, out, folder + "/sub/out", Direction::ToIbm),
              removed ? CopyResult::WriteFailed : CopyResult::Done);
    platform::CloseFile(in);
    platform::CloseFile(out);
  }
}

namespace {

// Standard error only.
CommandRun Tool(const std::string& folder, const std::string& arguments) {
  // The shell applies "2>&1" before ">/dev/null", so standard error goes to the captured output
  // while standard output is thrown away.
  return RunCommand("cd '" + folder + "' && env ORALIS_OEMCP=437 '" + ORALIS_TOOL_PROGRAM +
                    "' convert " + arguments + " 2>&1 >/dev/null");
}

}  // namespace

TEST(OralisConvert, ConvertsBothWaysAndSaysWhatFailed) {
  const std::string folder = TempFolder();
  // A hard link, a subfolder and a file with a UTF-8 name give the command its failure and
  // encoding cases.
  WriteAll(folder + "/dos.txt", "\x84\x94 \x82\r\n");
  WriteAll(folder + "/win.txt", "\xE4\xE9\r\n");
  ASSERT_EQ(link((folder + "/dos.txt").c_str(), (folder + "/hard.txt").c_str()), 0);
  mkdir((folder + "/sub").c_str(), 0755);
  WriteAll(folder + "/a\xC3\xA7\xC3\xA3o.txt", "\x87\x84o");  // UTF-8 names on the host
  const struct {
    std::string arguments;
    int status;
    std::string message;  // part of the error text, empty for none
  } cases[] = {
      {"--to ansi dos.txt a.txt", 0, ""},
      {"--to ibm win.txt b.txt", 0, ""},
      {"--to ansi dos.txt dos.txt", 1, "the target is the source itself"},
      {"--to ansi dos.txt ./DOS.TXT", 1, "the target is the source itself"},
      {"--to ansi dos.txt nowhere/c.txt", 1, "cannot create the target"},
      {"--to ansi dos.txt /dev/full", 1,
       "cannot write the target: No space left on device; it keeps the blocks"},
      {"--to ansi dos.txt hard.txt", 1, "the target is the source itself"},
      {"--to ansi dos.txt sub/../dos.txt", 1, "the target is the source itself"},
      {"--to ansi missing.txt c.txt", 1, "cannot open the source: No such file or directory"},
      {"--to ansi sub c.txt", 1, "cannot open the source: Is a directory"},
      {"--to ansi dos.txt sub", 1, "cannot create the target: Is a directory"},
      {"--to ansi dos.txt /proc/c.txt", 1, "cannot create the target"},
      // Reading this process's memory from address 0 fails with an input/output error.
      {"--to ansi /proc/self/mem empty.txt", 1,
       "cannot read the source: Input/output error; the target is incomplete"},
      {"--to ansi 'a\xC3\xA7\xC3\xA3o.txt' 'sa\xC3\xAD" "da.txt'", 0, ""},
      {"--to utf8 dos.txt c.txt", 2, "usage"},
      {"dos.txt c.txt", 2, "usage"},
      {"--to ansi dos.txt", 2, "usage"},
  };
  for (const auto& c : cases) {
    const CommandRun run = Tool(folder, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    // With no expected message there has to be no error text at all; otherwise only a part of the
    // text has to match.
    if (c.message.empty()) EXPECT_EQ(run.output, "") << c.arguments;
    else EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
  }
  // a.txt holds dos.txt passed through the 437 table with the two replacements towards ANSI.
  EXPECT_EQ(ReadAll(folder + "/a.txt"), "\xE3\xF5 \xE9\r\n");
  EXPECT_EQ(ReadAll(folder + "/b.txt"), "\x84\x82\r\n");
  EXPECT_EQ(ReadAll(folder + "/dos.txt"), "\x84\x94 \x82\r\n");
  EXPECT_FALSE(platform::FileExists(folder + "/c.txt"));
  // The failed read still leaves an empty target behind, unlike c.txt, which no failing case
  // creates.
  EXPECT_TRUE(platform::FileExists(folder + "/empty.txt"));
  EXPECT_EQ(ReadAll(folder + "/empty.txt"), "");
  // The UTF-8 names worked, and their content was converted like any other file.
  EXPECT_EQ(ReadAll(folder + "/sa\xC3\xAD" "da.txt"), "\xE7\xE3o");
}
