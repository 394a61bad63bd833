// Profile files (sections of key=value lines) and the Windows directory.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// ORALIS_WINDIR, else $XDG_CONFIG_HOME/oralis, else ~/.config/oralis; no trailing separator.
std::string WindowsDirectory();

// The value of key in section of file, or defaultValue when the file, section or key is
// missing; cut to bufferSize - 1 bytes. Sections and keys match without regard to case; the
// first of duplicate keys wins. A bare file name (no separator) is looked for in the Windows
// directory. Texts in the Windows code page.
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t bufferSize,
                             const std::string& file);

// The line rules of profile files, which the registry file shares: each line of the host file
// path, without its line end and its surrounding blanks and tabs, is handed to line until it
// returns false. Only a plain file is read (a FIFO or a device in its place cannot hang the
// caller); a line is cut at 1 MB; an editor's UTF-8 mark at the start is dropped.
void ReadProfileLines(const std::string& hostPath,
                      const std::function<bool(const std::string& text)>& line);
// text without the blanks and tabs around it.
std::string TrimBlanks(const std::string& text);

}  // namespace platform
