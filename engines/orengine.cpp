/*
 * Sends each engine call to one of four driver tables chosen by SpeechEngineType: types 3, 5 and
 * 54 have their own slots, and every other type uses the sapi4 slot. Slot returns a reference to
 * the pointer, so SetEngineDriver can replace or empty a slot. Each call reads the slot at the
 * moment it is made, and an empty slot makes start and busy report false and the rest do nothing.
 * EngineStart stores the type first, so later calls reach the driver it started.
 */
#include "engines/orengine.h"

#include "console/OrCrt.h"
#include "engines/ORSAPI54.h"
#include "engines/orSapi5.h"
#include "engines/orsapi4.h"
#include "platform/trace.h"
#include "tts/orTessel.h"

// 4 selects the sapi4 slot.
int SpeechEngineType = 4;

namespace {

// The drivers of this build, by the type that selects them; 4 stands for every other type.
const EngineDriver tessel{TesselStart, TesselClose, TesselSpeak, TesselBusy, TesselStop};
const EngineDriver sapi4{Sapi4Start, Sapi4Close, Sapi4Speak, Sapi4Busy, Sapi4Stop};
const EngineDriver sapi5{Sapi5Start, Sapi5Close, Sapi5Speak, Sapi5Busy, Sapi5Stop};
const EngineDriver sapi54{Sapi54Start, Sapi54Close, Sapi54Speak, Sapi54Busy, Sapi54Stop};
// These pointers are what SetEngineDriver replaces; the tables themselves stay unchanged.
const EngineDriver* tesselDriver = &tessel;
const EngineDriver* sapi4Driver = &sapi4;
const EngineDriver* sapi5Driver = &sapi5;
const EngineDriver* sapi54Driver = &sapi54;

const EngineDriver*& Slot(int type) {
  switch (type) {
    case 3: return tesselDriver;
    case 5: return sapi5Driver;
    case 54: return sapi54Driver;
    default: return sapi4Driver;
  }
}

const EngineDriver* Current() { return Slot(SpeechEngineType); }

}  // namespace

const EngineDriver* EngineDriverFor(int type) { return Slot(type); }

void SetEngineDriver(int type, const EngineDriver* driver) { Slot(type) = driver; }

bool EngineStart(int voice, int speed, int pitch, int type) {
  SpeechEngineType = type;
  const EngineDriver* driver = Current();
  // false when the slot is empty or the driver fails to start.
  bool ready = driver && driver->start(voice, speed, pitch);
  platform::Trace("engine-start " + std::to_string(type) + (ready ? " ok" : " fail"));
  // Return only once the fresh engine has nothing queued.
  while (ready && EngineBusy(true)) PauseMs(50);
  return ready;
}

void EngineClose() {
  if (const EngineDriver* driver = Current()) driver->close();
}

void EngineSpeak(const std::string& text) {
  platform::Trace("engine-speak", text);
  if (const EngineDriver* driver = Current()) driver->speak(text);
}

bool EngineBusy(bool queueOnly) {
  // Messages are pumped on every poll, including the wait loop in EngineStart.
  PumpMessages();
  const EngineDriver* driver = Current();
  return driver && driver->busy(queueOnly);
}

void EngineStop() {
  platform::Trace("engine-stop");
  if (const EngineDriver* driver = Current()) driver->stop();
}
