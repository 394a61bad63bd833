// The internal synthesizer's default data as the build renders it (ORALIS_DIFONES_DIR): the
// database loads through the synthesizer's own loader, the letter rules give the expected phone
// strings, and speaking through them never reaches a unit the database lacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diphone/ordifone.h"
#include "diphone/orregras.h"
#include "diphone/orsintpar.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = ORALIS_DIFONES_DIR;

std::vector<std::uint8_t> spoken;
void Capture(WaveBuffer& buffer) {
  const ParsedWave wave = ParseWaveBuffer(buffer);
  spoken.insert(spoken.end(), wave.data, wave.data + wave.dataLength);
}

std::string Names(const MissingUnits& missing) {
  std::string names;
  for (const std::string& name : missing.firstNames) names += " " + name;
  return names;
}

// ORALIS.INI in a settings folder of the test's own, naming the rendered folder for both the
// database and the letters (the texts here need no letter sounds).
class RenderedVoice : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = fs::temp_directory_path() / ("oiv" + std::to_string(::getpid()));
    fs::create_directories(settings_);
    std::ofstream(settings_ / "ORALIS.INI")
        << "[TRADUTOR]\ndirLetras=" << kData << "/\nDIRDIFONES=" << kData << "/\n";
    setenv("ORALIS_WINDIR", settings_.c_str(), 1);
    setenv("ORALIS_BACKEND", "headless", 1);
    SetDiphoneDatabase("ORALIS");
    SetDiphoneParams(300, 450, 400);  // speed 3 of the program's settings
    spoken.clear();
    SetSynthPlayer(Capture);
  }
  void TearDown() override {
    FreeSynthData();
    SetSynthPlayer(nullptr);
    fs::remove_all(settings_);
  }

  // Speaks the text and returns the units that were missing with no fallback.
  MissingUnits Speak(const std::string& text) {
    ResetMissingUnits();
    SpeakPhonetic(TranslateToPhonetic(text));
    return MissingUnitsMet();
  }

  fs::path settings_;
};

