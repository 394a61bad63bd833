/*
 * Checks how NormaliseText turns digits, ordinals, letters, symbols and abbreviations into
 * Portuguese words, together with the abbreviation table and the CardinalWords, OrdinalWords and
 * SymbolName helpers. Inputs and expectations are written in UTF-8: each input goes through A
 * before the call and each result through U after it. The abbreviation table is global, and
 * LoadAbbreviations replaces it, so tests that use abbreviations load their own.
 */
#include <gtest/gtest.h>

#include "tests/tts/tts_fixture.h"
#include "tts/uttsPreproc.h"

using namespace tts;
using tts_test::A;
using tts_test::U;
using tts_test::WriteFixture;

namespace {

// Comparison is exact, so the blank after a number's words and the doubled blank before a
// following word are part of each case.
struct Case {
  const char* input;     // UTF-8
  const char* expected;  // UTF-8; trailing blanks matter
};

// Each input goes through A, NormaliseText and U in turn; a failure prints the input it came from.
void ExpectNormalised(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(U(NormaliseText(A(c.input))), c.expected) << "input: \"" << c.input << "\"";
}

// Keys are trimmed and matched without regard to case, so "SR = senhor" serves "Sr." in the text.
void LoadSr() {
  ASSERT_TRUE(LoadAbbreviations(WriteFixture(".abr", "SR = senhor\nsra=senhora\n")));
}

}  // namespace

// A dot before exactly three digits groups thousands, so "1.234" is one number, while four digits
// after the dot make "ponto". After a comma, leading zeros are read one by one and the rest as a
// number ("3,05"). Leading zeros of an integer spell each digit. A minus before a digit is
// "menos"; a hyphen between digits is "traço", with the digits before it spelt singly.
TEST(NormaliseText, Numbers) {
  ExpectNormalised({
      {"1.234", "mil e duzentos e trinta e quatro "},
      {"1.234 reais", "mil e duzentos e trinta e quatro  reais"},
      {"1.2345", "um ponto dois mil e trezentos e quarenta e cinco "},
      {"12.345.678", "doze milhões trezentos e quarenta e cinco mil e seiscentos e setenta e oito "},
      {"3,14", "três vírgula quatorze "},
      {"3,05", "três vírgula zero cinco "},
      {"3,", "três ,"},
      {"007", "zero zero sete "},
      {"00", "zero zero "},
      {"-5", "menos cinco "},
      {"5-3", " cinco traço três "},
      {"123-4", " um dois três traço quatro "},
      {"a - e", "a , e"},
      {"1000000000000005", "cem trilhões  cinco "},
      {"A4", "Aquatro "},
      {"100 e 1000", "cem  e mil  "},
  });
}

// An ordinal sign (o, a, º or ª, optionally plural and dotted) gives ordinal words in its gender.
// "2000º" gives the cardinal words, as OrdinalWords(2000) does below, and "2x" is a cardinal
// followed by a letter name.
TEST(NormaliseText, Ordinals) {
  ExpectNormalised({
      {"2o. lugar", "segundo  lugar"},
      {"21ª", "vigésima primeira "},
      {"3º", "terceiro "},
      {"1os.", "primeiros "},
      {"2as. vezes", "segundas  vezes"},
      {"007º", "sétimo "},
      {"2000º", "dois mil  "},
      {"2x", "dois xis"},
  });
}

// Groups such as CPF, Sr or tv-x are spelt with letter names, a dot inside a group becoming
// "ponto" and a hyphen "traço". Ordinary and hyphenated words and ellipses stay as they are, and
// tab, newline and carriage return are dropped.
TEST(NormaliseText, LettersAndSymbols) {
  ExpectNormalised({
      {"xyz.k", "xisípsilonzê ponto cá"},
      {"CPF", " sêpêéfe"},
      {"Sr", "ésseérre"},
      {"casa", "casa"},
      {"guarda-chuva", "guarda-chuva"},
      {"tv-x", "têvêtraçoxis"},
      {"...", "... "},
      {"fim...", "fim... "},
      {"a.e", "a ponto e"},
      {"fim.", "fim."},
      {"à toa", "à toa"},
      {"a÷e", "a vezes e"},
      {"a€e", "a  e"},
      {"a\te\ni\ro", "aeio"},
      {"ä", "A com trema"},
      {"(sim; não?)", "(sim; não?)"},
      {"@x", " arrôba xis"},
  });
}

