// Registry texts read from the registry file, and the data files the engine takes from
// ORALIS.INI and the registered default database.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tessel_fixture.h"
#include "tts/minireg.h"
#include "tts/orTessel.h"

namespace {

using platform::RegistryRoot;
using tessel_test::Engine;

class Registry : public Engine {};

TEST_F(Registry, TextValuesByKeyAndValueName) {
  // The text mixes CRLF and LF endings and the long and short root names. It also has a key with a
  // trailing backslash, blanks around "=", quotes inside a quoted value, number and byte values,
  // an unquoted value and a value name given twice.
  Write("REGISTRY.TXT",
        "; the installation's values\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\r\n"
        "@=\"C:\\x\\br4\\br4\"\r\n"
        "[HKLM\\Software\\Other\\]\n"
        "Name = \"texto com \"aspas\" \"\n"
        "Empty=\"\"\n"
        "Count=dword:00000010\n"
        "Blob=hex:01,02\n"
        "Bare=  sem aspas  \n"
        "Name=\"a second one\"\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "Mine=\"do usuário\"\n");
  // A path is the key, a backslash, then the value name; a path ending in a backslash asks for the
  // key's default value, written "@" in the file.
  const struct {
    RegistryRoot root;
    const char* path;
    bool found;
    const char* text;
  } cases[] = {
      {RegistryRoot::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", true, "C:\\x\\br4\\br4"},
      {RegistryRoot::LocalMachine, "software\\tcts\\mbrola\\Databases\\br4\\", true, "C:\\x\\br4\\br4"},
      {RegistryRoot::LocalMachine, "SOFTWARE\\Other\\Name", true, "texto com \"aspas\" "},
      {RegistryRoot::LocalMachine, "SOFTWARE\\Other\\NAME", true, "texto com \"aspas\" "},
      {RegistryRoot::LocalMachine, "SOFTWARE\\Other\\Empty", true, ""},
      {RegistryRoot::LocalMachine, "SOFTWARE\\Other\\Bare", true, "sem aspas"},
      {RegistryRoot::LocalMachine, "SOFTWARE\\Other\\Count", false, ""},   // a number
      {RegistryRoot::LocalMachine, "SOFTWARE\\Other\\Blob", false, ""},    // bytes
      {RegistryRoot::LocalMachine, "SOFTWARE\\Other\\Missing", false, ""},
      {RegistryRoot::LocalMachine, "SOFTWARE\\Other\\", false, ""},  // no default value
      {RegistryRoot::LocalMachine, "SOFTWARE\\Missing\\Name", false, ""},
      {RegistryRoot::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4", false, ""},
      {RegistryRoot::LocalMachine, "NoBackslash", false, ""},
      {RegistryRoot::LocalMachine, "", false, ""},
      {RegistryRoot::CurrentUser, "SOFTWARE\\Other\\Name", false, ""},
      {RegistryRoot::CurrentUser, "Software\\Other\\Mine", true, "do usuário"},
  };
  // Keys and names match whatever their case, and the first "Name" wins over the second. A quoted
  // text runs to its last quote, so inner quotes and the blank before it stay, while a bare text
  // is trimmed. The BR4 path without a final backslash asks for a value named BR4 under databases,
  // which does not exist.
  for (const auto& c : cases) {
    const tts::RegistryString got = tts::ReadRegistryString(c.root, c.path);
    EXPECT_EQ(got.found, c.found) << c.path;
    // Write stores the file through A in the ANSI code page, so the expected "do usuário" is
    // converted the same way before comparing.
    EXPECT_EQ(got.text, tessel_test::A(c.text)) << c.path;
  }
}

TEST_F(Registry, NoFileAndAnotherFileNamedByTheEnvironment) {
  EXPECT_FALSE(tts::ReadRegistryString(RegistryRoot::LocalMachine, "SOFTWARE\\A\\").found);
  // A FIFO that nobody writes, or a folder, in the file's place is no registry (and no hang).
  ASSERT_EQ(mkfifo((dir + "/REGISTRY.TXT").c_str(), 0600), 0);
  // Both the FIFO and the folder leave found false, and the FIFO call returns rather than waiting
  // for a writer.
  EXPECT_FALSE(tts::ReadRegistryString(RegistryRoot::LocalMachine, "SOFTWARE\\A\\").found);
  // The FIFO must be removed before mkdir can make a folder of the same name.
  std::remove((dir + "/REGISTRY.TXT").c_str());
  ASSERT_EQ(mkdir((dir + "/REGISTRY.TXT").c_str(), 0700), 0);
  EXPECT_FALSE(tts::ReadRegistryString(RegistryRoot::LocalMachine, "SOFTWARE\\A\\").found);
  Write("other.txt", "[HKLM\\SOFTWARE\\A]\n@=\"here\"\n");
  // ORALIS_REGISTRY names the file read in place of REGISTRY.TXT, which is still a folder at this
  // point.
  setenv("ORALIS_REGISTRY", (dir + "/other.txt").c_str(), 1);
  EXPECT_EQ(tts::ReadRegistryString(RegistryRoot::LocalMachine, "SOFTWARE\\A\\").text, "here");
}

TEST_F(Registry, DataFilesFromTheSettingsOrTheRegisteredDefaultDatabase) {
  // The registered BR4 default "C:\x\br4\br4" gives the folder "C:\x\br4", to which "\portug.nrl"
  // is added. With nothing registered the folder is \oralsys\tesseltts, and a value with no
  // backslash gives an empty folder. DIR, BASE and MBROLA_DB override all of this, with "@" in DIR
  // replaced by PGMORALIS ("/d").
  const struct {
    const char* settings;
    const char* registry;
    const char* database;
    const char* rules;
    const char* diphones;
  } cases[] = {
      {"", "[HKLM\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\"C:\\x\\br4\\br4\"\n", "br4",
       "C:\\x\\br4\\portug.nrl", "C:\\x\\br4\\portug.dfn"},
      {"", "", "br4", "\\oralsys\\tesseltts\\portug.nrl", "\\oralsys\\tesseltts\\portug.dfn"},
      {"", "[HKLM\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\"ab\"\n", "br4", "\\portug.nrl",
       "\\portug.dfn"},
      {"[ORALIS]\nPGMORALIS=/d\n[TESSELTTS]\nDIR=@\\tts\\\nBASE=pt\nMBROLA_DB=oralis-br1\n",
       "[HKLM\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\"C:\\x\\br4\\br4\"\n", "oralis-br1",
       "/d\\tts\\pt.nrl", "/d\\tts\\pt.dfn"},
      {"[TESSELTTS]\nDIR=/data/tts\n", "", "br4", "/data/tts\\portug.nrl", "/data/tts\\portug.dfn"},
  };
  for (const auto& c : cases) {
    // Both files are rewritten on each case, so nothing carries over; an empty text leaves an
    // empty file.
    Write("ORALIS.INI", c.settings);
    Write("REGISTRY.TXT", c.registry);
    const TesselFiles files = LocateTesselFiles();
    EXPECT_EQ(files.database, c.database) << c.settings << c.registry;
    EXPECT_EQ(files.rules, c.rules) << c.settings << c.registry;
    EXPECT_EQ(files.diphones, c.diphones) << c.settings << c.registry;
    // The stem drops the four characters of ".nrl", e.g. "C:\x\br4\portug.nrl" gives
    // "C:\x\br4\portug", which the other three files share.
    const std::string stem = files.rules.substr(0, files.rules.size() - 4);
    EXPECT_EQ(files.exceptions, stem + ".exc");
    EXPECT_EQ(files.abbreviations, stem + ".abr");
    EXPECT_EQ(files.prosody, stem + ".pro");
  }
}

}  // namespace
