// The converter as a user meets it: ortxt run on the headless backend with a key script, judged
// by the bytes of the file it writes, the recordings it asks for and its last screen.
#include "ortxt_run.h"

TEST_F(Ortxt, TypedNamesAndTheChoiceOfDirection) {
  const struct {
    const char* choice;  // key script of the choice
    int oemCodePage;
    std::string source, target;
    int choicePrompts;  // times the choice was asked
  } cases[] = {
      // 437's "ä" and "ö" become "ã" and "õ" towards ANSI.
      {"type A\n", 437, "\x84\x94 \x82\r\n", "\xE3\xF5 \xE9\r\n", 1},
      {"key a\n", 437, "\x84\x94", "\xE3\xF5", 1},
      // Towards IBM "ä" is left to the tables: 850's "ä"; "ã" stays 850's "ã".
      {"type I\n", 850, "\xE4\xE3\xE9", "\x84\xC6\x82", 1},
      {"key i\n", 850, "\xE4", "\x84", 1},
      // Keys that are not a choice ask again, extended ones included.
      {"key F1\ntype A\n", 437, "\x94", "\xF5", 2},
      {"key x\nkey Enter\nkey Down\nkey i\n", 437, "\xE4", "\x84", 4},
  };
  for (const auto& c : cases) {
    Put("in.txt", c.source);
    Put("out.txt", "older and longer contents to be emptied");
    const Outcome run = Start(Typed("in.txt") + Typed("out.txt") + c.choice, {c.oemCodePage});
    EXPECT_EQ(run.exitCode, 0) << c.choice;
    EXPECT_EQ(Get("out.txt"), c.target) << c.choice;
    EXPECT_EQ(Get("in.txt"), c.source) << c.choice;
    std::vector<std::string> prompts = Converted;
    prompts.insert(prompts.begin() + 3, static_cast<std::size_t>(c.choicePrompts - 1), "TXOPCAO");
    EXPECT_EQ(run.prompts, prompts) << c.choice;
  }
}

TEST_F(Ortxt, BlocksOf4096Bytes) {
  const struct {
    std::size_t size;
  } cases[] = {{0}, {1}, {4096}, {4097}, {3 * 4096 + 5}};
  for (const auto& c : cases) {
    // Every 7th byte an "ä" of code page 437, which becomes "ã".
    std::string source, target;
    for (std::size_t i = 0; i < c.size; ++i) {
      const bool accent = i % 7 == 3;
      source += accent ? '\x84' : static_cast<char>('a' + i % 26);
      target += accent ? '\xE3' : static_cast<char>('a' + i % 26);
    }
    Put("in.txt", source);
    fs::remove(Work("out.txt"));
    const Outcome run = Start(Typed("in.txt") + Typed("out.txt") + "type A\n", {437});
    EXPECT_EQ(run.exitCode, 0) << c.size;
    EXPECT_TRUE(Exists("out.txt")) << c.size;
    EXPECT_EQ(Get("out.txt"), target) << c.size;
    EXPECT_EQ(run.prompts, Converted) << c.size;
  }
}

TEST_F(Ortxt, ReadOnlySourcesConvert) {
  Put("locked.txt", "\x84");
  chmod(Work("locked.txt").c_str(), 0444);
  // /proc/version can't be opened for writing even by the superuser.
  const std::string version = ReadAll("/proc/version");
  const struct {
    std::string source, target;
  } cases[] = {{"locked.txt", "\xE3"}, {"/proc/version", version}};
  for (const auto& c : cases) {
    const Outcome run = Start(Typed(c.source) + Typed("out.txt") + "type A\n", {437});
    EXPECT_EQ(run.prompts, Converted) << c.source;
    EXPECT_EQ(Get("out.txt"), c.target) << c.source;
  }
}

