// Fuzzes the key script parser of the headless backend on arbitrary bytes. A bad line ends the
// process by design (exit code 2 after a message), so each script is first loaded in a child
// process; only a script that loads there is loaded again here, where its coverage counts. A
// child that ends any other way is a fault of this input, reproduced here for the report.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless.h"

namespace {

enum class Outcome { Loaded, BadLine, Fault };

Outcome LoadInChild(const std::string& script) {
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);  // the bad-line message of every refused script
    platform::headless::LoadKeyScript(script, "fuzz");
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Outcome::Loaded;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return Outcome::BadLine;
  return Outcome::Fault;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  const Outcome outcome = LoadInChild(script);
  if (outcome == Outcome::BadLine) return 0;
  platform::headless::ResetClock();  // no timer of an earlier script's "@+MS" line stays due
  platform::headless::LoadKeyScript(script, "fuzz");
  if (outcome == Outcome::Fault) std::abort();  // the child failed where this process did not
  return 0;
}