// A lone character yields its SymbolName, so "0" is "zéro" rather than the cardinal "zero", and a
// tab, which has no name, gives nothing.
TEST(NormaliseText, OneCharacterTextIsItsName) {
  ExpectNormalised({
      {"a", "a"},
      {"?", "interrogação"},
      {"5", "cinco"},
      {"0", "zéro"},
      {"à", "A grave"},
      {"\t", ""},
  });
}

// An abbreviation expands only when a dot and then another word follow. Alone at the end it stays
// as written, and without the dot it is spelt.
TEST(NormaliseText, Abbreviations) {
  LoadSr();
  ExpectNormalised({
      {"Sr. Silva", "senhor Silva"},
      {"a sra. Maria", "a senhora Maria"},
      {"Sr.", "Sr."},
      {"Sr", "ésseérre"},
      {"Sr.x", "Sr ponto xis"},
  });
}

// Six entries: comment and blank lines are skipped, but the line without "=" still counts.
// Matching ignores case even for accented letters, the first of two equal keys wins, and only the
// first "=" splits a line.
TEST(Abbreviations, FileFormat) {
  ASSERT_TRUE(LoadAbbreviations(WriteFixture(
      ".abr",
      "; comment\n"
      "\n"
      "  av  =  avenida  \r\n"
      "núm=número\n"
      "sem sinal de igual\n"
      "dr=doutor\n"
      "DR=segundo\n"
      "x==y\n")));
  EXPECT_EQ(AbbreviationCount(), 6);
  EXPECT_EQ(LookupAbbreviation("Av"), "avenida");
  EXPECT_EQ(LookupAbbreviation(A("NÚM")), A("número"));
  EXPECT_EQ(LookupAbbreviation("dr"), "doutor") << "the first entry wins";
  EXPECT_EQ(LookupAbbreviation("x"), "=y");
  EXPECT_EQ(LookupAbbreviation(""), "") << "a line without = never matches";
  EXPECT_EQ(LookupAbbreviation("sem"), "");
}

TEST(Abbreviations, ReloadStartsAfreshAndMissingFileFails) {
  LoadSr();
  ASSERT_TRUE(LoadAbbreviations(WriteFixture(".2.abr", "av=avenida\n")));
  // The second load replaces the table rather than adding to it, so "sr" is gone.
  EXPECT_EQ(LookupAbbreviation("sr"), "");
  EXPECT_EQ(LookupAbbreviation("av"), "avenida");
  EXPECT_FALSE(LoadAbbreviations(std::string(ORALIS_BINARY_DIR) + "/no/such/file.abr"));
}

// Of 2100 entries only AbbreviationCapacity are kept: k1999, the 2000th, is found and k2000 is
// not. An expansion of 1200 characters is cut to 999.
TEST(Abbreviations, CapacityAndLongExpansion) {
  std::string lines;
  for (int i = 0; i < 2100; ++i) lines += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
  lines += "long=" + std::string(1200, 'x') + "\n";
  ASSERT_TRUE(LoadAbbreviations(WriteFixture(".abr", lines)));
  EXPECT_EQ(AbbreviationCount(), AbbreviationCapacity);
  EXPECT_EQ(LookupAbbreviation("k1999"), "v1999");
  EXPECT_EQ(LookupAbbreviation("k2000"), "");

  ASSERT_TRUE(LoadAbbreviations(WriteFixture(".2.abr", "long=" + std::string(1200, 'x'))));
  EXPECT_EQ(LookupAbbreviation("long").size(), 999u);
}