TEST_F(Ortxt, EndsEarlyAndSaysWhy) {
  const std::string source = "fonte \x84\r\n";
  const std::string older = "older contents";
  fs::create_directory(Work("folder"));
  ASSERT_EQ(mkfifo(Work("pipe").c_str(), 0644), 0);
  const struct {
    const char* what;
    std::string keys;
    std::vector<std::string> prompts;
    bool targetExists;  // out.txt afterwards
    std::string target;  // its contents when it exists
  } cases[] = {
      {"Escape at the source", "key Esc\n", {"TXINIC", "TXNOMORG", "TXFIM"}, true, older},
      {"no source name", "key Enter\n", {"TXINIC", "TXNOMORG", "TXFIM"}, true, older},
      {"missing source", Typed("nothing.txt"), {"TXINIC", "TXNOMORG", "TXARQNAO", "TXFIM"}, true,
       older},
      {"a folder as source", Typed("folder"), {"TXINIC", "TXNOMORG", "TXARQNAO", "TXFIM"}, true,
       older},
      // Sources without an end, or that could keep the dialogue waiting, aren't files to convert.
      {"an endless device", Typed("/dev/zero"), {"TXINIC", "TXNOMORG", "TXARQNAO", "TXFIM"}, true,
       older},
      {"a pipe", Typed("pipe"), {"TXINIC", "TXNOMORG", "TXARQNAO", "TXFIM"}, true, older},
      {"Escape at the target", Typed("in.txt") + "type out.txt\nkey Esc\n",
       {"TXINIC", "TXNOMORG", "TXNOMDST", "TXFIM"}, true, older},
      {"no target name", Typed("in.txt") + "key Enter\n",
       {"TXINIC", "TXNOMORG", "TXNOMDST", "TXFIM"}, true, older},
      // The target is created before the choice, so cancelling there leaves it empty.
      {"Escape at the choice", Typed("in.txt") + Typed("out.txt") + "key Esc\n",
       {"TXINIC", "TXNOMORG", "TXNOMDST", "TXOPCAO", "TXFIM"}, true, ""},
  };
  for (const auto& c : cases) {
    Put("in.txt", source);
    Put("out.txt", older);
    const Outcome run = Start(c.keys);
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(run.prompts, c.prompts) << c.what;
    EXPECT_EQ(Get("in.txt"), source) << c.what;
    EXPECT_EQ(Exists("out.txt"), c.targetExists) << c.what;
    EXPECT_EQ(Get("out.txt"), c.target) << c.what;
    EXPECT_FALSE(Exists("nothing.txt")) << c.what;
  }
}

TEST_F(Ortxt, TargetsThatCannotBeWritten) {
  const std::string source = "fonte \x84\r\n";
  fs::create_directory(Work("sub"));
  Put("in.txt", source);
  ASSERT_EQ(link(Work("in.txt").c_str(), Work("hard.txt").c_str()), 0);
  fs::create_symlink("in.txt", Work("symbolic.txt"));
  fs::create_directory(Work("locked"));
  chmod(Work("locked").c_str(), 0555);
  const std::vector<std::string> refused{"TXINIC", "TXNOMORG", "TXNOMDST", "TXERRESC", "TXFIM"};
  const std::vector<std::string> failedWrite{"TXINIC",  "TXNOMORG", "TXNOMDST", "TXOPCAO",
                                             "TXERRESC", "TXFIM"};
  struct Case {
    std::string target;
    std::vector<std::string> prompts;
  };
  std::vector<Case> cases{
      // The source itself, however it is spelt: refused before anything is emptied.
      {"in.txt", refused},
      {"./IN.TXT", refused},
      {Work("sub") + "/../in.txt", refused},
      {"hard.txt", refused},
      {"symbolic.txt", refused},
      // Folders that can't take the file.
      {"nowhere/out.txt", refused},
      {"/proc/out.txt", refused},
      {"sub", refused},
      // Created, but the first block can't be written.
      {"/dev/full", failedWrite},
  };
  if (geteuid() != 0) cases.push_back({"locked/out.txt", refused});  // the superuser may write
  for (const auto& c : cases) {
    const Outcome run = Start(Typed("in.txt") + Typed(c.target) + "type A\n");
    EXPECT_EQ(run.exitCode, 0) << c.target;
    EXPECT_EQ(run.prompts, c.prompts) << c.target;
    EXPECT_EQ(Get("in.txt"), source) << c.target;
  }
  EXPECT_FALSE(Exists("nowhere"));
}

TEST_F(Ortxt, AWriteFailureKeepsTheBlocksWrittenBefore) {
  std::string source;
  for (int i = 0; i < 3 * 4096 + 100; ++i) source += static_cast<char>(i % 2 ? '\x84' : 'x');
  Put("in.txt", source);
  RunOptions options{437, 2 * 4096};  // the third block goes past the limit
  const Outcome run = Start(Typed("in.txt") + Typed("out.txt") + "type A\n", options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.prompts, (std::vector<std::string>{"TXINIC", "TXNOMORG", "TXNOMDST", "TXOPCAO",
                                                   "TXERRESC", "TXFIM"}));
  std::string kept;
  for (int i = 0; i < 2 * 4096; ++i) kept += static_cast<char>(i % 2 ? '\xE3' : 'x');
  EXPECT_EQ(Get("out.txt"), kept);
}

