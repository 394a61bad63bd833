// Run-time libraries over the host's dynamic loader.
#include "platform/dynlib.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/program.h"

namespace platform {
namespace {

// "mbrola.dll" (in any letter case) -> "libmbrola.so"; other names unchanged.
std::string HostLibraryName(const std::string& name) {
  // Names of four characters or fewer pass through unchanged. The suffix test ignores case, so
  // "Voice.Dll" loses ".Dll", is lowered to "voice" and becomes "libvoice.so".
  if (name.size() <= 4 || !AnsiUpperCase(name).ends_with(".DLL")) return name;
  std::string base = name.substr(0, name.size() - 4);
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "lib" + base + ".so";
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  // Folders are tried in the order they are pushed here. An unset or empty variable adds none.
  if (const char* dir = std::getenv("ORALIS_LIBRARY_DIR"); dir && *dir) folders.push_back(dir);
  if (const std::string program = HostPath(ProgramPath()); !program.empty())
    folders.push_back(FolderOf(program));
#ifdef ORALIS_BUILD_LIBRARY_DIR
  folders.push_back(ORALIS_BUILD_LIBRARY_DIR);
#endif
  return folders;
}

// RTLD_NOW makes the load fail on unresolved symbols rather than at a later call. RTLD_LOCAL keeps
// this library's symbols from resolving later loads.
void* Open(const std::string& hostPath) { return dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL); }

}  // namespace

LibraryHandle LoadLibrary(const std::string& name) {
  if (name.empty()) return nullptr;
  if (name.find_first_of("/\\") != std::string::npos) return Open(HostPath(name));
  const std::string file = AnsiToUtf8(HostLibraryName(name));
  for (const std::string& folder : SearchFolders()) {
    const std::string path = folder + "/" + file;
    // FileExists takes a code-page name, hence the Utf8ToAnsi. A copy that exists but fails to
    // load falls through to the next folder.
    if (!FileExists(Utf8ToAnsi(path))) continue;
    if (void* library = Open(path)) return library;
  }
  // A name without a slash lets dlopen search the host's own path.
  return Open(file);
}

void* GetProcAddress(LibraryHandle library, const std::string& name) {
  return library ? dlsym(library, name.c_str()) : nullptr;
}

void FreeLibrary(LibraryHandle library) {
  if (library) dlclose(library);
}

}  // namespace platform
