// Small helpers of the fuzz targets: a temporary folder of the process, files written into it,
// and inputs cut into parts at NUL bytes.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

// A folder made once per process under /tmp, named after the target.
inline const std::string& TempFolder(const char* target) {
  static const std::string folder = [target] {
    std::string name = std::string("/tmp/") + target + ".XXXXXX";
    if (!mkdtemp(name.data())) std::abort();
    return name;
  }();
  return folder;
}

// Writes content to folder/name, replacing the file; the full path.
inline std::string WriteFile(const std::string& folder, const char* name, std::string_view content) {
  const std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
  return path;
}

// The next part of the input up to a NUL byte (taken) or the end.
inline std::string_view TakePart(std::string_view& input) {
  const std::size_t end = input.find('\0');
  const std::string_view part = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return part;
}

}  // namespace fuzz