TEST_F(Ortxt, AReadFailureStopsAtOnceWithAReport) {
  // Reading this process's own memory from address 0 fails with an input/output error.
  const Outcome run = Start(Typed("/proc/self/mem") + Typed("out.txt") + "type A\n");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.exitCode, -1);
  EXPECT_EQ(run.trace.back(), "exit " + std::to_string(run.exitCode));
  EXPECT_EQ(run.prompts, (std::vector<std::string>{"TXINIC", "TXNOMORG", "TXNOMDST", "TXOPCAO"}));
  EXPECT_NE(run.errors.find("/proc/self/mem"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(std::strerror(EIO)), std::string::npos) << run.errors;
  EXPECT_TRUE(Exists("out.txt"));
  EXPECT_EQ(Get("out.txt"), "");
}

TEST_F(Ortxt, TheScreenOfAConversion) {
  Put("in.txt", "texto");
  // One prompt recorded: it is played from the configured folder; the others are missing.
  WriteAll(root + "/messages/TXNOMDST.wav", Wave(1000));
  const Outcome run = Start(Typed("in.txt") + Typed("out.txt") + "key F1\nkey i\n");
  const auto played = std::find(run.trace.begin(), run.trace.end(),
                                "play-file " + root + "/messages/TXNOMDST.wav");
  ASSERT_NE(played, run.trace.end());
  EXPECT_EQ(*(played + 1), "wave-open 11025 8 1");
  EXPECT_EQ(run.trace.front(), "play-file " + root + "/messages/TXINIC.wav missing");
  const std::string choice = "Escolha  I para saida em formato IBM  A para ANSI  ESC para cancelar";
  std::vector<std::string> screen{"Conversor de acentos",
                                  "",
                                  "Nome do arquivo original:",
                                  "in.txt",
                                  "Nome do arquivo destino:",
                                  "out.txt",
                                  choice,
                                  "",  // F1 echoes nothing; the line end is written all the same
                                  choice,
                                  "i",
                                  "Arquivo gerado",
                                  "Fim do conversor"};
  screen.resize(25);
  EXPECT_EQ(run.screen, screen);
  EXPECT_EQ(run.trace.back(), "exit 0");
}

TEST_F(Ortxt, SourcesChosenFromTheList) {
  // Sorted: abc.txt, bolo.txt, casa.txt, cedo.txt, notas.doc.
  for (const char* name : {"cedo.txt", "casa.txt", "notas.doc", "bolo.txt", "abc.txt"})
    Put(name, std::string("from ") + name);
  fs::create_directory(root + "/other");
  WriteAll(root + "/other/longe.txt", "from far away");
  WriteAll(root + "/other/perto.doc", "not listed");
  const std::string early = "";  // no source: out.txt is never created
  const struct {
    const char* what;
    std::string keys;  // up to the source's Enter
    std::string target;
    std::string shown;  // the name written under the prompt
    int ticks;          // of a tick sound: 256 samples
  } cases[] = {
      {"Tab opens the list, Down moves", "key Tab\nkey Down\nkey Down\nkey Enter\n",
       "from casa.txt", "casa.txt", 0},
      {"Up comes back", "key Tab\nkey Down\nkey Down\nkey Down\nkey Up\nkey Enter\n",
       "from casa.txt", "casa.txt", 0},
      {"End reaches the last", "key Tab\nkey End\nkey Enter\n", "from notas.doc", "notas.doc", 0},
      {"a mask with *", "type *.txt\nkey Enter\nkey End\nkey Enter\n", "from cedo.txt",
       "cedo.txt", 0},
      {"a mask without a directory", "type b*\nkey Enter\nkey Enter\n", "from bolo.txt",
       "bolo.txt", 0},
      {"F5 and a letter", "key Tab\nkey F5\nkey c\nkey Enter\n", "from casa.txt", "casa.txt", 0},
      {"F5 goes on from the current one", "key Tab\nkey F5\nkey c\nkey F5\nkey C\nkey Enter\n",
       "from cedo.txt", "cedo.txt", 0},
      {"F5 with no such letter, then Enter past the end",
       "key Tab\nkey F5\nkey z\nkey Enter\n", early, "", 0},
      {"Escape in the list", "key Tab\nkey Esc\n", early, "", 0},
      {"Tab in the list: two ticks and a new prompt", "key Tab\nkey Tab\n" + Typed("abc.txt"),
       "from abc.txt", "abc.txt", 2},
      {"a mask in another folder gives the full path", Typed("..\\other\\*.txt") + "key Enter\n",
       "from far away", "/other/longe.txt", 0},
  };
  for (const auto& c : cases) {
    fs::remove(Work("out.txt"));
    const Outcome run = Start(c.keys + Typed("out.txt") + "type A\n");
    EXPECT_EQ(run.exitCode, 0) << c.what;
    if (c.target == early) {
      EXPECT_EQ(run.prompts, (std::vector<std::string>{"TXINIC", "TXNOMORG", "TXFIM"})) << c.what;
      EXPECT_FALSE(Exists("out.txt")) << c.what;
    } else {
      EXPECT_EQ(run.prompts, Converted) << c.what;
      EXPECT_EQ(Get("out.txt"), c.target) << c.what;
    }
    ASSERT_EQ(run.screen.size(), 25u) << c.what;
    const std::string& shown = run.screen[3];
    if (c.shown.front() == '/') {
      // The folder, as the host names it, then the file.
      EXPECT_EQ(shown.find(root + "/other"), 0u) << c.what << ": " << shown;
      EXPECT_EQ(shown.substr(shown.size() - 9), "longe.txt") << c.what << ": " << shown;
    } else {
      EXPECT_EQ(shown, c.shown) << c.what;
    }
    int ticks = 0;
    for (const std::string& event : run.trace) ticks += event.rfind("wave-block 256 ", 0) == 0;
    EXPECT_EQ(ticks, c.ticks) << c.what;
    // The list leaves no trace on the screen: below the dialogue every row is blank.
    for (std::size_t row = 12; row < run.screen.size(); ++row)
      EXPECT_EQ(run.screen[row], "") << c.what << " row " << row + 1;
  }
}

