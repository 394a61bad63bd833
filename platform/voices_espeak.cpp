// The speaker over libespeak-ng in synchronous mode: samples at the synthesizer's rate (22,050
// per second), 16-bit mono, handed to the wave device as they are made. A long text is made a
// piece at a time, a second ahead of the device, so the GUI thread is never held for long and
// memory does not grow with the text.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <list>
#include <map>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/trace.h"
#include "platform/voices_engine.h"
#include "platform/waveout.h"

namespace platform::speaker {

namespace {

constexpr int ChunkMs = 50;  // what the synthesizer hands over at a time
constexpr std::uint64_t AheadMs = 1000;  // sound made ahead of the device
// A piece of text ends at the first sentence end past its shortest length, else at a blank
// before its longest; a text no longer than the shortest is one piece, as spoken.
constexpr std::size_t ShortestPiece = 150, LongestPiece = 600;  // bytes
constexpr unsigned MsgVoiceEvent = MsgUser + 1;

enum class Kind { TextStarted, AudioStarted, AudioStopped, TextDone };

struct Event {
  Channel channel;
  Kind kind;
  std::uintptr_t tag;
};

struct ChannelState {
  Listener* listener = nullptr;
  int texts = 0;  // started and not yet reported done
  bool audio = false;
};

struct Block {
  std::vector<std::uint8_t> bytes;
  WaveHeader header;
  Channel channel = 0;
  std::uintptr_t tag = 0;
  std::uint64_t text = 0;  // which Speak it came from
  bool lastOfText = false;
};

// Text not yet synthesised.
struct Piece {
  Channel channel;
  std::uintptr_t tag;
  std::uint64_t text;
  Settings settings;
  std::string utf8;
  bool lastOfText;
};

bool tried = false;
int sampleRate = 0;  // 0 while the synthesizer could not start
std::vector<InstalledVoice> voices;

WindowHandle window = NoWindow;
WaveDevice device = 0;
bool deviceOpen = false;
std::list<Block> blocks;  // in the device, in the order queued; addresses stay put
std::map<Channel, ChannelState> channels;
Channel nextChannel = 1;
std::deque<Event> events;
std::deque<Piece> pending;  // in the order spoken
std::uint64_t lastText = 0;
Settings applied{~std::size_t{0}, 0, 0};  // what the synthesizer is set to; none at first

// The text being synthesised, for the synthesizer's callback.
Channel speakingChannel = 0;
std::uintptr_t speakingTag = 0;
std::uint64_t speakingText = 0;

std::intptr_t WindowProcedure(WindowHandle, unsigned id, std::uintptr_t, std::intptr_t);

void Notify(Channel channel, Kind kind, std::uintptr_t tag = 0) {
  events.push_back(Event{channel, kind, tag});
  PostMessage(window, MsgVoiceEvent);
}

void Deliver() {
  while (!events.empty()) {
    Event e = events.front();
    events.pop_front();
    auto it = channels.find(e.channel);
    if (it == channels.end()) continue;
    Listener* listener = it->second.listener;
    switch (e.kind) {
      case Kind::TextStarted: listener->TextStarted(e.tag); break;
      case Kind::AudioStarted: listener->AudioStarted(); break;
      case Kind::AudioStopped: listener->AudioStopped(); break;
      case Kind::TextDone: listener->TextDone(e.tag); break;
    }
  }
}

void TextEnded(Channel channel, std::uintptr_t tag) {
  auto it = channels.find(channel);
  if (it != channels.end() && it->second.texts > 0) --it->second.texts;
  Notify(channel, Kind::TextDone, tag);
}

bool ChannelSounds(Channel channel) {
  return std::any_of(blocks.begin(), blocks.end(), [&](const Block& b) { return b.channel == channel; });
}

// Sounding, or with text still to synthesise.
bool ChannelBusy(Channel channel) {
  return ChannelSounds(channel) ||
         std::any_of(pending.begin(), pending.end(), [&](const Piece& p) { return p.channel == channel; });
}

std::uint64_t QueuedMs() {
  std::uint64_t bytes = 0;
  for (const Block& b : blocks) bytes += b.bytes.size();
  return bytes * 1000 / (2 * static_cast<std::uint64_t>(sampleRate));
}

bool Apply(const Settings& settings) {
  if (settings.voice == applied.voice && settings.wordsPerMinute == applied.wordsPerMinute &&
      settings.pitch == applied.pitch)
    return true;
  if (espeak_SetVoiceByName(voices[settings.voice].identifier.c_str()) != EE_OK) return false;
  espeak_SetParameter(espeakRATE, settings.wordsPerMinute, 0);
  espeak_SetParameter(espeakPITCH, settings.pitch, 0);
  applied = settings;
  return true;
}

void Synthesise(const Piece& piece) {
  speakingChannel = piece.channel;
  speakingTag = piece.tag;
  speakingText = piece.text;
  if (Apply(piece.settings))
    espeak_Synth(piece.utf8.c_str(), piece.utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                 nullptr, nullptr);
  speakingChannel = 0;
  if (!piece.lastOfText) return;
  // Done when its last block has played; at once when none of its sound is queued.
  if (!blocks.empty() && blocks.back().text == piece.text) blocks.back().lastOfText = true;
  else TextEnded(piece.channel, piece.tag);
}

// Synthesises pieces while less than AheadMs of sound is queued. Nothing dispatches messages
// during synthesis, so this never runs inside itself.
void Feed() {
  while (!pending.empty() && QueuedMs() < AheadMs) {
    const Piece piece = std::move(pending.front());
    pending.pop_front();
    Synthesise(piece);
  }
}

bool EndsSentence(const std::string& text, std::size_t i) {
  const bool blankAfter = i + 1 == text.size() || std::strchr(" \t\r\n", text[i + 1]);
  return text[i] != '\0' && std::strchr(".!?;:\n", text[i]) && blankAfter;
}

// Where the piece that starts at start ends, when the text goes on past ShortestPiece bytes.
std::size_t PieceEnd(const std::string& text, std::size_t start) {
  const std::size_t limit = std::min(text.size(), start + LongestPiece);
  for (std::size_t i = start + ShortestPiece - 1; i < limit; ++i)
    if (EndsSentence(text, i)) return i + 1;
  if (limit == text.size()) return limit;
  const std::size_t blank = text.rfind(' ', limit - 1);
  if (blank != std::string::npos && blank > start) return blank + 1;
  std::size_t end = limit;  // no blank: cut before a UTF-8 continuation byte
  while (end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

std::vector<std::string> Pieces(const std::string& utf8) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (utf8.size() - start > ShortestPiece) {
    const std::size_t end = PieceEnd(utf8, start);
    pieces.push_back(utf8.substr(start, end - start));
    start = end;
  }
  if (start < utf8.size() || pieces.empty()) pieces.push_back(utf8.substr(start));
  return pieces;
}

// Channels whose sound has all played fall silent; an idle device is given back.
void SilenceIdleChannels() {
  for (auto& [channel, state] : channels)
    if (state.audio && !ChannelSounds(channel)) {
      state.audio = false;
      Notify(channel, Kind::AudioStopped);
    }
  if (blocks.empty() && deviceOpen && WaveOutClose(device) == WaveOk) deviceOpen = false;
}

// Takes back, in order, the blocks the device has finished with.
void CollectFinished() {
  while (!blocks.empty() && WaveOutUnprepare(device, &blocks.front().header) == WaveOk) {
    Block& b = blocks.front();
    if (b.lastOfText) TextEnded(b.channel, b.tag);
    blocks.pop_front();
  }
  Feed();
  SilenceIdleChannels();
}

std::intptr_t WindowProcedure(WindowHandle, unsigned id, std::uintptr_t, std::intptr_t) {
  if (id == MsgWaveDone) CollectFinished();
  Deliver();
  return 0;
}

bool OpenDevice() {
  if (deviceOpen) return true;
  deviceOpen = WaveOutOpen(device, WaveFormat{sampleRate, 16, 1}, window) == WaveOk;
  return deviceOpen;
}

void QueueSamples(const short* samples, int count) {
  if (count <= 0 || !OpenDevice()) return;
  Block& b = blocks.emplace_back();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples);
  b.bytes.assign(bytes, bytes + count * sizeof(short));
  b.header = WaveHeader{b.bytes.data(), static_cast<std::uint32_t>(b.bytes.size()), 0, false, false};
  b.channel = speakingChannel;
  b.tag = speakingTag;
  b.text = speakingText;
  if (WaveOutPrepare(device, &b.header) != WaveOk || WaveOutWrite(device, &b.header) != WaveOk) {
    blocks.pop_back();
    return;
  }
  ChannelState& state = channels[speakingChannel];
  if (!state.audio) {
    state.audio = true;
    Notify(speakingChannel, Kind::AudioStarted);
  }
}

int SynthCallback(short* samples, int count, espeak_EVENT*) {
  if (samples) QueueSamples(samples, count);
  return 0;  // go on
}

// The first language of the synthesizer's list: a priority byte, then the name.
std::string FirstLanguage(const espeak_VOICE* v) {
  return v->languages && v->languages[0] ? std::string(v->languages + 1) : std::string();
}

bool Start() {
  if (tried) return sampleRate > 0;
  tried = true;
  int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, ChunkMs, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) return false;
  sampleRate = rate;
  espeak_SetSynthCallback(SynthCallback);
  window = CreateMessageWindow(WindowProcedure);
  const espeak_VOICE** list = espeak_ListVoices(nullptr);
  for (; list && *list; ++list) {
    const espeak_VOICE* v = *list;
    std::string id = v->identifier ? v->identifier : "";
    // Voices that need another synthesizer's data are left out.
    if (!v->name || id.empty() || id.rfind("mb/", 0) == 0) continue;
    voices.push_back(InstalledVoice{Utf8ToAnsi(v->name), id, FirstLanguage(v)});
  }
  std::stable_partition(voices.begin(), voices.end(),
                        [](const InstalledVoice& v) { return v.language == "pt-br"; });
  return true;
}

}  // namespace

