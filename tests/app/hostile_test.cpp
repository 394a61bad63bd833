// The converter against hostile input, end to end: names at and past the host's limits, folders
// that vanish under it, the window closed after the copy starts, every byte value, and broken
// settings and recordings.
#include <iconv.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "ortxt_run.h"

namespace {

// Little-endian number of the given width, for hand-made wave headers.
std::string Le(std::uint32_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

// A wave header with every field given, then the data chunk's header and the samples.
std::string WaveWith(std::uint32_t riffSize, std::uint32_t fmtSize, int channels,
                     std::uint32_t rate, int bits, std::uint32_t dataSize,
                     const std::string& samples) {
  return "RIFF" + Le(riffSize, 4) + "WAVEfmt " + Le(fmtSize, 4) + Le(1, 2) + Le(channels, 2) +
         Le(rate, 4) + Le(rate * channels * bits / 8, 4) + Le(channels * bits / 8, 2) +
         Le(bits, 2) + "data" + Le(dataSize, 4) + samples;
}

// Every file and folder below dir, as paths relative to it.
std::set<std::string> Tree(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(entry.path(), dir).string());
  return names;
}

// The character (UTF-32) of each byte of a code page by the C library's own tables, which owe
// nothing to the program's; -1 where the page leaves the byte undefined.
std::vector<long> Characters(const char* page) {
  std::vector<long> characters(256, -1);
  const iconv_t convert = iconv_open("UTF-32LE", page);
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[8] = {};
    char* from = &in;
    char* to = reinterpret_cast<char*>(out);
    std::size_t left = 1, room = sizeof out;
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    if (iconv(convert, &from, &left, &to, &room) == 0 && sizeof out - room == 4)
      characters[byte] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<long>(out[3]) << 24;
  }
  iconv_close(convert);
  return characters;
}

// The byte in page "to" for each byte of page "from" that has the same character there.
std::map<int, int> Equivalents(const std::vector<long>& from, const std::vector<long>& to) {
  std::map<int, int> found;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      if (from[a] >= 0 && from[a] == to[b]) found[a] = b;
  return found;
}

std::string AllBytes() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

int At(const std::string& bytes, int index) {
  return static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(index)));
}

class Hostile : public Ortxt {
 protected:
  // Runs ortxt and holds it inside the recording fifo, a FIFO kept open here for writing so that
  // the program's read of it waits; then runs meanwhile, feeds the FIFO a short recording and
  // lets the program go on. held tells whether the program was caught there.
  Outcome RunHeldAt(const std::string& fifo, const std::string& keys, int oemCodePage,
                    const std::function<void()>& meanwhile, bool& held) const {
    held = false;
    if (mkfifo(fifo.c_str(), 0644) != 0) {
      ADD_FAILURE() << "mkfifo " << fifo << ": " << std::strerror(errno);
      return {};
    }
    // Read and write, so that opening it cannot wait and the program's read finds a writer.
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    if (writer < 0) {
      ADD_FAILURE() << "open " << fifo << ": " << std::strerror(errno);
      return {};
    }
    const pid_t child = Launch(keys, {oemCodePage});
    held = WaitUntilPlaying(child, fifo);
    if (held) meanwhile();
    const std::string recording = Wave(100);
    const bool fed = write(writer, recording.data(), recording.size()) ==
                     static_cast<ssize_t>(recording.size());
    close(writer);  // the program reads the recording, then the end of it
    EXPECT_TRUE(fed);
    const Outcome run = Finish(child);
    // The recording fed was played: the program did wait for it.
    const auto played = std::find(run.trace.begin(), run.trace.end(), "play-file " + fifo);
    EXPECT_TRUE(played != run.trace.end() && played + 1 != run.trace.end() &&
                *(played + 1) == "wave-open 11025 8 1")
        << fifo;
    return run;
  }

