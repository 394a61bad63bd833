// Registry values, read from a plain text file.
//
// The file is ORALIS_REGISTRY when that names one, else REGISTRY.TXT in the Windows directory
// (see WindowsDirectory). It is written in the Windows code page, like ORALIS.INI:
//
//   ; a comment
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Some\Key]
//   @="text of the key's default value"
//   Name="text of the value Name"
//   Count=dword:0000002a
//   Bytes=hex:01,02,03
//
// Root names may be written in full or short (HKLM, HKCU, HKCR, HKU). Keys and value names
// match without regard to letter case; a trailing "\" of a key is ignored. A quoted text is
// taken as it stands between its first and last quote (backslashes are plain characters); an
// unquoted one is a text too, without its surrounding blanks. When a value is written more than
// once, the first one counts.
#pragma once
#include <string>

namespace platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };
enum class RegistryType { String, Number, Binary };

struct RegistryValue {
  RegistryType type = RegistryType::String;
  std::string data;  // a String's bytes without a terminating zero; a Number as written
};

// The file that holds the registry, as a name in the Windows code page.
std::string RegistryFile();
// false when the file, the key or the value is missing. An empty name is the key's default value.
bool ReadRegistryValue(RegistryRoot root, const std::string& key, const std::string& name,
                       RegistryValue& value);

}  // namespace platform
