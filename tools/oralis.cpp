// oralis: scripted access to the engines. Arguments and output are UTF-8; the engines work in
// the Windows code page. Exit status 0 on success, 1 on bad input, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/OrCrt.h"
#include "diphone/ordifone.h"
#include "diphone/orregras.h"
#include "diphone/orsintpar.h"
#include "engines/orengine.h"
#include "files/ortxtconv.h"
#include "numbers/orlenum.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/voices.h"
#include "speech/orfala.h"
#include "speech/ormensag.h"
#include "tts/orTessel.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"
#include "tts/uttsTessel.h"

namespace {

using Args = std::vector<std::string>;  // in the Windows code page

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const Args& args);
};

void PrintLine(const std::string& ansi) { std::printf("%s\n", platform::AnsiToUtf8(ansi).c_str()); }

int Usage();

int Words(const Args& args) {
  if (args.size() != 1) return Usage();
  const std::string& n = args[0];
  const bool digits = !n.empty() && n.size() <= 10 && n.find_first_not_of("0123456789") == n.npos;
  if (!digits || std::stoll(n) > 2147483647) {
    std::fprintf(stderr, "oralis: words: not a whole number from 0 to 2147483647: %s\n",
                 platform::AnsiToUtf8(n).c_str());
    return 1;
  }
  PrintLine(NumberToWords(static_cast<std::int32_t>(std::stoll(n))));
  return 0;
}

// A data file of the build: the host folder in the variable `variable` when it is set, else the
// folder the build rendered it into, else `fallback` (a folder of the source tree, or none).
std::string DataFile(const char* variable, const char* built, const char* fallback,
                     const char* name) {
  const char* dir = std::getenv(variable);
  if (dir && *dir) return platform::Utf8ToAnsi(std::string(dir) + "/" + name);
  const std::string rendered = platform::Utf8ToAnsi(std::string(built) + "/" + name);
  if (!*fallback || platform::FileExists(rendered)) return rendered;
  return platform::Utf8ToAnsi(std::string(fallback) + "/" + name);
}

// The Portuguese engine's files: the build's data folder holds the voice's portug.dfn too.
std::string TtsDataFile(const char* name) {
  return DataFile("ORALIS_TTS_DATA", ORALIS_TTS_BUILT_DIR, ORALIS_TTS_DATA_DIR, name);
}

int CannotRead(const char* command, const std::string& file) {
  std::fprintf(stderr, "oralis: %s: cannot read %s\n", command, platform::AnsiToUtf8(file).c_str());
  return 1;
}

std::string Joined(const Args& args) {
  std::string text = args[0];
  for (std::size_t i = 1; i < args.size(); ++i) text += " " + args[i];
  return text;
}

int Phonetic(const Args& args) {
  if (args.empty()) return Usage();
  const auto letterFile = [](const char* name) {
    return DataFile("ORALIS_LETTERS_RULES_DIR", ORALIS_DIFONES_BUILT_DIR, "", name);
  };
  const std::string rules = letterFile("regras.rgr"), exceptions = letterFile("portug.exc");
  if (!LoadLetterRules(rules)) return CannotRead("phonetic", rules);
  if (!LoadWordExceptions(exceptions)) return CannotRead("phonetic", exceptions);
  PrintLine(TranslateToPhonetic(Joined(args)));
  FreeLetterRules();
  return 0;
}

int Normalise(const Args& args) {
  if (args.empty()) return Usage();
  const std::string abbreviations = TtsDataFile("portug.abr");
  if (!tts::LoadAbbreviations(abbreviations)) return CannotRead("normalise", abbreviations);
  PrintLine(tts::NormaliseText(Joined(args)));
  return 0;
}