  // True once the run's trace tells that the program opened recording; false when the program
  // ends first or 10 seconds pass. The trace is written a line at a time, after the open and
  // before the first read of the recording.
  bool WaitUntilPlaying(pid_t child, const std::string& recording) const {
    const std::string line = "play-file " + recording + "\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ReadAll(root + "/trace.txt").find(line) != std::string::npos) return true;
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
          info.si_pid != 0)
        return false;  // ended without playing it; Finish collects it
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  void EmptyWork() const {
    for (const auto& entry : fs::directory_iterator(root + "/work")) fs::remove_all(entry.path());
  }
};

#ifdef ORALIS_TOOL_PROGRAM
// `oralis convert` in "work": exit code and standard error.
std::pair<int, std::string> Tool(const std::string& work, const std::vector<std::string>& args) {
  const std::string errorFile = work + "/../tool-errors.txt";
  const pid_t child = fork();
  if (child == 0) {
    const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors < 0 || dup2(errors, 2) < 0 || chdir(work.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(ORALIS_TOOL_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(ORALIS_TOOL_PROGRAM, argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return {-1, ""};
  return {WEXITSTATUS(status), ReadAll(errorFile)};
}
#endif

}  // namespace

TEST_F(Hostile, AFolderThatVanishesAfterItsNameIsTyped) {
  // A folder can't be removed in between by timing: the virtual clock makes the program run
  // through the dialogue at once. So the run is held, deterministically, while it reads a
  // recording that is a FIFO: the echo of the target name's last character ("9", typed nowhere
  // else), which comes before Enter and the target's creation, or the choice prompt, which
  // comes after the creation and before the first write.
  const std::string echo = root + "/voice/_57.wav", choice = root + "/messages/TXOPCAO.wav";
  const std::string folder = Work("pasta");
  const std::vector<std::string> refused{"TXINIC", "TXNOMORG", "TXNOMDST", "TXERRESC", "TXFIM"};
  const struct {
    const char* what;
    std::string fifo;  // where the run is held; none: not held
    std::string target;
    std::function<void()> meanwhile;
    std::set<std::string> left;  // in "work" afterwards, beside in.txt
  } cases[] = {
      {"removed before Enter", echo, "pasta/saida9", [&] { fs::remove_all(folder); }, {}},
      {"replaced by a file before Enter", echo, "pasta\\saida9",
       [&] {
         fs::remove_all(folder);
         WriteAll(folder, "a file");
       },
       {"pasta"}},
      // Already gone when the name is typed: no hold needed.
      {"a link to a folder that no longer exists", "", "elo/saida9", [] {}, {"elo", "pasta"}},
  };
  for (const auto& c : cases) {
    EmptyWork();
    Put("in.txt", "\x84x");
    fs::create_directory(folder);
    if (c.target.rfind("elo/", 0) == 0) fs::create_directory_symlink(root + "/gone", Work("elo"));
    const std::string keys = Typed("in.txt") + Typed(c.target) + "type A\n";
    bool held = true;
    const Outcome run =
        c.fifo.empty() ? Start(keys, {437}) : RunHeldAt(c.fifo, keys, 437, c.meanwhile, held);
    std::error_code ignored;
    fs::remove(c.fifo, ignored);
    EXPECT_TRUE(held) << c.what;
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(run.prompts, refused) << c.what;
    EXPECT_EQ(Get("in.txt"), "\x84x") << c.what;
    std::set<std::string> left = c.left;
    left.insert("in.txt");
    EXPECT_EQ(Tree(root + "/work"), left) << c.what;
    if (fs::is_regular_file(folder)) {
      EXPECT_EQ(Get("pasta"), "a file") << c.what;
    }
    EXPECT_FALSE(fs::exists(root + "/gone")) << c.what;
  }

  // Removed, with the target already created in it, while the choice is asked: the copy goes
  // to a file that no longer has a name, as the host allows, so it is a write error; the
  // dialogue still ends in order and nothing comes back to life under the old name.
  EmptyWork();
  Put("in.txt", "\x84x");
  fs::create_directory(folder);
  bool held = false;
  const Outcome run = RunHeldAt(choice, Typed("in.txt") + Typed("pasta/saida9") + "type A\n", 437,
                                [&] { fs::remove_all(folder); }, held);
  fs::remove(choice);
  EXPECT_TRUE(held);
  EXPECT_EQ(run.exitCode, 0);
  std::string trace;
  for (const std::string& event : run.trace) trace += event + "\n";
  ASSERT_EQ(run.prompts.size(), 6u) << trace;
  EXPECT_EQ(std::vector<std::string>(run.prompts.begin(), run.prompts.begin() + 4),
            (std::vector<std::string>{"TXINIC", "TXNOMORG", "TXNOMDST", "TXOPCAO"}));
  EXPECT_EQ(run.prompts[4], "TXERRESC");
  EXPECT_EQ(run.prompts[5], "TXFIM");
  EXPECT_EQ(Get("in.txt"), "\x84x");
  EXPECT_EQ(Tree(root + "/work"), std::set<std::string>{"in.txt"});
}

TEST_F(Hostile, NamesAtAndPastTheHostsLimit) {
  // The host takes 255 bytes a name; names are typed in 1252, one byte a character, and
  // become UTF-8 on the host, where an accented letter takes two.
  const std::string longest = std::string(251, 'n') + ".txt";  // 255 bytes either way
  const std::string longTarget = std::string(251, 'o') + ".txt";
  std::string accented;  // 128 characters typed, 255 bytes on the host
  for (int i = 0; i < 127; ++i) accented += "\xC3\xA3";
  accented += "a";
  const std::string tooLong = accented.substr(0, accented.size() - 1) + "\xC3\xA3";  // 256 bytes
  const std::vector<std::string> refused{"TXINIC", "TXNOMORG", "TXNOMDST", "TXERRESC", "TXFIM"};
  const struct {
    const char* what;
    std::string source, target;  // typed, UTF-8 in the key script
    std::vector<std::string> prompts;
    std::string created;  // the target on the host; none when refused
  } cases[] = {
      {"255 characters both", longest, longTarget, Converted, longTarget},
      {"255 host bytes with accents", "in.txt", accented, Converted, accented},
      {"256 host bytes with accents", "in.txt", tooLong, refused, ""},
      {"a source of 256 host bytes", tooLong, "out.txt",
       {"TXINIC", "TXNOMORG", "TXARQNAO", "TXFIM"}, ""},
  };
  for (const auto& c : cases) {
    EmptyWork();
    Put("in.txt", "\x84");
    if (c.source != "in.txt" && c.source != tooLong) Put(c.source, "\x84");
    const Outcome run = Start(Typed(c.source) + Typed(c.target) + "type A\n", {437});
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(run.prompts, c.prompts) << c.what;
    std::set<std::string> left{"in.txt"};
    if (c.source != tooLong) left.insert(c.source);
    if (!c.created.empty()) {
      left.insert(c.created);
      EXPECT_EQ(Get(c.created), "\xE3") << c.what;
    }
    EXPECT_EQ(Tree(root + "/work"), left) << c.what;
  }

  // The field holds 255 characters: past them each key beeps and the name keeps its start.
  EmptyWork();
  Put("in.txt", "\x84");
  const Outcome run = Start(Typed("in.txt") + Typed(longTarget + "xyz") + "type A\n", {437});
  EXPECT_EQ(run.prompts, Converted);
  EXPECT_EQ(Get(longTarget), "\xE3");
  // The recordings are all missing, so the beeps are the only sounds.
  const auto sound = [](const std::string& event) { return event.rfind("wave-block ", 0) == 0; };
  EXPECT_EQ(std::count_if(run.trace.begin(), run.trace.end(), sound), 3);
  EXPECT_EQ(Tree(root + "/work"), (std::set<std::string>{"in.txt", longTarget}));
}

#ifdef ORALIS_TOOL_PROGRAM
TEST_F(Hostile, TheToolTakesNamesOf255AndRefuses256Clearly) {
  const std::string longest(255, 'n'), tooLong(256, 'n');
  Put("in.txt", "\x84");
  Put(longest, "\x84");
  const struct {
    std::string source, target;
    int exitCode;
    std::string report;  // in standard error; none on success
  } cases[] = {
      {longest, std::string(255, 'o'), 0, ""},
      {"in.txt", tooLong, 1, "cannot create the target"},
      {tooLong, "out.txt", 1, "cannot open the source"},
  };
  for (const auto& c : cases) {
    const auto [code, errors] =
        Tool(root + "/work", {"convert", "--to", "ansi", c.source, c.target});
    EXPECT_EQ(code, c.exitCode) << c.target;
    if (c.report.empty()) {
      EXPECT_EQ(errors, "") << c.target;
      EXPECT_EQ(ReadAll(Work(c.target)), "\xE3");
    } else {
      EXPECT_NE(errors.find(c.report), std::string::npos) << errors;
      EXPECT_NE(errors.find(std::strerror(ENAMETOOLONG)), std::string::npos) << errors;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
  }
  EXPECT_FALSE(Exists("out.txt"));
  EXPECT_EQ(Get("in.txt"), "\x84");
}
#endif

TEST_F(Hostile, NamesWithBlanksAccentsAndEitherSeparator) {
  std::string windowsRoot = "c:" + root;
  std::replace(windowsRoot.begin(), windowsRoot.end(), '/', '\\');
  const struct {
    const char* what;
    std::string source;  // on the host, in "work"
    std::string typedSource, typedTarget;  // UTF-8 in the key script
    std::string target;  // on the host, in "work"
  } cases[] = {
      {"blanks inside", "meu texto.txt", "meu texto.txt", "nova saida.txt", "nova saida.txt"},
      {"blanks after the name are no part of it", "meu texto.txt", "meu texto.txt   ",
       "fim.txt   ", "fim.txt"},
      {"backslashes, and letter case that differs", "pasta/meu texto.txt", "PASTA\\Meu Texto.TXT",
       "Pasta\\nova.txt", "pasta/nova.txt"},
      {"doubled and mixed separators", "pasta/sub/a.txt", "pasta\\\\sub/a.txt", "pasta//sub\\b.txt",
       "pasta/sub/b.txt"},
      {"accents in folders and names", "a\xC3\xA7\xC3\xA3o/relat\xC3\xB3rio.txt",
       "a\xC3\xA7\xC3\xA3o\\relat\xC3\xB3rio.txt",
       "A\xC3\x87\xC3\x83O/sa\xC3\xAD" "da \xC3\xA9.txt",
       "a\xC3\xA7\xC3\xA3o/sa\xC3\xAD" "da \xC3\xA9.txt"},
      {"a drive, a whole path and \"..\"", "pasta/x.txt",
       windowsRoot + "\\work\\pasta\\..\\pasta\\x.txt", windowsRoot + "\\WORK\\y.txt", "y.txt"},
  };
  for (const auto& c : cases) {
    EmptyWork();
    fs::create_directories(fs::path(Work(c.source)).parent_path());
    Put(c.source, "\x84 \x94");
    const Outcome run = Start(Typed(c.typedSource) + Typed(c.typedTarget) + "type A\n", {437});
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(run.prompts, Converted) << c.what;
    EXPECT_EQ(Get(c.target), "\xE3 \xF5") << c.what;
    EXPECT_EQ(Get(c.source), "\x84 \x94") << c.what;
    // Nothing else appears: no file whose name holds a separator or the blanks.
    std::set<std::string> expected;
    for (const std::string& file : {c.source, c.target})
      for (fs::path p = file; !p.empty(); p = p.parent_path()) expected.insert(p.string());
    EXPECT_EQ(Tree(root + "/work"), expected) << c.what;
  }
}

TEST_F(Hostile, TheWindowClosedAfterTheCopyStarts) {
  // The copy waits for nothing, and the virtual clock moves only while the program waits, so a
  // close timed after the choice lands at the first wait after the copy at the earliest. What
  // must hold wherever it lands: the process ends at once (a close during "Arquivo gerado"
  // leaves "Fim do conversor" unsaid), and the target holds only whole, converted blocks of
  // 4096 bytes or the whole converted file.
  std::string source, converted;
  for (std::size_t i = 0; i < 40 * 4096 + 123; ++i) {
    const char plain = static_cast<char>('a' + i % 26);
    source += i % 5 == 1 ? '\x84' : i % 5 == 3 ? '\x94' : plain;
    converted += i % 5 == 1 ? '\xE3' : i % 5 == 3 ? '\xF5' : plain;
  }
  const struct {
    int delayMs;    // after the choice key
    bool recorded;  // "Arquivo gerado" recorded, a second long, which the close may cut
    std::size_t prompts;  // of the dialogue, up to the close
  } cases[] = {{0, false, 6},   {1, false, 6},   {400, false, 6}, {1500, false, 6},
               {2600, false, 6}, {0, true, 5},   {300, true, 5},  {900, true, 5},
               {1700, true, 6}};
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.delayMs) + (c.recorded ? " recorded" : "");
    Put("in.txt", source);
    fs::remove(Work("out.txt"));
    if (c.recorded) WriteAll(root + "/messages/TXARQGER.wav", Wave(11025));
    else fs::remove(root + "/messages/TXARQGER.wav");
    const Outcome run = Start(Typed("in.txt") + Typed("out.txt") + "type A\n@+" +
                                  std::to_string(c.delayMs) + " close\n",
                              {437});
    EXPECT_EQ(run.exitCode, 0) << what;
    ASSERT_FALSE(run.trace.empty()) << what;
    EXPECT_EQ(run.trace.back(), "exit 0") << what;
    EXPECT_EQ(run.prompts,
              std::vector<std::string>(Converted.begin(), Converted.begin() + c.prompts))
        << what;
    const std::string target = Get("out.txt");
    EXPECT_TRUE(target.size() % 4096 == 0 || target.size() == converted.size())
        << what << ": " << target.size();
    EXPECT_EQ(target, converted.substr(0, target.size())) << what;
    EXPECT_EQ(Get("in.txt"), source) << what;
  }
}

TEST_F(Hostile, EveryByteValueInBothDirections) {
  const std::vector<long> ansi = Characters("CP1252");
  const struct {
    int page;
    const char* name;
  } pages[] = {{850, "CP850"}, {437, "CP437"}, {860, "CP860"}};
  const std::string all = AllBytes();
  for (const auto& p : pages) {
    const std::vector<long> oem = Characters(p.name);
    ASSERT_EQ(ansi.size(), 256u) << "the C library has no table of code page 1252";
    ASSERT_EQ(oem.size(), 256u) << "the C library has no table of " << p.name;
    const std::map<int, int> toOem = Equivalents(ansi, oem), toAnsi = Equivalents(oem, ansi);
    // At least ASCII and the Portuguese letters are shared, so the checks below aren't empty.
    ASSERT_GT(toOem.size(), 150u) << p.page;

    // Converts bytes with one run of the program in the direction of choice.
    auto convert = [&](const std::string& bytes, const char* choice) {
      Put("in.txt", bytes);
      fs::remove(Work("out.txt"));
      const Outcome run =
          Start(Typed("in.txt") + Typed("out.txt") + "type " + choice + "\n", {p.page});
      EXPECT_EQ(run.prompts, Converted) << p.page << " " << choice;
      return Get("out.txt");
    };
    const std::string ibm = convert(all, "I"), windows = convert(all, "A");
    ASSERT_EQ(ibm.size(), 256u) << p.page;
    ASSERT_EQ(windows.size(), 256u) << p.page;
    for (const auto& [from, to] : toOem) EXPECT_EQ(At(ibm, from), to) << p.page << " I " << from;
    for (const auto& [from, to] : toAnsi) {
      // Towards ANSI "ä" and "ö" become "ã" and "õ".
      const int expected = to == 0xE4 ? 0xE3 : to == 0xF6 ? 0xF5 : to;
      EXPECT_EQ(At(windows, from), expected) << p.page << " A " << from;
    }

    // There and back again through the program, for the bytes that both pages share.
    const std::string ansiBack = convert(ibm, "A"), oemBack = convert(windows, "I");
    ASSERT_EQ(ansiBack.size(), 256u) << p.page;
    ASSERT_EQ(oemBack.size(), 256u) << p.page;
    for (const auto& [from, to] : toOem) {
      if (from != 0xE4 && from != 0xF6) {
        EXPECT_EQ(At(ansiBack, from), from) << p.page << " " << from;
      }
    }
    for (const auto& [from, to] : toAnsi) {
      if (to != 0xE4 && to != 0xF6) {
        EXPECT_EQ(At(oemBack, from), from) << p.page << " " << from;
      }
    }
  }
}

TEST_F(Hostile, SettingsFilesThatAreBrokenOrHuge) {
  std::string binary;
  for (int round = 0; round < 64; ++round) binary += AllBytes();
  binary += std::string(100000, '\0') + "\n";
  binary += std::string(3 * 1024 * 1024, '\xFF') + "\n";  // a line past any line limit
  std::string sections;
  for (int n = 0; n < 10000; ++n)
    sections += "[S" + std::to_string(n) + "]\nDIRORTXT=/nowhere\nDIFONES3=NADA\n";
  const std::string settings = Settings(root + "/messages");

  // With the settings somewhere in it the whole conversion runs, its recordings looked for in
  // the folder that the settings name.
  const struct {
    const char* what;
    std::string ini;
  } converting[] = {
      {"binary bytes before and after", binary + settings + binary},
      {"10,000 sections before", sections + settings},
      {"10,000 sections after", settings + sections},
  };
  for (const auto& c : converting) {
    WriteAll(root + "/windows/ORALIS.INI", c.ini);
    Put("in.txt", "\x84");
    fs::remove(Work("out.txt"));
    const Outcome run = Start(Typed("in.txt") + Typed("out.txt") + "type A\n", {437});
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(run.prompts, Converted) << c.what;
    ASSERT_FALSE(run.trace.empty()) << c.what;
    EXPECT_EQ(run.trace.front(), "play-file " + root + "/messages/TXINIC.wav missing") << c.what;
    EXPECT_EQ(Get("out.txt"), "\xE3") << c.what;
  }

  // Without them there is no voice database to load: the program says so on two lines, waits
  // for a line of input and ends, before any dialogue and without touching a file.
  const struct {
    const char* what;
    bool present;
    std::string ini;
  } stopping[] = {
      {"missing", false, ""},
      {"empty", true, ""},
      {"binary", true, binary},
      {"10,000 sections of other names", true, sections},
  };
  for (const auto& c : stopping) {
    fs::remove(root + "/windows/ORALIS.INI");
    if (c.present) WriteAll(root + "/windows/ORALIS.INI", c.ini);
    Put("in.txt", "\x84");
    fs::remove(Work("out.txt"));
    const Outcome run =
        Start("key Enter\n" + Typed("in.txt") + Typed("out.txt") + "type A\n", {437});
    EXPECT_GE(run.exitCode, 0) << c.what;  // ended by itself
    EXPECT_NE(run.exitCode, 3) << c.what;  // not given up on, still waiting
    ASSERT_FALSE(run.trace.empty()) << c.what;
    EXPECT_EQ(run.trace.back(), "exit " + std::to_string(run.exitCode)) << c.what;
    EXPECT_EQ(run.prompts, std::vector<std::string>{}) << c.what;
    ASSERT_GE(run.screen.size(), 2u) << c.what;
    EXPECT_EQ(run.screen[0], "Erro de inicializa\xC3\xA7\xC3\xA3o: 1") << c.what;
    EXPECT_EQ(run.screen[1].rfind("Banco de dados de voz:", 0), 0u) << c.what;
    EXPECT_FALSE(Exists("out.txt")) << c.what;
    EXPECT_EQ(Get("in.txt"), "\x84") << c.what;
  }
}

TEST_F(Hostile, RecordingsThatAreCutOrLieAboutTheirSizes) {
  const std::string samples(200, '\x80');
  const struct {
    const char* what;
    std::string bytes;  // of every prompt's recording; none: a FIFO or a folder in its place
  } cases[] = {
      {"empty", ""},
      {"the tag only", "RIFF"},
      {"cut in the format", Wave(200).substr(0, 27)},
      {"cut in the data chunk's header", Wave(200).substr(0, 40)},
      {"cut in the samples", Wave(200).substr(0, 100)},
      {"data claims 4 GB", WaveWith(236, 16, 1, 11025, 8, 0xFFFFFFFF, samples)},
      {"data claims a million", WaveWith(236, 16, 1, 11025, 8, 1000000, samples)},
      {"data claims less than there is", WaveWith(236, 16, 1, 11025, 8, 10, samples)},
      {"RIFF size 0", WaveWith(0, 16, 1, 11025, 8, 200, samples)},
      {"RIFF size 4 GB", WaveWith(0xFFFFFFFF, 16, 1, 11025, 8, 200, samples)},
      {"format claims 4 GB", WaveWith(236, 0xFFFFFFFF, 1, 11025, 8, 200, samples)},
      {"format claims 2 bytes", WaveWith(236, 2, 1, 11025, 8, 200, samples)},
      {"a chunk before the data claims 4 GB",
       Wave(200).substr(0, 36) + "LIST" + Le(0xFFFFFFF0, 4) + Wave(200).substr(36)},
      {"odd length of 16-bit samples", WaveWith(37, 16, 1, 11025, 16, 1, "\x01")},
      {"no channels", WaveWith(236, 16, 0, 11025, 8, 200, samples)},
      {"rate 0", WaveWith(236, 16, 1, 0, 8, 200, samples)},
      {"0 bits", WaveWith(236, 16, 1, 11025, 0, 200, samples)},
  };
  const std::vector<std::string> keys = Converted;
  for (const auto& c : cases) {
    for (const std::string& key : keys) WriteAll(root + "/messages/" + key + ".wav", c.bytes);
    Put("in.txt", "\x84");
    fs::remove(Work("out.txt"));
    const Outcome run = Start(Typed("in.txt") + Typed("out.txt") + "type A\n", {437});
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(run.prompts, Converted) << c.what;
    EXPECT_EQ(Get("out.txt"), "\xE3") << c.what;
    ASSERT_FALSE(run.trace.empty()) << c.what;
    EXPECT_EQ(run.trace.back(), "exit 0") << c.what;
  }

  // A FIFO that nobody writes, and a folder, in a recording's place.
  for (const char* what : {"fifo", "folder"}) {
    for (const std::string& key : keys) {
      const std::string path = root + "/messages/" + key + ".wav";
      fs::remove_all(path);
      if (what == std::string("fifo")) ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      else fs::create_directory(path);
    }
    Put("in.txt", "\x84");
    fs::remove(Work("out.txt"));
    const Outcome run = Start(Typed("in.txt") + Typed("out.txt") + "type A\n", {437});
    EXPECT_EQ(run.exitCode, 0) << what;
    EXPECT_EQ(run.prompts, Converted) << what;
    EXPECT_EQ(Get("out.txt"), "\xE3") << what;
  }
}
