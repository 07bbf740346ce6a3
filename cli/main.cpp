#include <clocale>
#include <cstdio>

#include "cli/run_cli.h"

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // the code page comes from the user's locale
  return zandrel::RunCli(argc, argv, stdin, stdout, stderr);
}