// The whole text side of the engine, as the driver runs it before MBROLA.
int Pho(const Args& args) {
  if (args.empty()) return Usage();
  const std::string text = Joined(args);
  if (text.find_first_not_of(' ') == std::string::npos) {
    std::fprintf(stderr, "oralis: pho: the text is blank\n");
    return 1;
  }
  const struct {
    const char* name;
    bool (*load)(const std::string& path);
  } files[] = {{"portug.nrl", tts::LoadRules},         {"portug.exc", tts::LoadExceptions},
               {"portug.abr", tts::LoadAbbreviations}, {"portug.pro", tts::LoadProsody},
               {"portug.dfn", tts::LoadDiphones}};
  for (const auto& f : files) {
    const std::string file = TtsDataFile(f.name);
    if (!f.load(file)) return CannotRead("pho", file);
  }
  tts::SetSpeechFactors(1.0, 0.8);  // as the engine speaks at rate 0 and pitch 0
  for (const std::string& line : tts::MbrolaLines(text)) PrintLine(line);
  tts::FreeRules();
  return 0;
}

// "say -o": the samples of every buffer an engine played, in order, instead of the device, in
// the format of the buffers (11,025 Hz 8-bit mono from the internal synthesizer, 16,000 Hz
// 16-bit mono from the Portuguese engine). They go to the file as they come, so memory does not
// grow with the text; the header's sizes are written last. The file is made at the first
// samples, so an engine that cannot start leaves an existing file alone.
struct {
  std::string name;
  platform::FileHandle file = -1;
  std::uint32_t bytes = 0;
  int rate = 11025, bits = 8, channels = 1;
  bool failed = false;
} said;

bool WriteSaidHeader() {
  WaveBuffer header;
  MakeWaveHeader(header, said.bytes, static_cast<std::uint32_t>(said.rate), said.bits,
                 said.channels);
  return platform::SeekFile(said.file, 0) &&
         platform::WriteFile(said.file, header.data(), header.size()) ==
             static_cast<std::int64_t>(header.size());
}

bool OpenSaidWave() {
  if (said.file < 0 && !said.failed) {
    said.file = platform::OpenFile(said.name, platform::OpenMode::Create);
    said.failed = said.file < 0 || !WriteSaidHeader();
  }
  return !said.failed;
}

void KeepSamples(WaveBuffer& buffer) {
  const ParsedWave wave = ParseWaveBuffer(buffer);
  if (!wave.found || !OpenSaidWave()) return;
  said.rate = wave.rate;
  said.bits = wave.bits;
  said.channels = wave.channels;
  if (platform::WriteFile(said.file, wave.data, wave.dataLength) !=
      static_cast<std::int64_t>(wave.dataLength))
    said.failed = true;
  said.bytes += static_cast<std::uint32_t>(wave.dataLength);
}

// After a whole text: the header, or the file removed when the engine failed on the way.
bool CloseSaidWave(bool spoken) {
  if (spoken) OpenSaidWave();  // an empty wave for a text without sound
  const bool written = spoken && !said.failed && WriteSaidHeader();
  if (said.file >= 0) platform::CloseFile(said.file);
  if (said.file >= 0 && !spoken) std::remove(platform::HostPath(said.name).c_str());
  return written;
}

// The rule files and the diphone database come from ORALIS.INI as for the program: [TRADUTOR]
// DIRDIFONES and dirLetras name the folders, [SINTETIZADOR] DIFONESn the database and its speed
// parameters for the speed VELOCIDADE. Units that fell back to noise or silence are counted on
// the error stream.
int SayInternal(const std::string& text, const std::string& output) {
  const SettingNumber speed = ParseSettingNumber(ReadSetting("TRADUTOR", "VELOCIDADE"));
  LoadSpeedSettings(speed.value >= 1 && speed.value <= 5 ? static_cast<int>(speed.value) : 3);
  const int code = LoadSynthData();
  if (code != 0) {
    const std::string problem = code == 1
        ? "cannot open the diphone database " + DiphoneDatabase + " (.IND and .DIF) in " +
              DiphoneDir + " with the letter sounds in " + SynthLettersDir
        : "cannot read regras.rgr or portug.exc in " + DiphoneDir;
    std::fprintf(stderr, "oralis: say: %s; ORALIS.INI [TRADUTOR] DIRDIFONES and dirLetras name "
                         "the folders\n", platform::AnsiToUtf8(problem).c_str());
    FreeSynthData();
    return 1;
  }
  if (!output.empty()) SetSynthPlayer(KeepSamples);
  ResetMissingUnits();
  SpeakPhonetic(TranslateToPhonetic(text));
  SetSynthPlayer(nullptr);
  FreeSynthData();
  const MissingUnits& missing = MissingUnitsMet();
  if (missing.noise + missing.silence > 0) {
    std::string names;
    for (const std::string& name : missing.firstNames) names += " " + name;
    std::fprintf(stderr, "oralis: say: %zu units fell back to noise, %zu to silence (first:%s)\n",
                 missing.noise, missing.silence, platform::AnsiToUtf8(names).c_str());
  }
  return 0;
}

