// Fuzzes the letter-rule and word-exception loaders and the translation: the input is
// RULES \0 EXCEPTIONS \0 TEXT; the two files are written to a temporary folder and loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "diphone/orregras.h"
#include "fuzz/fuzz_files.h"

namespace {

std::string WriteFile(const char* name, std::string_view content) {
  return fuzz::WriteFile(fuzz::TempFolder("fuzz_letter_rules"), name, content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view rules = fuzz::TakePart(input);
  const std::string_view exceptions = fuzz::TakePart(input);
  if (!LoadLetterRules(WriteFile("regras.rgr", rules))) std::abort();
  if (!LoadWordExceptions(WriteFile("portug.exc", exceptions))) std::abort();
  const std::string phonetic = TranslateToPhonetic(std::string(input));
  // A text character gives at most 3 prepared characters, each at most one word of 256 after its
  // exception, each of its characters a group of at most 11 characters and a "/", plus "[]".
  const std::size_t perCharacter = 3 * (kLetterWordCapacity * 12 + 2);
  if (phonetic.size() > input.size() * perCharacter) std::abort();
  FreeLetterRules();
  return 0;
}