TEST_F(RenderedVoice, LoadsThroughTheSynthesizersLoader) {
  ASSERT_EQ(LoadSynthData(), 0);
  const std::vector<DiphoneIndexEntry>& index = DiphoneIndex();
  ASSERT_FALSE(index.empty());
  const auto dataSize = fs::file_size(kData + "/ORALIS.DIF");
  EXPECT_EQ(fs::file_size(kData + "/ORALIS.IND"), index.size() * DiphoneIndexEntryBytes);
  for (std::size_t i = 0; i < index.size(); ++i) {
    const DiphoneIndexEntry& unit = index[i];
    SCOPED_TRACE(unit.name);
    ASSERT_GE(unit.name.size(), 2u);
    EXPECT_EQ(unit.name[0], '$');
    EXPECT_EQ(unit.name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    if (i > 0) {
      EXPECT_LT(index[i - 1].name, unit.name);  // sorted, each name once
    }
    EXPECT_GT(unit.length, 200);  // at least 18 ms of sound
    EXPECT_LE(unit.offset + unit.length, dataSize);
  }
  // What the fallbacks end in: every vowel, glide and consonant alone, the nasal glides and the
  // nasal murmur.
  for (const char* name : {"$A", "$E", "$I", "$O", "$U", "$EH", "$OH", "$W", "$Y", "$NN", "$P",
                           "$B", "$T", "$D", "$K", "$G", "$F", "$V", "$S", "$Z", "$X", "$J",
                           "$M", "$N", "$L", "$R", "$RR", "$ACIRC", "$ATIL", "$TCH", "$WCIRC",
                           "$YCIRC"}) {
    const bool found = std::any_of(index.begin(), index.end(),
                                   [&](const DiphoneIndexEntry& e) { return e.name == name; });
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(RenderedVoice, RulesTranscribeWordsToTheirPhoneStrings) {
  ASSERT_TRUE(LoadLetterRules(kData + "/regras.rgr"));
  ASSERT_TRUE(LoadWordExceptions(kData + "/portug.exc"));
  // Words in the Windows code page; each consonant begins a unit (a blank before it), coda l is
  // the glide w, nasal vowels carry "~", open vowels are eh and oh.
  const struct {
    const char* word;
    const char* phones;
  } cases[] = {
      {"casa", "[ k/A/ z/a]"},               // stress, s between vowels
      {"carro", "[ k/A/ rr/u]"},             // strong r, final o
      {"rato", "[ rr/A/ t/u]"},              // r beginning a word
      {"honra", "[/O~/ rr/a]"},              // silent h, nasal o, r after n
      {"cidade", "[ s/i/ d/A/ dj/i]"},       // c before i, final de
      {"chave", "[ x/A/ v/i]"},              // ch
      {"banho", "[ b/A/ nh/u]"},             // nh
      {"mesmo", "[ m/E/ z/ m/u]"},           // s before a voiced consonant
      {"exame", "[e/ z/A/ m/i]"},            // ex- before a vowel
      {"quero", "[ k//E/ r/u]"},             // silent u, tap
      {"quando", "[ k/w/A~/ d/u]"},          // qu before a
      {"aqui", "[a/ k/I]"},                  // stress of the final -qui
      {"\xE1gua", "[A/ g/w/a]"},             // acute accent, gu before a
      {"campo", "[ k/A~/ p/u]"},             // am before a consonant
      {"bem", "[ b/e~y]"},                   // final em
      {"falam", "[ f/A/ l/a~w]"},            // final am
      {"p\xE3o", "[ p/A~w]"},                // ão
      {"p\xE3" "es", "[ p/A~y/ s]"},         // ães
      {"a\xE7\xE3o", "[a/ s/A~w]"},          // cedilla
      {"trav\xE9s", "[ t/ r/a/ v/Eh/ s]"},   // open e of the acute accent, a cluster
      {"ningu\xE9m", "[ n/i~/ g//E~y]"},     // acute on the final em is not open
      {"sa\xFA" "de", "[ s/a/ U/ dj/i]"},    // a vowel after a vowel begins a unit
      {"saia", "[ s/A/y/ a]"},               // i between vowels is a glide
      {"raiz", "[ rr/a/ I/ s]"},             // hiatus before a final z
      {"bahia", "[ b/a/ /I/ a]"},            // so is one after a silent h
      {"casas", "[ k/A/ z/a/ s]"},           // final s
      {"muito", "[ m/u/ I~/ t/u]"},          // exception
      {"t\xE1xi", "[ t/A/ k/ s/i]"},         // exception: x as ks
      {"festas", "[ f/Eh/ s/ t/a/ s]"},      // exception found through the plural s
      {"rst", "[ /_r][ /_s][ /_t]"},         // no vowel: spelled
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateToPhonetic(c.word), c.phones) << c.word;
}

// Only the pauses of , . ; : are the synthesizer's own; any other mark would be the letters
// folder's recording ("?" is _63.wav), which the program says itself and never sends here.
TEST_F(RenderedVoice, SpeakingATextReachesNoMissingUnit) {
  ASSERT_EQ(LoadSynthData(), 0);
  const MissingUnits missing = Speak(
      "Bom dia. O rato roeu a roupa do rei de Roma, e a rainha, com raiva, resolveu ir embora. "
      "Quanto custa um p\xE3o quente com manteiga. A lingui\xE7" "a e o queijo s\xE3o caros, mas "
      "os ovos est\xE3o baratos. Ningu\xE9m sabe por que as m\xE3" "es e os pais "
      "ficaram at\xE9 tarde na f\xE1" "brica de tecidos. \xC1gua mole em pedra dura tanto bate "
      "at\xE9 que fura. O p\xE1ssaro voou sobre o rio, e o sol j\xE1 se p\xF4s atr\xE1s das "
      "montanhas. Exemplo: o t\xE1xi passou pelo pr\xE9" "dio da prefeitura.");
  EXPECT_EQ(missing.noise, 0u) << Names(missing);
  EXPECT_EQ(missing.silence, 0u) << Names(missing);
  ASSERT_GT(spoken.size(), 11025u);  // more than a second of sound
  const auto loud = std::count_if(spoken.begin(), spoken.end(),
                                  [](std::uint8_t s) { return s < 118 || s > 138; });
  EXPECT_GT(loud, static_cast<long>(spoken.size() / 10));
}

// Every onset spelling with every vowel spelling, each followed by every coda spelling: the
// rules never ask for a unit that the database lacks.
TEST_F(RenderedVoice, EverySyllableSpellingFindsItsUnits) {
  ASSERT_EQ(LoadSynthData(), 0);
  const std::vector<std::string> onsets = {
      "",   "b",  "c",  "ch", "d",  "f",  "g",  "gu", "h",  "j",  "k",  "l",  "lh", "m",  "n",
      "nh", "p",  "qu", "r",  "rr", "s",  "ss", "t",  "v",  "x",  "z",  "\xE7", "pr", "bl",
      "tr", "cr", "gl", "fr", "w",  "y"};
  const std::vector<std::string> vowels = {
      "a", "e", "i", "o", "u", "\xE1", "\xE9", "\xED", "\xF3", "\xFA", "\xE2", "\xEA", "\xF4",
      "\xE3", "\xF5", "\xE0", "ai", "au", "ei", "eu", "oi", "ou", "ui", "iu", "\xE3o", "\xE3" "e",
      "\xF5" "e", "ia", "io", "ua", "ue", "oa", "\xE3" "i", "\xE3" "u", "\xE9" "i", "\xE9" "u",
      "\xF3" "i", "\xFC" "e", "\xFC" "i"};
  const std::vector<std::string> codas = {"", "s", "r", "l", "m", "n", "z", "x", "ns", "is",
                                          "ta", "ca", "pa"};
  std::string text;
  for (const std::string& onset : onsets)
    for (const std::string& vowel : vowels)
      for (const std::string& coda : codas) text += "a" + onset + vowel + coda + " ";
  const MissingUnits missing = Speak(text);
  EXPECT_EQ(missing.noise, 0u) << Names(missing);
  EXPECT_EQ(missing.silence, 0u) << Names(missing);
}

}  // namespace