int CannotStartTessel() {
  const TesselFiles& f = TesselDataFiles();
  std::fprintf(stderr, "oralis: say: cannot start the Portuguese engine with the voice database "
                       "'%s' (registered in %s) and the data files %s, .exc, .abr, .pro, .dfn; "
                       "ORALIS.INI [TESSELTTS] MBROLA_DB, DIR and BASE name them\n",
               platform::AnsiToUtf8(f.database).c_str(),
               platform::AnsiToUtf8(platform::RegistryFile()).c_str(),
               platform::AnsiToUtf8(f.rules).c_str());
  return 1;
}

// The Portuguese engine (type 3) at rate 0 and pitch 0, with the voice and the data files of
// ORALIS.INI [TESSELTTS]; to the end of the text.
int SayTessel(const std::string& text, const std::string& output) {
  if (output.empty()) {
    if (!EngineStart(1, 0, 0, 3)) return CannotStartTessel();
    EngineSpeak(text);
    // Each poll posts a wake-up message, so the wait sleeps instead of waiting for one.
    while (EngineBusy(false)) PauseMs(50);
    EngineClose();
    return 0;
  }
  if (!TesselStart(1, 0, 0)) {
    tts::TtsClose();
    return CannotStartTessel();
  }
  tts::SetTtsPlayer(KeepSamples);
  const bool spoken = tts::TtsSpeak(text);
  tts::SetTtsPlayer(nullptr);
  tts::TtsClose();
  if (spoken) return 0;
  std::fprintf(stderr, "oralis: say: the synthesizer refused a phoneme line; nothing written\n");
  return 1;
}

// The newer system voice (engine type 5), voice 1 at the normal rate, to the end of the text.
int SayVoice(const std::string& text, const std::string& output) {
  if (!output.empty()) {
    std::fprintf(stderr, "oralis: say: the voice speaks only on the sound device; -o is not "
                         "available with --engine voice\n");
    return 2;
  }
  platform::InitializeCom();
  if (!EngineStart(1, 0, 0, 5)) {
    std::fprintf(stderr, "oralis: say: no system voice is installed (espeak-ng and its data)\n");
    return 1;
  }
  EngineSpeak(text);
  while (EngineBusy(false)) platform::WaitMessage();
  EngineClose();
  return 0;
}

// The voices of the system-voice drivers: the number to configure as VOZ, the name, the
// synthesizer's identifier, separated by tabs.
int Voices(const Args& args) {
  if (!args.empty()) return Usage();
  platform::InitializeCom();
  void* object = nullptr;
  platform::CreateInstance(platform::ClassSpeechVoice, nullptr, platform::ContextInprocServer,
                           platform::IidSpeechVoice, &object);
  platform::SpeechObjectTokensInterface* tokens = nullptr;
  if (auto* voice = static_cast<platform::SpeechVoiceInterface*>(object)) {
    voice->GetVoices(u"", u"", &tokens);
    voice->Release();
  }
  std::int32_t count = 0;
  if (tokens) tokens->GetCount(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    platform::SpeechObjectTokenInterface* token = nullptr;
    std::string name, id;
    if (platform::Failed(tokens->Item(i, &token))) continue;
    token->GetDescription(&name);
    token->GetId(&id);
    token->Release();
    PrintLine(std::to_string(i + 1) + "\t" + name + "\t" + id);
  }
  if (tokens) tokens->Release();
  if (count > 0) return 0;
  std::fprintf(stderr, "oralis: voices: no system voice is installed (espeak-ng and its data)\n");
  return 1;
}

