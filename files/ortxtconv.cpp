/*
 * Converts text between the OEM and Windows code pages. ConvertFile opens the source, refuses a
 * target that is the same file, creates the target and passes both handles to ConvertCopy, which
 * reads ConvertBlockSize blocks, converts each in place with ConvertBlock and writes it out.
 * ToAnsi goes through a 256-entry table kept in statics; ToIbm calls the platform conversion
 * directly.
 */
#include "files/ortxtconv.h"

#include <vector>

#include "platform/codepage.h"

namespace {

// OEM to the Windows code page with the two replacements ("\xE4" -> "\xE3", "\xF6" -> "\xF5")
// folded in, so a block is converted in one pass; made again when the OEM code page changes.
const unsigned char* ToAnsiTable() {
  static int codePage = 0;
  static unsigned char table[256];
  // The table is rebuilt whenever the current OEM code page differs from the one it was last built
  // for.
  if (codePage != platform::OemCodePage()) {
    codePage = platform::OemCodePage();
    char bytes[256];
    // Each byte starts as its own value, so after OemToChar bytes[b] holds the converted form of
    // b, ready to use as a lookup table.
    for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
    platform::OemToChar(bytes, bytes, sizeof bytes);
    for (int b = 0; b < 256; ++b) {
      const char c = bytes[b] == '\xE4' ? '\xE3' : bytes[b] == '\xF6' ? '\xF5' : bytes[b];
      table[b] = static_cast<unsigned char>(c);
    }
  }
  return table;
}

}  // namespace

void ConvertBlock(char* bytes, std::size_t count, Direction direction) {
  if (direction == Direction::ToIbm) {
    platform::CharToOem(bytes, bytes, count);
    return;
  }
  const unsigned char* table = ToAnsiTable();
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<char>(table[static_cast<unsigned char>(bytes[i])]);
}

CopyResult ConvertCopy(platform::FileHandle source, platform::FileHandle target,
                       const std::string& targetName, Direction direction) {
  std::vector<char> block(ConvertBlockSize);
  for (;;) {
    // A negative count is a read error; zero means end of file and ends the loop.
    const std::int64_t count = platform::ReadFile(source, block.data(), block.size());
    if (count < 0) return CopyResult::ReadFailed;
    if (count == 0) break;
    const auto length = static_cast<std::size_t>(count);
    ConvertBlock(block.data(), length, direction);
    // A short write counts as a failure as well as an error.
    if (platform::WriteFile(target, block.data(), length) != count) return CopyResult::WriteFailed;
  }
  return platform::FileHasName(target, targetName) ? CopyResult::Done : CopyResult::WriteFailed;
}

ConvertResult ConvertFile(const std::string& source, const std::string& target,
                          Direction direction) {
  const platform::FileHandle input = platform::OpenFile(source, platform::OpenMode::Read);
  if (input < 0) return ConvertResult::SourceMissing;
  ConvertResult result = ConvertResult::SameFile;
  if (!platform::SameFile(source, target)) {
    const platform::FileHandle output = platform::OpenFile(target, platform::OpenMode::Create);
    if (output < 0) {
      result = ConvertResult::TargetFailed;
    } else {
      const CopyResult copy = ConvertCopy(input, output, target, direction);
      result = copy == CopyResult::Done         ? ConvertResult::Done
               : copy == CopyResult::ReadFailed ? ConvertResult::ReadFailed
                                                : ConvertResult::WriteFailed;
      platform::CloseFile(output);
    }
  }
  // The input is closed on every path after it opens, including when the target fails.
  platform::CloseFile(input);
  return result;
}
