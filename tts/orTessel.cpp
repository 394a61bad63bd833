/*
 * Adapts the Portuguese speech engine in tts/uttsTessel to the console's engine operations. The
 * data file paths are worked out once, from settings and the registry, and reused by every start.
 * Speak, busy and stop forward to the tts layer and then post MsgTesselWake so that a console loop
 * sleeping on messages runs again. TesselClose polls TesselBusy, which also stops speech when a
 * key is waiting, before it stops and closes.
 */
#include "tts/orTessel.h"

#include "console/OrCrt.h"
#include "speech/orfala.h"
#include "tts/minireg.h"
#include "tts/uttsTessel.h"

namespace {

// The message carries no data; it only wakes the loop.
void Wake() { platform::PostMessage(ConsoleWindow(), MsgTesselWake, 0, 0); }

}  // namespace

TesselFiles LocateTesselFiles() {
  TesselFiles files;
  files.database = ReadSetting("TESSELTTS", "MBROLA_DB");
  if (files.database.empty()) files.database = "br4";
  std::string dir = ReadSetting("TESSELTTS", "DIR");
  if (dir.empty()) {
    // The default database is registered by its file name without extension, "...\br4\br4".
    const tts::RegistryString installed = tts::ReadRegistryString(
        platform::RegistryRoot::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\");
    const std::string& file = installed.text;
    // Dropping the last 3 characters turns "C:\mb\br4\br4" into "C:\mb\br4\"; a path of 3 or fewer
    // characters becomes empty and then "\" below.
    dir = installed.found ? file.substr(0, file.size() > 3 ? file.size() - 3 : 0)
                          : "\\oralsys\\tesseltts\\";
  }
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  std::string base = ReadSetting("TESSELTTS", "BASE");
  if (base.empty()) base = "portug";
  const std::string stem = dir + base;
  files.rules = stem + ".nrl";
  files.exceptions = stem + ".exc";
  files.abbreviations = stem + ".abr";
  files.prosody = stem + ".pro";
  files.diphones = stem + ".dfn";
  return files;
}

const TesselFiles& TesselDataFiles() {
  // A function-local static, so LocateTesselFiles runs on the first call only.
  static const TesselFiles files = LocateTesselFiles();
  return files;
}

bool TesselStart(int, int speed, int pitch) {
  const TesselFiles& f = TesselDataFiles();
  const bool started =
      tts::TtsStart(f.database, f.rules, f.exceptions, f.abbreviations, f.prosody, f.diphones);
  // Pitch 0 gives factor 1.0 and pitch 11 gives 2.0; speed 0 gives 0.8 and speed 3 gives 0.6.
  tts::SetSpeechFactors((pitch + 11) / 11.0, 0.8 - speed / 15.0);
  return started;
}

void TesselClose() {
  while (TesselBusy(false)) PauseMs(500);
  TesselStop();
  tts::TtsClose();
}

void TesselSpeak(const std::string& text) {
  tts::TtsSpeak(text);
  Wake();
}

bool TesselBusy(bool) {
  bool busy = tts::TtsBusy();
  if (KeyWaiting()) {
    TesselStop();
    busy = false;
  }
  Wake();
  return busy;
}

void TesselStop() {
  tts::TtsStop();
  Wake();
}