int CannotWrite(const std::string& output) {
  std::fprintf(stderr, "oralis: say: cannot write %s\n", platform::AnsiToUtf8(output).c_str());
  return 1;
}

int Say(const Args& args) {
  const struct {
    const char* name;
    int (*say)(const std::string& text, const std::string& output);
  } engines[] = {{"internal", SayInternal}, {"tessel", SayTessel}, {"voice", SayVoice}};
  std::string engine = "internal", output;
  std::size_t i = 0;
  for (; i < args.size() && (args[i] == "--engine" || args[i] == "-o"); i += 2) {
    if (i + 1 >= args.size()) return Usage();
    (args[i] == "-o" ? output : engine) = args[i + 1];
  }
  if (i >= args.size()) return Usage();
  const Args words(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  for (const auto& e : engines) {
    if (engine != e.name) continue;
    said.name = output;
    const int status = e.say(Joined(words), output);
    if (output.empty()) return status;
    if (!CloseSaidWave(status == 0) && status == 0) return CannotWrite(output);
    return status;
  }
  std::fprintf(stderr, "oralis: say: no engine '%s'\n", platform::AnsiToUtf8(engine).c_str());
  return 2;
}

// The converter's block conversion without the dialogue, for scripts and large batches.
int Convert(const Args& args) {
  if (args.size() != 4 || args[0] != "--to" || (args[1] != "ibm" && args[1] != "ansi"))
    return Usage();
  const std::string& source = args[2];
  const std::string& target = args[3];
  const ConvertResult result =
      ConvertFile(source, target, args[1] == "ibm" ? Direction::ToIbm : Direction::ToAnsi);
  const char* problem = nullptr;
  const char* consequence = "";
  switch (result) {
    case ConvertResult::Done: return 0;
    case ConvertResult::SourceMissing: problem = "cannot open the source"; break;
    case ConvertResult::SameFile:
      problem = "the target is the source itself";
      consequence = "; nothing written";
      break;
    case ConvertResult::TargetFailed: problem = "cannot create the target"; break;
    case ConvertResult::ReadFailed:
      problem = "cannot read the source";
      consequence = "; the target is incomplete";
      break;
    case ConvertResult::WriteFailed:
      problem = "cannot write the target";
      consequence = "; it keeps the blocks written";
      break;
  }
  // The other failures are the open, read or write that just failed; the host's reason helps.
  std::string reason;
  if (result != ConvertResult::SameFile)
    reason = std::string(": ") + std::strerror(platform::LastFileError());
  std::fprintf(stderr, "oralis: convert: %s%s%s (%s -> %s)\n", problem, reason.c_str(), consequence,
               platform::AnsiToUtf8(source).c_str(), platform::AnsiToUtf8(target).c_str());
  return 1;
}

// Each engine adds its subcommand here as it arrives.
const Command commands[] = {
    {"words", "N", Words},
    {"phonetic", "TEXT", Phonetic},
    {"normalise", "TEXT", Normalise},
    {"pho", "TEXT", Pho},
    {"say", "[--engine internal|tessel|voice] [-o FILE.wav] TEXT", Say},
    {"voices", "", Voices},
    {"convert", "--to ibm|ansi SOURCE TARGET", Convert},
    {nullptr, nullptr, nullptr},
};

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& c : commands)
    if (c.name) std::fprintf(stderr, "  oralis %s %s\n", c.name, c.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  Args args;
  for (int i = 2; i < argc; ++i) args.push_back(platform::Utf8ToAnsi(argv[i]));
  for (const Command& c : commands)
    if (c.name && std::strcmp(c.name, argv[1]) == 0) return c.run(args);
  std::fprintf(stderr, "oralis: unknown command '%s'\n", argv[1]);
  return Usage();
}
