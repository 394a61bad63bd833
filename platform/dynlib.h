// Libraries loaded at run time by plain file name, and their entry points by name.
#pragma once
#include <string>

namespace platform {

using LibraryHandle = void*;  // nullptr: nothing loaded

// A plain name "NAME.dll" stands for the host library "libNAME.so", looked for in turn in the
// folder named by ORALIS_LIBRARY_DIR, beside the running program, in the build's library
// folder, and then along the host's own search path. A name that holds a folder is loaded as
// it is. nullptr when no copy can be loaded. Names in the Windows code page.
LibraryHandle LoadLibrary(const std::string& name);
// The address of an exported entry point; nullptr when the library has none of that name.
void* GetProcAddress(LibraryHandle library, const std::string& name);
// Each LoadLibrary is undone by one FreeLibrary; nullptr is ignored.
void FreeLibrary(LibraryHandle library);

}  // namespace platform