// "mil" or "milhão" alone ends with a blank, and "e" follows "mil" whenever more follows. "um"
// precedes "mil" only after a larger scale, as in 1001000.
TEST(NumberWords, Cardinals) {
  const std::vector<std::pair<std::uint64_t, const char*>> cases = {
      {0, "zero"},
      {7, "sete"},
      {10, "dez"},
      {15, "quinze"},
      {20, "vinte"},
      {21, "vinte e um"},
      {100, "cem"},
      {105, "cento e cinco"},
      {121, "cento e vinte e um"},
      {200, "duzentos"},
      {1000, "mil "},
      {1001, "mil e um"},
      {1101, "mil e cento e um"},
      {2000, "dois mil "},
      {100100, "cem mil e cem"},
      {1000000, "um milhão "},
      {1000001, "um milhão e um"},
      {2000000, "dois milhões "},
      {1001000, "um milhão e um mil "},
      // every word of the tables: teens, tens, hundreds, units, scale words singular and plural
      {11012013014, "onze bilhões doze milhões treze mil e quatorze"},
      {16017018019, "dezesseis bilhões dezessete milhões dezoito mil e dezenove"},
      {30040050060, "trinta bilhões quarenta milhões cinqüenta mil e sessenta"},
      {70080090, "setenta milhões oitenta mil e noventa"},
      {300400500, "trezentos milhões quatrocentos mil e quinhentos"},
      {600700800900, "seiscentos bilhões setecentos milhões oitocentos mil e novecentos"},
      {1001001001001, "um trilhão um bilhão um milhão um mil e um"},
      {2003004005006, "dois trilhões três bilhões quatro milhões cinco mil e seis"},
      {8009, "oito mil e nove"},
      {999999999999999, "novecentos e noventa e nove trilhões novecentos e noventa e nove bilhões "
                        "novecentos e noventa e nove milhões novecentos e noventa e nove mil e "
                        "novecentos e noventa e nove"},
  };
  for (const auto& [value, words] : cases) EXPECT_EQ(U(CardinalWords(value)), words) << value;
}

// Each ordinal word takes the gender's ending; 0 stays "zero", and 2000 gives the cardinal words
// with their trailing blank.
TEST(NumberWords, Ordinals) {
  const std::vector<std::tuple<std::uint64_t, Gender, const char*>> cases = {
      {0, Gender::Masculine, "zero"},
      {1, Gender::Masculine, "primeiro"},
      {2, Gender::Feminine, "segunda"},
      {10, Gender::Masculine, "décimo"},
      {21, Gender::Masculine, "vigésimo primeiro"},
      {21, Gender::Feminine, "vigésima primeira"},
      {1500, Gender::Masculine, "milésimo quingentésimo"},
      {1999, Gender::Feminine, "milésima nongentésima nonagésima nona"},
      {2000, Gender::Masculine, "dois mil "},
      // every ordinal word
      {1111, Gender::Masculine, "milésimo centésimo décimo primeiro"},
      {222, Gender::Masculine, "ducentésimo vigésimo segundo"},
      {333, Gender::Masculine, "tricentésimo trigésimo terceiro"},
      {444, Gender::Masculine, "quadrigentésimo quadragésimo quarto"},
      {555, Gender::Masculine, "quingentésimo quinquagésimo quinto"},
      {666, Gender::Masculine, "seiscentésimo sexagésimo sexto"},
      {777, Gender::Masculine, "septigentésimo septuagésimo sétimo"},
      {888, Gender::Masculine, "octigentésimo octagésimo oitavo"},
      {999, Gender::Masculine, "nongentésimo nonagésimo nono"},
  };
  for (const auto& [value, gender, words] : cases)
    EXPECT_EQ(U(OrdinalWords(value, gender)), words) << value;
}

TEST(SymbolNames, Ranges) {
  const std::vector<std::pair<int, const char*>> cases = {
      {32, "espaço"}, {'C', " sê"}, {'d', " dê"}, {'J', "jóta"}, {'j', "jota"},
      {'N', "êne"}, {'n', "ene"}, {'0', "zéro"}, {'~', "til"}, {'`', "crase"},
      {161, "exclamação reversa"}, {191, "interrogação reversa"}, {192, "A grave"},
      {215, "vezes"}, {220, "U com trema"}, {224, "A grave"}, {247, "vezes"},
      {231, "Cê cedilha"}, {'D', " dê"}, {'@', "arrôba"}, {'#', "sustenido"},
      {171, "Aspas esquerdas"}, {174, "Marca registrada"}, {170, "ordinal feminino"},
      {186, "ordinal masculino"}, {198, "A É"}, {208, "Dê cortado"}, {214, "Ó tremado"},
      {216, "Ó cortado"}, {0, ""}, {31, ""}, {127, ""}, {160, ""}, {221, ""}, {223, ""},
      {253, ""}, {255, ""},
  };
  for (const auto& [code, name] : cases)
    EXPECT_EQ(U(SymbolName(static_cast<unsigned char>(code))), name) << code;
  int named = 0;
  // Only codes below 224 are counted, 155 of which have a name; above that, 224 and 247 repeat the
  // names of 192 and 215.
  for (int code = 0; code < 224; ++code) named += !SymbolName(static_cast<unsigned char>(code)).empty();
  EXPECT_EQ(named, 155);
}
