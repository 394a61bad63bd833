// Reading one text value of the registry by its full path.
#pragma once
#include <string>

#include "platform/registry.h"

namespace tts {

struct RegistryString {
  bool found = false;
  std::string text;
};

// path is "KEY\VALUE": the part after the last "\" names the value, and an empty one the key's
// default value. Found only for a text value; a path without "\", a missing key or value, or
// a value of another type is not found.
RegistryString ReadRegistryString(platform::RegistryRoot root, const std::string& path);

}  // namespace tts
