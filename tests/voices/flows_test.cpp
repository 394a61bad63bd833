// The program's flows with the rendered data folder and its ORALIS.INI, on the headless
// backend: every recording that the editor, the clock, the text speaker and the converter ask
// for is there (no "play-file ... missing" in the trace).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/OrCrt.h"
#include "numbers/orHora.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "speech/oredit.h"
#include "speech/orfala.h"
#include "speech/ormensag.h"
#include "speech/ortexto.h"

namespace fs = std::filesystem;

namespace {

// Host folder that the build rendered the recordings, the diphone database and ORALIS.INI into.
// Every path the settings hand out must normalise to a folder under it.
const std::string kData = ORALIS_DATA_DIR;

// A Windows directory of its own holding a copy of the rendered ORALIS.INI.
std::string WindowsDirectory() {
  // The process id keeps two runs of this test binary that happen at once from sharing one folder.
  // In a rerun with the same id, overwrite_existing replaces the earlier copy of the INI.
  const std::string dir = testing::TempDir() + "voices_flows_" + std::to_string(getpid());
  fs::create_directories(dir);
  fs::copy_file(kData + "/ORALIS.INI", dir + "/ORALIS.INI", fs::copy_options::overwrite_existing);
  return dir;
}

class Flows : public testing::Test {
 protected:
  void SetUp() override {
#ifndef ORALIS_DIPHONE_DATABASE_BUILT
    // GTEST_SKIP returns from SetUp, so in such a build neither the database check nor the
    // environment change below runs, and the tests report as skipped rather than failed.
    GTEST_SKIP() << "this build makes no diphone database for the data folder";
#endif
    ASSERT_TRUE(fs::exists(kData + "/difones/ORALIS.IND"))
        << "the diphone database of the data folder is not built";
    // The last argument 1 replaces any ORALIS_WINDIR already in the environment. Each test
    // therefore gets a fresh copy of the rendered INI.
    setenv("ORALIS_WINDIR", WindowsDirectory().c_str(), 1);
  }

  // Speech started as the converter starts it, with the settings of the rendered file.
  void Start(const std::string& keys) {
    // Order matters: the backend gets its scripted keys first, then the trace is captured so that
    // everything speech start plays lands in trace, and only then does speech start. Speed 0 is
    // used here, unlike the 1 to 5 of the speed test.
    platform::StartHeadless(keys);
    platform::CaptureTrace(&trace);
    StartSpeech(0, ReadSetting("ORTXT", "DIRORTXT"));
  }

  // Each test expects this list to be empty and prints its lines when it is not.
  std::vector<std::string> Missing() const {
    std::vector<std::string> missing;
    for (const std::string& line : trace)
      if (line.find(" play-file ") != std::string::npos && line.ends_with(" missing")) missing.push_back(line);
    return missing;
  }

  // The names of the recordings played, without folder and extension.
  std::set<std::string> Played() const {
    std::set<std::string> played;
    for (const std::string& line : trace) {
      const std::size_t at = line.find(" play-file ");
      if (at == std::string::npos) continue;
      // 11 is the length of " play-file ". The name runs to the next space, or to the end of the
      // line when there is none, because substr clamps the huge count left by npos. A line such as
      // "12 play-file letras/_79.wav ok" gives the stem _79.
      const fs::path name = line.substr(at + 11, line.find(' ', at + 11) - at - 11);
      // A set keeps each stem once, however often it played. The 256 count in
      // EveryCharacterSpelled relies on this.
      played.insert(name.stem().string());
    }
    return played;
  }

  void ExpectPlayed(const std::vector<std::string>& keys) const {
    const std::set<std::string> played = Played();
    // count on a set is 0 or 1, so this checks presence only.
    for (const std::string& key : keys) EXPECT_TRUE(played.count(key)) << key << " was not played";
  }

