/*
 * Binds the MBROLA entry points of a library loaded at run time to plain functions. LoadMbrola
 * resolves each name in kNames into the slot of entries with the same index, and it unloads again
 * at the first missing one, so after it returns the slots are either all filled or all empty.
 * Every wrapper goes through Call or CallVoid, which check the wrapper's slot and hand back a
 * fixed fallback when it is empty. Because of this the wrappers may run before loading or after
 * FreeMbrola. The library handle and the slot array are file-level state that every function
 * shares.
 */
#include "tts/mbrola.h"

#include <array>
#include <cstddef>

#include "platform/dynlib.h"

namespace tts {
namespace {

// Entry points in the order of kNames.
enum Entry : std::size_t {
  // Each value is an index into both kNames and entries, and EntryCount must stay last so that it
  // equals the number of entry points (23).
  InitMbr, InitRenameMbr, WriteMbr, FlushMbr, ReadMbr, ReadtypeMbr, CloseMbr, ResetMbr,
  LastErrorMbr, LastErrorStrMbr, SetNoErrorMbr, GetNoErrorMbr, SetFreqMbr, GetFreqMbr,
  SetVolumeRatioMbr, GetVolumeRatioMbr, GetVersionMbr, GetDatabaseInfoMbr, SetParserMbr,
  InitPhone, ResetPhone, ClosePhone, Appendf0Phone, EntryCount
};

// Each string is the exported symbol for the enum value at the same position; a swap would bind a
// wrapper to a function with a different signature.
constexpr std::array<const char*, EntryCount> kNames = {
    "init_MBR",          "init_rename_MBR",     "write_MBR",     "flush_MBR",
    "read_MBR",          "readtype_MBR",        "close_MBR",     "reset_MBR",
    "lastError_MBR",     "lastErrorStr_MBR",    "setNoError_MBR", "getNoError_MBR",
    "setFreq_MBR",       "getFreq_MBR",         "setVolumeRatio_MBR", "getVolumeRatio_MBR",
    "getVersion_MBR",    "getDatabaseInfo_MBR", "setParser_MBR", "init_Phone",
    "reset_Phone",       "close_Phone",         "appendf0_Phone"};

// Null while nothing is loaded; MbrolaLoaded tests only this handle, not the slots.
platform::LibraryHandle library = nullptr;
// Value-initialised to null, so calls made before any load take their fallback.
std::array<void*, EntryCount> entries{};

// Calls entry e with the signature F, or gives fallback when the library isn't loaded.
template <typename F, typename R, typename... Args>
R Call(Entry e, R fallback, Args... args) {
  if (!entries[e]) return fallback;
  // F is named explicitly by each wrapper and must match the real export. R is deduced from
  // fallback, so the fallback must have exactly the return type, which is why init_Phone casts
  // nullptr to void*.
  return reinterpret_cast<F*>(entries[e])(args...);
}

template <typename F, typename... Args>
void CallVoid(Entry e, Args... args) {
  if (entries[e]) reinterpret_cast<F*>(entries[e])(args...);
}

}  // namespace

bool LoadMbrola() {
  // Unloading first means a second load does not keep the earlier handle alive.
  FreeMbrola();
  library = platform::LoadLibrary("mbrola.dll");
  if (!library) return false;
  for (std::size_t e = 0; e < EntryCount; ++e) {
    entries[e] = platform::GetProcAddress(library, kNames[e]);
    if (!entries[e]) {
      // A partly resolved library is not kept: the slots filled so far are cleared and the handle
      // released.
      FreeMbrola();
      return false;
    }
  }
  return true;
}

void FreeMbrola() {
  // The slots are cleared before the library goes, so later wrapper calls fall back instead of
  // calling into released code.
  entries.fill(nullptr);
  platform::FreeLibrary(library);
  library = nullptr;
}

bool MbrolaLoaded() { return library != nullptr; }

int init_MBR(const char* databasePath) { return Call<int(const char*)>(InitMbr, -1, databasePath); }
int init_rename_MBR(const char* databasePath, const char* rename, const char* clone) {
  return Call<int(const char*, const char*, const char*)>(InitRenameMbr, -1, databasePath, rename, clone);
}
int write_MBR(const char* lines) { return Call<int(const char*)>(WriteMbr, -1, lines); }
int flush_MBR() { return Call<int()>(FlushMbr, -1); }
int read_MBR(short* buffer, int wanted) { return Call<int(short*, int)>(ReadMbr, -1, buffer, wanted); }
int readtype_MBR(void* buffer, int wanted, int type) {
  return Call<int(void*, int, int)>(ReadtypeMbr, -1, buffer, wanted, type);
}
void close_MBR() { CallVoid<void()>(CloseMbr); }
int reset_MBR() { return Call<int()>(ResetMbr, -1); }
// The fallback of 0 here stands for no error, unlike the -1 of the other calls.
int lastError_MBR() { return Call<int()>(LastErrorMbr, 0); }
int lastErrorStr_MBR(char* buffer, int size) {
  return Call<int(char*, int)>(LastErrorStrMbr, -1, buffer, size);
}
void setNoError_MBR(int noError) { CallVoid<void(int)>(SetNoErrorMbr, noError); }
int getNoError_MBR() { return Call<int()>(GetNoErrorMbr, 0); }
void setFreq_MBR(int hz) { CallVoid<void(int)>(SetFreqMbr, hz); }
int getFreq_MBR() { return Call<int()>(GetFreqMbr, 0); }
void setVolumeRatio_MBR(float ratio) { CallVoid<void(float)>(SetVolumeRatioMbr, ratio); }
float getVolumeRatio_MBR() { return Call<float()>(GetVolumeRatioMbr, 0.0f); }
int getVersion_MBR(char* buffer, int size) { return Call<int(char*, int)>(GetVersionMbr, -1, buffer, size); }
int getDatabaseInfo_MBR(char* buffer, int size, int index) {
  return Call<int(char*, int, int)>(GetDatabaseInfoMbr, -1, buffer, size, index);
}
int setParser_MBR(void* parser) { return Call<int(void*)>(SetParserMbr, -1, parser); }
void* init_Phone(const char* name, float durationMs) {
  // The cast gives the fallback the type void*, which R must match.
  return Call<void*(const char*, float)>(InitPhone, static_cast<void*>(nullptr), name, durationMs);
}
void reset_Phone(void* phone) { CallVoid<void(void*)>(ResetPhone, phone); }
void close_Phone(void* phone) { CallVoid<void(void*)>(ClosePhone, phone); }
int appendf0_Phone(void* phone, float position, float pitchHz) {
  return Call<int(void*, float, float)>(Appendf0Phone, -1, phone, position, pitchHz);
}

}  // namespace tts
