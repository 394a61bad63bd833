// Fuzzes ORALIS.INI through the profile reader and the settings lookup over it: the input is
// SECTION \0 KEY \0 FILE, and FILE is the Windows directory's ORALIS.INI.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_files.h"
#include "platform/profile.h"
#include "speech/orfala.h"

namespace {

// Values of the settings lookup hold at most 255 characters, and each of its 16 "@" expansions
// brings in at most a base of 255 characters.
constexpr std::size_t kLongestSetting = 255 + 16 * 255;

void CheckSetting(const std::string& section, const std::string& key) {
  const std::string value = ReadSetting(section, key);
  if (value.size() > kLongestSetting) std::abort();
  const SettingNumber number = ParseSettingNumber(value);
  if (number.value > 0x7FFFFFFFL * 16 || number.value < -0x7FFFFFFFL * 16) std::abort();
  SettingIsYes(value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ORALIS_BACKEND", "headless", 1);
  setenv("ORALIS_WINDIR", fuzz::TempFolder("fuzz_profile").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string section(fuzz::TakePart(input));
  const std::string key(fuzz::TakePart(input));
  const std::string path = fuzz::WriteFile(fuzz::TempFolder("fuzz_profile"), "ORALIS.INI", input);
  // The buffer size of the caller: 0 to 299 bytes, the value cut to one byte less.
  const std::size_t bufferSize = size % 300;
  const std::string value = platform::GetProfileString(section, key, "-", bufferSize, "ORALIS.INI");
  if (value.size() + 1 > (bufferSize > 0 ? bufferSize : 1)) std::abort();
  if (platform::GetProfileString(section, key, "-", bufferSize, path) != value) std::abort();
  CheckSetting(section, key);
  CheckSetting("", "PGMORALIS");
  CheckSetting("TRADUTOR", "DIRDIFONES");
  return 0;
}
