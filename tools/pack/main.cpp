/*
 * Passes the UTF-8 arguments to RunCli, then writes its collected output, flushed before the
 * errors so that the two keep their order.
 */
#include <cstdio>

#include "commands.h"
#include "console_text.h"

int main(int argc, char** argv) {
  PrepareConsole();
  std::vector<std::string> args = GetUtf8Arguments(argc, argv);
  if (!args.empty()) args.erase(args.begin());  // the program name
  CommandOutput output;
  const int code = RunCli(args, output);
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  std::fflush(stdout);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  return code;
}
