#include "tts/minireg.h"

namespace tts {

RegistryString ReadRegistryString(platform::RegistryRoot root, const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {};
  platform::RegistryValue value;
  if (!platform::ReadRegistryValue(root, path.substr(0, slash), path.substr(slash + 1), value) ||
      value.type != platform::RegistryType::String)
    return {};
  // A text ends at its first zero byte, as a zero-terminated string does.
  return {true, value.data.substr(0, value.data.find('\0'))};
}

}  // namespace tts
