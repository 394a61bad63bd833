// Runs a shell command line and takes what it writes on standard output (a command that wants
// standard error too says "2>&1"), with its exit status: -1 when it did not exit normally.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CommandRun {
  int status;
  std::string output;
};

inline CommandRun RunCommand(const std::string& command) {
  CommandRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) run.output.append(block, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