  std::vector<std::string> trace;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

// The screen review (Ctrl+Alt+F9) reads the line above the field and asks for a text to find.
TEST_F(Flows, LineEditorEchoesEveryKeyAndSaysItsMessages) {
  Start("type Olá, Mundo! 12:30 (ç) $5 #@ é?\n"
        "key Backspace\nkey Home\nkey alt+Right\nkey alt+Right\nkey alt+Right\nkey Left\n"
        "key F4\nkey F4\nkey F8\nkey ctrl+F8\nkey ctrl+F1\n"
        "key End\nkey Left\nkey Left\nkey ctrl+D\nkey Home\nkey Right\nkey ctrl+S\n"
        "type x\nkey Del\nkey ctrl+Y\n"
        "key ctrl+alt+F9\nkey Up\ntype tl\nkey F5\ntype d\xC3\xA3\nkey Backspace\nkey Enter\nkey Esc\n"
        "key ctrl+F4\ntype 2\ntype abc\nkey Enter\n");
  // Written to the screen before ReadLine, so the screen review has a line above the field to
  // read.
  WriteBytes("Arquivo: dados-2026.txt (12 KB) a\xE7\xE3o!\r\n");
  std::string text;
  ReadLine(text);
  // Speech ends before anything is checked, so the trace holds every recording played while the
  // line was edited.
  EndSpeech();
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(Missing().empty()) << Joined(Missing());
  ExpectPlayed({"_79", "_108", "_225", "_44", "_33", "_49", "_58", "_40", "_231", "_36", "_35",
                "_64", "_233", "_63", "_32", "_DEL", "_FON79", "_FON108", "_FALDLG", "_FALACI",
                "_APFCPO", "_APICPO", "_CPOAPA", "_VELOC", "_50", "_de", "_100", "_227"});
}

TEST_F(Flows, ClockAtEveryHourAndCalendarInEveryMonth) {
  Start("");
  // 24 hours by 6 minutes gives 144 times. The date loop adds 12 × 5 × 5 = 300 dates, and the test
  // expects all seven weekday names among them.
  for (int hour = 0; hour < 24; ++hour)
    for (int minute : {0, 1, 2, 17, 30, 59}) SpeakTimeParts(hour, minute);
  for (int month = 1; month <= 12; ++month)
    for (int day : {1, 2, 13, 21, 28})
      for (int year : {1999, 2000, 2009, 2026, 2117}) SpeakDateParts(day, month, year);
  EndSpeech();
  EXPECT_TRUE(Missing().empty()) << Joined(Missing());
  ExpectPlayed({"_hora", "_horas", "_minuto", "_minutos", "_uma", "_duas", "_primeir", "_de",
                "_e", "_Domingo", "_Segunda", "_Terca", "_Quarta", "_Quinta", "_Sexta",
                "_Sabado", "_Janeiro", "_Feverei", "_Marco", "_Abril", "_Maio", "_Junho",
                "_Julho", "_Agosto", "_Setembr", "_Outubro", "_Novembr", "_Dezembr"});
}

TEST_F(Flows, TextSpeakerNumbersSymbolsAndTones) {
  Start("");
  // Mixes dotted thousands, a negative, leading zeros, punctuation and symbols in one sentence.
  // The expected list shows * played as dtmf_X.
  SpeakText("Em 2026, 1.000.000 de -5 pessoas: 007 (sim); x*y=z? 100% @ www 1234567 ~ 3-4");
  PlayDtmfDigits("0123456789*#");
  EndSpeech();
  EXPECT_TRUE(Missing().empty()) << Joined(Missing());
  ExpectPlayed({"_dois", "_mil", "_e", "_vinte", "_seis", "_MENOS", "_zero", "_cem", "_37",
                "_64", "_126", "_42", "_61", "dtmf_0", "dtmf_5", "dtmf_9", "dtmf_X", "dtmf_#"});
}

TEST_F(Flows, EveryCharacterSpelled) {
  Start("");
  std::string all;
  // Codes 1 to 255 are spelled as one string. Code 0 is spoken on its own by SpeakCharSound.
  for (int code = 1; code <= 255; ++code) all += static_cast<char>(code);
  SpellText(all);
  SpeakCharSound(0);
  EndSpeech();
  EXPECT_TRUE(Missing().empty()) << Joined(Missing());
  // 255 spelled codes plus code 0 must give exactly 256 distinct stems.
  EXPECT_EQ(Played().size(), 256u);
}

// Slower speeds say the same words in more samples: longer units, longer gaps between words.
TEST_F(Flows, SpeedOneIsSlowAndFiveIsFast) {
  std::vector<long> bytes;
  Start("");
  for (int speed = 1; speed <= 5; ++speed) {
    // The first pass ends the speech that Start("") began. Each later pass restarts at the new
    // speed.
    EndSpeech();
    StartSpeech(speed, ReadSetting("ORTXT", "DIRORTXT"));
    // Cleared after StartSpeech, so output from starting up is not counted with the sentence.
    trace.clear();
    SpeakText("uma frase com algumas palavras para medir a velocidade da fala");
    long sum = 0;
    for (const std::string& line : trace) {
      std::istringstream words(line);
      std::string time, event;
      long count = 0;
      // Only lines shaped "time wave-block count" add to the sum. Lines that fail to parse are
      // skipped.
      if (words >> time >> event >> count && event == "wave-block") sum += count;
    }
    bytes.push_back(sum);
  }
  EndSpeech();
  // The sums must strictly fall from speed 1 to speed 5, each against the next.
  for (int n = 1; n < 5; ++n)
    EXPECT_GT(bytes[n - 1], bytes[n]) << "speed " << n << " against " << n + 1;
}

#ifdef ORTXT_PROGRAM
// A whole converter run in a folder of its own; the dialogue's messages are all recorded.
TEST_F(Flows, ConverterSaysEveryPromptAndReport) {
  const struct {
    std::string keys;
    std::vector<std::string> messages;
  } cases[] = {
      {"type fonte.txt\nkey Enter\ntype saida.txt\nkey Enter\nkey F1\ntype a\n",
       {"TXINIC", "TXNOMORG", "TXNOMDST", "TXOPCAO", "TXARQGER", "TXFIM", "_97"}},
      {"type nenhum.txt\nkey Enter\n", {"TXINIC", "TXNOMORG", "TXARQNAO", "TXFIM"}},
      {"type fonte.txt\nkey Enter\ntype nenhuma/saida.txt\nkey Enter\n",
       {"TXINIC", "TXNOMORG", "TXNOMDST", "TXERRESC", "TXFIM"}},
  };
  // Each case runs the converter as a separate process in this folder, then reads its trace file
  // into trace for the same checks used in process.
  const std::string work = testing::TempDir() + "voices_converter_" + std::to_string(getpid());
  fs::create_directories(work);
  // Written once. The first case converts it into saida.txt, which is checked after the loop. The
  // third case names a folder that does not exist, so the write-error message is expected.
  std::ofstream(work + "/fonte.txt") << "a\xE7\xE3o\r\n";
  for (const auto& c : cases) {
    std::ofstream(work + "/keys.txt") << c.keys;
    const std::string command = "cd '" + work + "' && ORALIS_BACKEND=headless ORALIS_KEYS=keys.txt"
                                " ORALIS_TRACE=trace.txt '" ORTXT_PROGRAM "' </dev/null >/dev/null 2>&1";
    // std::system gives 0 only when the shell command exited with status 0.
    EXPECT_EQ(std::system(command.c_str()), 0) << c.keys;
    std::ifstream in(work + "/trace.txt");
    trace.clear();
    for (std::string line; std::getline(in, line);) trace.push_back(line);
    EXPECT_TRUE(Missing().empty()) << c.keys << Joined(Missing());
    ExpectPlayed(c.messages);
  }
  EXPECT_TRUE(fs::exists(work + "/saida.txt"));
  fs::remove_all(work);
}
#endif

// What the other parts of the program read from the rendered settings.
TEST_F(Flows, SettingsPointIntoTheDataFolder) {
  Start("");
  const auto host = [](const std::string& name) {
    // lexically_normal folds "." and ".." but keeps a trailing separator. That is why the expected
    // folders end in "/".
    return fs::path(platform::HostPath(name)).lexically_normal().string();
  };
  EXPECT_FALSE(EngineActive);
  EXPECT_EQ(host(MessageDir), kData + "/ortxt/");
  EXPECT_EQ(host(LettersDir), kData + "/letras/");
  EXPECT_EQ(host(ReadSetting("TRADUTOR", "DIRDIFONES")), kData + "/difones/");
  EXPECT_EQ(host(ReadSetting("TESSELTTS", "DIR")), kData + "/tts/");
  EXPECT_EQ(ReadSetting("TESSELTTS", "BASE"), "portug");
  EXPECT_EQ(ReadSetting("TESSELTTS", "MBROLA_DB"), "oralis-br1");
  // Each of the five speeds must name the same database.
  for (int speed = 1; speed <= 5; ++speed)
    EXPECT_EQ(ReadSetting("SINTETIZADOR", "DIFONES" + std::to_string(speed)), "ORALIS") << speed;
  EndSpeech();
}
