#include <clocale>
#include <cstdio>

#include "cli/run_cli.h"
#include "platform/catalog.h"

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // the code page comes from the user's locale
  // The texts follow the user's language unless --lang names another.
  zandrel::SetTextLanguage(zandrel::UserLanguage());
  return zandrel::RunCli(argc, argv, stdin, stdout, stderr);
}
