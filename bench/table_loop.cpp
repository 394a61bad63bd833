// The practical limit of a code-page conversion: a 256-entry table applied to 4096-byte blocks
// read from standard input and written to standard output. --to ibm|ansi picks the table.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/codepage.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--to") != 0) {
    std::fprintf(stderr, "usage: bench_table_loop --to ibm|ansi < SOURCE > TARGET\n");
    return 2;
  }
  char table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<char>(i);
  if (std::strcmp(argv[2], "ibm") == 0) platform::CharToOem(table, table, 256);
  else platform::OemToChar(table, table, 256);
  char block[4096];
  for (ssize_t n; (n = read(STDIN_FILENO, block, sizeof block)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) block[i] = table[static_cast<unsigned char>(block[i])];
    if (write(STDOUT_FILENO, block, static_cast<std::size_t>(n)) != n) return 1;
  }
  return 0;
}
