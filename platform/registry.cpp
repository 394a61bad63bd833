// The registry file: sections named by a root and a key, lines NAME=VALUE.
#include "platform/registry.h"

#include <cstdlib>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace platform {
namespace {

// Each root with its full and short names, so both short headers and the enum reach the full form
// in which keys are compared.
const struct {
  RegistryRoot root;
  const char* full;
  const char* brief;
} kRoots[] = {
    {RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {RegistryRoot::Users, "HKEY_USERS", "HKU"},
};

// Upper case, "/" as "\", no trailing "\": the form in which keys are compared.
std::string KeyForm(const std::string& key) {
  std::string form = AnsiUpperCase(TrimBlanks(key));
  for (char& c : form)
    if (c == '/') c = '\\';
  while (!form.empty() && form.back() == '\\') form.pop_back();
  return form;
}

// The section header "[ROOT\KEY]" in compared form, with the root written in full.
std::string SectionForm(const std::string& header) {
  std::string form = KeyForm(header);
  const std::size_t slash = form.find('\\');
  // The root is the text before the first "\", or the whole form. "HKLM\SOFTWARE" gives
  // "HKEY_LOCAL_MACHINE\SOFTWARE", while full or unknown roots stay as they are.
  const std::string root = form.substr(0, slash);
  for (const auto& r : kRoots)
    if (root == r.brief) return r.full + (slash == std::string::npos ? "" : form.substr(slash));
  return form;
}

std::string Wanted(RegistryRoot root, const std::string& key) {
  for (const auto& r : kRoots)
    if (r.root == root) return KeyForm(std::string(r.full) + "\\" + key);
  return "";
}

// The value name left of "=": "@" or nothing is the default value; quotes are dropped.
std::string NameForm(const std::string& text) {
  std::string name = TrimBlanks(text);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  // An empty left side and "@" both give "", which is also what an empty wanted name upper-cases
  // to.
  return name == "@" ? "" : AnsiUpperCase(name);
}

RegistryValue ValueOf(const std::string& text) {
  const std::string value = TrimBlanks(text);
  const std::string upper = AnsiUpperCase(value);
  // Quotes are tested first, so a quoted "dword:1" stays a String.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return {RegistryType::String, value.substr(1, value.size() - 2)};
  if (upper.starts_with("DWORD:")) return {RegistryType::Number, value.substr(6)};
  // Any "HEX" prefix keeps the text after the first ":", so "hex:01,02" gives "01,02". With no ":"
  // the whole value stays.
  if (upper.starts_with("HEX")) return {RegistryType::Binary, value.substr(value.find(':') + 1)};
  return {RegistryType::String, value};
}

}  // namespace

std::string RegistryFile() {
  if (const char* file = std::getenv("ORALIS_REGISTRY"); file && *file) return Utf8ToAnsi(file);
  return WindowsDirectory() + "/REGISTRY.TXT";
}

bool ReadRegistryValue(RegistryRoot root, const std::string& key, const std::string& name,
                       RegistryValue& value) {
  const std::string wantedKey = Wanted(root, key);
  const std::string wantedName = AnsiUpperCase(name);
  bool inKey = false, found = false;
  ReadProfileLines(HostPath(RegistryFile()), [&](const std::string& text) {
    if (text.empty() || text[0] == ';') return true;
    if (text[0] == '[') {
      const std::size_t end = text.rfind(']');
      // Every header sets inKey afresh, so a later section with the same key is searched as well.
      // A header without "]" matches nothing.
      inKey = end != std::string::npos && SectionForm(text.substr(1, end - 1)) == wantedKey;
      return true;
    }
    const std::size_t equals = text.find('=');
    if (!inKey || equals == std::string::npos || NameForm(text.substr(0, equals)) != wantedName)
      return true;
    value = ValueOf(text.substr(equals + 1));
    found = true;
    // Stopping at the first match makes the first written value count.
    return false;
  });
  return found;
}

}  // namespace platform
