// Engine type 3: the Portuguese text-to-speech engine behind the five operations of the engine
// selection.
#pragma once
#include <string>

// Posted to the console window after speaking, polling and stopping; it only wakes a loop that
// sleeps waiting for a message.
constexpr unsigned MsgTesselWake = 2980;

// The voice database and data files, from ORALIS.INI [TESSELTTS] MBROLA_DB, DIR and BASE.
struct TesselFiles {
  std::string database;
  std::string rules, exceptions, abbreviations, prosody, diphones;  // DIR + BASE + .nrl ...
};
// Reads the settings now. A DIR left empty is the folder of the registered database "BR4" (its
// path without the last 3 characters), else "\oralsys\tesseltts\"; BASE is "portug" and
// MBROLA_DB "br4" when empty.
TesselFiles LocateTesselFiles();
// Read at the first call (the program's start-up directory is known by then) and kept.
const TesselFiles& TesselDataFiles();

// speed and pitch steps from 0: each speed step shortens the phonemes by 1/15 of their length,
// each pitch step raises the pitch by 1/11. The voice number is not used.
bool TesselStart(int voice, int speed, int pitch);
// Waits for the end of playback (a key cuts it short), stops and releases everything.
void TesselClose();
// Returns once the whole text is synthesised and queued for playback.
void TesselSpeak(const std::string& text);
// Playback still going on; a waiting key stops it and gives false.
bool TesselBusy(bool queueOnly);
void TesselStop();
