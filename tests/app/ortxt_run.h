// Running ortxt as a child process on the headless backend, in a fresh folder per test, and
// reading back what it did: exit code, recordings asked for, trace, screen and standard error.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The whole dialogue of a run that reaches the conversion.
const std::vector<std::string> Converted{"TXINIC", "TXNOMORG", "TXNOMDST", "TXOPCAO", "TXARQGER",
                                         "TXFIM"};

struct Outcome {
  int exitCode = -1;                 // -1 when the program did not exit by itself
  std::vector<std::string> prompts;  // message keys of the recordings asked for, in order
  std::vector<std::string> trace;    // trace lines without their times
  std::vector<std::string> screen;   // the 25 rows, UTF-8, trailing blanks cut
  std::string errors;                // standard error
};

struct RunOptions {
  int oemCodePage = 850;
  rlim_t fileSizeLimit = RLIM_INFINITY;  // bytes any one file of the run may reach
};

// A fresh folder per test: the Windows directory with its ORALIS.INI, an empty but loadable
// diphone database with its rule files, an empty message folder (every recording is missing,
// which is silent), and the current directory of the program, "work".
class Ortxt : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/ortxt_test_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root = name;
    for (const char* folder : {"windows", "voice", "messages", "work"})
      fs::create_directory(root + "/" + folder);
    for (const char* file : {"TESTE.IND", "TESTE.DIF", "regras.rgr", "portug.exc"})
      WriteAll(root + "/voice/" + file, "");
    UseMessages(root + "/messages");
  }

  // The settings of a run whose recordings are in folder.
  std::string Settings(const std::string& folder) const {
    std::string ini = "[ORTXT]\nDIRORTXT=" + folder + "\n[TRADUTOR]\nDIRLETRAS=" + root +
                      "/voice/\nDIRDIFONES=" + root + "/voice/\n[SINTETIZADOR]\n";
    for (int n = 1; n <= 5; ++n) ini += "DIFONES" + std::to_string(n) + "=TESTE\n";
    return ini;
  }

  void UseMessages(const std::string& folder) const {
    WriteAll(root + "/windows/ORALIS.INI", Settings(folder));
  }

  void TearDown() override {
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
      if (entry.is_directory(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }

  std::string Work(const std::string& name) const { return root + "/work/" + name; }
  void Put(const std::string& name, const std::string& bytes) const { WriteAll(Work(name), bytes); }
  std::string Get(const std::string& name) const { return ReadAll(Work(name)); }
  bool Exists(const std::string& name) const { return fs::exists(Work(name)); }

  // Starts ortxt in "work" with the key script; Finish waits for its end.
  pid_t Launch(const std::string& keys, const RunOptions& options = {}) const {
    const std::string keyFile = root + "/keys.txt", traceFile = root + "/trace.txt",
                      screenFile = root + "/screen.txt", errorFile = root + "/errors.txt";
    WriteAll(keyFile, keys);
    // Nothing of an earlier run may pass for this one's.
    for (const std::string& file : {traceFile, screenFile}) fs::remove(file);
    std::vector<std::string> environment{
        "ORALIS_BACKEND=headless", "ORALIS_WINDIR=" + root + "/windows",
        "ORALIS_KEYS=" + keyFile,  "ORALIS_TRACE=" + traceFile,
        "ORALIS_SCREEN=" + screenFile, "ORALIS_OEMCP=" + std::to_string(options.oemCodePage),
        "HOME=" + root,            "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = ORTXT_PROGRAM;
    const std::string work = root + "/work";

    const pid_t child = fork();
    if (child == 0) {
      const int input = open("/dev/null", O_RDONLY);
      const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (input < 0 || errors < 0 || dup2(input, 0) < 0 || dup2(input, 1) < 0 ||
          dup2(errors, 2) < 0 || chdir(work.c_str()) != 0)
        _exit(127);
      // Past the limit a write fails with EFBIG instead of ending the process.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
    return child;
  }

  Outcome Finish(pid_t child) const {
    const std::string traceFile = root + "/trace.txt", screenFile = root + "/screen.txt",
                      errorFile = root + "/errors.txt";
    Outcome run;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    const std::regex prompt(".*/(TX[A-Z]+)\\.wav( missing)?");
    for (const std::string& line : Lines(ReadAll(traceFile))) {
      const std::string event = line.substr(line.find(' ') + 1);
      run.trace.push_back(event);
      std::smatch match;
      if (event.rfind("play-file ", 0) == 0 && std::regex_match(event, match, prompt))
        run.prompts.push_back(match[1]);
    }
    for (const std::string& row : Lines(ReadAll(screenFile))) run.screen.push_back(TrimRight(row));
    run.errors = ReadAll(errorFile);
    return run;
  }

  // Runs ortxt in "work" with the key script and waits for its end.
  Outcome Start(const std::string& keys, const RunOptions& options = {}) const {
    return Finish(Launch(keys, options));
  }

  std::string root;
};

// A wave file of samples 8-bit unsigned mono at 11,025 per second.
std::string Wave(std::size_t samples) {
  auto number = [](std::uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
  };
  const auto length = static_cast<std::uint32_t>(samples);
  return "RIFF" + number(36 + length, 4) + "WAVEfmt " + number(16, 4) + number(1, 2) +
         number(1, 2) + number(11025, 4) + number(11025, 4) + number(1, 2) + number(8, 2) +
         "data" + number(length, 4) + std::string(samples, '\x80');
}

// Key script lines for a typed name and Enter.
std::string Typed(const std::string& name) { return "type " + name + "\nkey Enter\n"; }

}  // namespace