TEST_F(Ortxt, NamesWithAccents) {
  // Typed in the Windows code page, found and created under their UTF-8 names on the host.
  Put("a\xC3\xA7\xC3\xA3o.txt", "\x87\x84o");
  const Outcome run =
      Start(Typed("a\xC3\xA7\xC3\xA3o.txt") + Typed("sa\xC3\xAD" "da.txt") + "type A\n", {437});
  EXPECT_EQ(run.prompts, Converted);
  EXPECT_EQ(Get("sa\xC3\xAD" "da.txt"), "\xE7\xE3o");
  ASSERT_EQ(run.screen.size(), 25u);
  EXPECT_EQ(run.screen[3], "a\xC3\xA7\xC3\xA3o.txt");
  EXPECT_EQ(run.screen[5], "sa\xC3\xAD" "da.txt");
}

TEST_F(Ortxt, ClosingTheWindowEndsAtOnce) {
  const struct {
    const char* what;
    std::string keys;
    std::vector<std::string> prompts;
    bool targetExists;
  } cases[] = {
      {"closed at the source prompt", "close\n", {"TXINIC", "TXNOMORG"}, false},
      {"closed in the list", "key Tab\nclose\n", {"TXINIC", "TXNOMORG"}, false},
      // The script used up at the choice closes the window: the target stays created.
      {"closed at the choice", Typed("in.txt") + Typed("out.txt"),
       {"TXINIC", "TXNOMORG", "TXNOMDST", "TXOPCAO"}, true},
  };
  for (const auto& c : cases) {
    Put("in.txt", "fonte");
    fs::remove(Work("out.txt"));
    const Outcome run = Start(c.keys);
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(run.prompts, c.prompts) << c.what;
    EXPECT_EQ(Exists("out.txt"), c.targetExists) << c.what;
    EXPECT_EQ(Get("in.txt"), "fonte") << c.what;
  }
}

#ifdef ORTXT_RECORDINGS
TEST_F(Ortxt, EveryPromptHasItsRecording) {
  UseMessages(ORTXT_RECORDINGS);
  const struct {
    const char* what;
    std::string choice;
    bool interrupted;  // the choice prompt cut short by the key
  } cases[] = {
      {"a user who listens to the end", "type A\n", false},
      {"a user who answers during the prompt", "@+200 type A\n", true},
  };
  for (const auto& c : cases) {
    Put("in.txt", "\x84");
    const Outcome run = Start(Typed("in.txt") + Typed("out.txt") + c.choice, {437});
    EXPECT_EQ(run.prompts, Converted) << c.what;
    EXPECT_EQ(Get("out.txt"), "\xE3") << c.what;
    for (std::size_t i = 0; i + 1 < run.trace.size(); ++i) {
      if (run.trace[i].find("/TX") == std::string::npos) continue;
      EXPECT_EQ(run.trace[i].find("missing"), std::string::npos) << run.trace[i];
      EXPECT_EQ(run.trace[i + 1], "wave-open 11025 8 1") << run.trace[i];
    }
    const bool reset =
        std::find(run.trace.begin(), run.trace.end(), "wave-reset") != run.trace.end();
    EXPECT_EQ(reset, c.interrupted) << c.what;
  }
}
#endif
