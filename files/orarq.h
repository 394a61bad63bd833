// The spoken file chooser: a file name typed on the prompt line with the line editor's echo, or
// picked from a list of the matching files drawn below the prompt, where every move speaks the
// name reached.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// One directory entry of the list, and its mark (0 or 1).
struct TMySearchRec {
  std::int32_t time = 0;        // packed DOS date and time
  std::int32_t size = 0;        // bytes (cut to 32 bits)
  std::int32_t attributes = 0;  // platform::Attr* bits
  std::string name;             // as found
  platform::FindData findData;  // long name and 8.3 short name
  std::uint8_t marked = 0;
};

// Asks for a file name with a list of lines rows; empty when the user gives up.
void ChooseFile(int lines, std::string& name);
void ChooseFileMasked(int lines, const std::string& defaultMask, std::string& name);

// The list dialogue in the 1-based screen rectangle: result is a file name, the empty text or
// "@TAB@". The screen and the current directory are as before when it returns.
void PickFromList(int left, int top, int right, int bottom, const std::string& mask,
                  std::string& result);

// Plain files of the current directory matching mask, in search order.
std::vector<TMySearchRec> ListFiles(const std::string& mask);

// Capitals without accents, for sorting names of both code pages alike.
std::string UpperName(const std::string& text);

// Runs the list from startIndex; the chosen index, -1 (cancelled) or -2 (Tab).
int RunChooser(int startIndex);
