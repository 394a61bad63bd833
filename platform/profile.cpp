// Profile files: "[Section]" lines and "key=value" lines, in the Windows code page.
#include "platform/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/files.h"

namespace platform {
namespace {

// Lines are read in chunks and scanned once, so a file of any size costs one pass and at
// most kLineLimit bytes of memory a line; a longer line (a binary file) keeps its start.
constexpr std::size_t kChunk = 64 * 1024;       // bytes
constexpr std::size_t kLineLimit = 1024 * 1024;  // bytes

struct LineReader {
  int fd = -1;
  std::string chunk;
  std::size_t position = 0;
  bool atEnd = false;
};

// The next line without its CR LF or LF; false at the end of the file.
bool NextLine(LineReader& reader, std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (reader.position == reader.chunk.size()) {
      if (reader.atEnd) return any;
      reader.chunk.resize(kChunk);
      ssize_t n;
      do n = read(reader.fd, reader.chunk.data(), kChunk);
      while (n < 0 && errno == EINTR);
      reader.chunk.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      reader.position = 0;
      reader.atEnd = n <= 0;
      continue;
    }
    any = true;
    const char c = reader.chunk[reader.position++];
    if (c == '\n') break;
    if (line.size() < kLineLimit) line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string Unquote(const std::string& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// The value of key in the first section of that name; false when there is none.
bool FindValue(const std::string& hostPath, const std::string& section, const std::string& key,
               std::string& value) {
  const std::string wantedSection = AnsiUpperCase(section);
  const std::string wantedKey = AnsiUpperCase(key);
  bool inSection = false, found = false;
  ReadProfileLines(hostPath, [&](const std::string& text) {
    if (text.empty() || text[0] == ';') return true;
    if (text[0] == '[') {
      if (inSection) return false;  // the end of the first matching section
      inSection = AnsiUpperCase(TrimBlanks(text.substr(1, text.find(']') - 1))) == wantedSection;
      return true;
    }
    const std::size_t equals = text.find('=');
    if (!inSection || equals == std::string::npos) return true;
    if (AnsiUpperCase(TrimBlanks(text.substr(0, equals))) != wantedKey) return true;
    value = Unquote(TrimBlanks(text.substr(equals + 1)));
    found = true;
    return false;
  });
  return found;
}

std::string NoTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string ProfilePath(const std::string& file) {
  if (file.find_first_of("\\/") != std::string::npos) return HostPath(file);
  return HostPath(WindowsDirectory() + "/" + file);
}

}  // namespace

std::string WindowsDirectory() {
  const char* windir = std::getenv("ORALIS_WINDIR");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string dir;
  if (windir && *windir) {
    dir = NoTrailingSlash(windir);
  } else if (config && *config) {
    dir = NoTrailingSlash(config) + "/oralis";
  } else {
    const passwd* user = home && *home ? nullptr : getpwuid(getuid());
    dir = NoTrailingSlash(user ? user->pw_dir : home ? home : "") + "/.config/oralis";
  }
  return Utf8ToAnsi(dir);
}

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t bufferSize,
                             const std::string& file) {
  std::string value = defaultValue;
  std::string found;
  if (FindValue(ProfilePath(file), section, key, found)) value = found;
  return value.substr(0, bufferSize > 0 ? bufferSize - 1 : 0);
}

void ReadProfileLines(const std::string& hostPath,
                      const std::function<bool(const std::string& text)>& line) {
  LineReader reader;
  // O_NONBLOCK so that a FIFO in the file's place cannot hang the open; only plain files count.
  reader.fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (reader.fd < 0) return;
  struct stat st;
  if (fstat(reader.fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::string text;
    for (bool first = true; NextLine(reader, text); first = false) {
      if (first && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // an editor's UTF-8 mark
      if (!line(TrimBlanks(text))) break;
    }
  }
  close(reader.fd);
}

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace platform