const std::vector<InstalledVoice>& Voices() {
  Start();
  return voices;
}

Channel OpenChannel(Listener* listener) {
  Start();
  Channel channel = nextChannel++;
  channels[channel].listener = listener;
  return channel;
}

void CloseChannel(Channel channel) {
  if (ChannelBusy(channel)) Silence();
  channels.erase(channel);
}

bool Speak(Channel channel, const std::string& utf8, const Settings& settings, std::uintptr_t tag) {
  if (!Start() || settings.voice >= voices.size() || !channels.count(channel)) return false;
  const Settings clamped{settings.voice,
                         std::clamp(settings.wordsPerMinute, SlowestWordsPerMinute, FastestWordsPerMinute),
                         std::clamp(settings.pitch, 0, 100)};
  if (!Apply(clamped)) return false;
  Trace("voice-text " + voices[clamped.voice].identifier + " " +
            std::to_string(clamped.wordsPerMinute) + " " + std::to_string(clamped.pitch),
        Utf8ToAnsi(utf8));
  ++channels[channel].texts;
  Notify(channel, Kind::TextStarted, tag);
  const std::uint64_t text = ++lastText;
  std::vector<std::string> pieces = Pieces(utf8);
  for (std::size_t i = 0; i < pieces.size(); ++i)
    pending.push_back(Piece{channel, tag, text, clamped, std::move(pieces[i]), i + 1 == pieces.size()});
  Feed();
  return true;
}

void Silence() {
  if (!blocks.empty()) WaveOutReset(device);
  for (Block& b : blocks) {
    WaveOutUnprepare(device, &b.header);
    if (b.lastOfText) TextEnded(b.channel, b.tag);
  }
  blocks.clear();
  for (const Piece& p : pending)
    if (p.lastOfText) TextEnded(p.channel, p.tag);
  pending.clear();
  SilenceIdleChannels();
}

bool Speaking(Channel channel) {
  auto it = channels.find(channel);
  return it != channels.end() && (it->second.texts > 0 || it->second.audio);
}

void WaitUntilQuiet(Channel channel) {
  while (ChannelBusy(channel)) {
    Sleep(5);
    CollectFinished();
  }
  Deliver();
}

}  // namespace platform::speaker
