// The MBROLA synthesizer library, loaded at run time as "mbrola.dll", and calls through to its
// entry points. Phoneme lines in, 16-bit signed mono samples at 16,000 per second out.
#pragma once

namespace tts {

// Loads the library and resolves its 23 entry points; when the library is missing or lacks any
// of them it is unloaded again and the result is false. Loading again first unloads.
bool LoadMbrola();
void FreeMbrola();
bool MbrolaLoaded();

// Calls through to the loaded library. Without it, calls that return a number give -1 (0 for
// the getters and for lastError_MBR, which then reports no error) and the others do nothing.
int init_MBR(const char* databasePath);
int init_rename_MBR(const char* databasePath, const char* rename, const char* clone);
int write_MBR(const char* lines);
int flush_MBR();
int read_MBR(short* buffer, int wanted);  // samples placed in buffer
int readtype_MBR(void* buffer, int wanted, int type);
void close_MBR();
int reset_MBR();
int lastError_MBR();
int lastErrorStr_MBR(char* buffer, int size);
void setNoError_MBR(int noError);
int getNoError_MBR();
void setFreq_MBR(int hz);
int getFreq_MBR();
void setVolumeRatio_MBR(float ratio);
float getVolumeRatio_MBR();
int getVersion_MBR(char* buffer, int size);
int getDatabaseInfo_MBR(char* buffer, int size, int index);
int setParser_MBR(void* parser);
void* init_Phone(const char* name, float durationMs);
void reset_Phone(void* phone);
void close_Phone(void* phone);
int appendf0_Phone(void* phone, float position, float pitchHz);

}  // namespace tts
