/*
 * Turns the tool's arguments into a call of one command and hands back its exit code. RunCli
 * chooses by the first word; the parsers it calls receive the whole argument list, so index 0 is
 * still the command and their loops begin at 1. Usage mistakes go to output.err together with the
 * usage text and end in kExitCannotRun, while requested help goes to output.out and ends in
 * kExitOk. The pack and verify parsers read the whole line before they run anything, so a mistake
 * in the last argument stops the command before it has touched a file.
 */
#include "commands.h"
#include "deb_command.h"
#include "new_skin.h"
#include "preview_command.h"
#include "release_command.h"
#include "sign_command.h"

namespace {

// The bare word counts too, so "verify help" shows the usage; a file of that name has to be given
// as "./help".
bool IsHelp(const std::string& a) { return a == "--help" || a == "-h" || a == "help"; }

// Only appends to output.err and prints nothing itself; returning the exit code lets a parser
// report and leave in one statement.
int UsageError(const std::string& message, CommandOutput& output) {
  output.err += "launcher-pack: " + message + "\n\n" + UsageText();
  return kExitCannotRun;
}

// Accepts "--name value" and "--name=value".
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
               bool& matched) {
  // The result and matched answer different questions: false means the option stood last with no
  // value after it, while an argument that is some other option gives true with matched false.
  // Callers therefore test the result first, then matched.
  const std::string& a = args[i];
  matched = false;
  if (a == name) {
    matched = true;
    if (i + 1 >= args.size()) return false;
    // Moves the caller's index onto the value, so that the caller's own ++i goes on to the next
    // option. The value is taken whatever it looks like: "--exe --force" sets the path to
    // "--force".
    value = args[++i];
    return true;
  }
  // Comparing one character more than the name includes the '=', so "--execute=x" is not taken for
  // "--exe". Only that first '=' separates: "--exe=a=b" gives "a=b", and "--exe=" gives an empty
  // value.
  if (a.compare(0, name.size() + 1, name + "=") == 0) {
    matched = true;
    value = a.substr(name.size() + 1);
    return true;
  }
  return true;
}

// Arguments are handled left to right and the first one that decides wins: help after valid
// options prints the usage, but an unknown argument ahead of it is an error. An option given twice
// keeps its later value.
int ParsePack(const std::vector<std::string>& args, CommandOutput& output) {
  PackOptions options;
  for (size_t i = 1; i < args.size(); ++i) {
    if (IsHelp(args[i])) {
      output.out += UsageText();
      return kExitOk;
    }
    if (args[i] == "--force") {
      options.force = true;
      continue;
    }
    bool matched = false;
    // Needed beside matched, which every TakeValue call resets; this one remembers across the
    // option names that the argument was used.
    bool any = false;
    // Each name is paired with the address of the field it fills, so TakeValue writes straight
    // into options; both spellings of the output option share outPath.
    for (const auto& opt :
         {std::make_pair("--exe", &options.exePath), std::make_pair("--skin", &options.skinDir),
          std::make_pair("-o", &options.outPath), std::make_pair("--output", &options.outPath)}) {
      if (!TakeValue(args, i, opt.first, *opt.second, matched))
        return UsageError(std::string(opt.first) + " needs a value", output);
      if (matched) {
        any = true;
        // After a match i may already stand on the value. Trying the remaining names would read
        // that value as an option, as with "--exe -o", where "-o" is the path.
        break;
      }
    }
    if (!any) return UsageError("pack: unexpected argument " + args[i], output);
  }
  if (options.exePath.empty() || options.skinDir.empty() || options.outPath.empty())
    return UsageError("pack needs --exe, --skin and -o", output);
  // -o may name the input executable: it is read whole before anything is
  // written, and the result replaces it by rename.
  return RunPackCommand(options, output);
}

// Help is recognised only as the sole argument; "check DIR --help" has three words and fails the
// count below. The argument itself is not examined, so one starting with '-' reaches run as a
// path.
int ParseSingle(const std::vector<std::string>& args, const char* what, CommandOutput& output,
                int (*run)(const std::string&, CommandOutput&)) {
  if (args.size() == 2 && IsHelp(args[1])) {
    output.out += UsageText();
    return kExitOk;
  }
  if (args.size() != 2) return UsageError(args[0] + " needs exactly one " + what, output);
  return run(args[1], output);
}

// The path and --sig may come in either order. Without --sig, sigPath reaches RunVerifyCommand
// empty, which leaves the default to that function.
int ParseVerify(const std::vector<std::string>& args, CommandOutput& output) {
  std::string exePath;
  std::string sigPath;
  for (size_t i = 1; i < args.size(); ++i) {
    if (IsHelp(args[i])) {
      output.out += UsageText();
      return kExitOk;
    }
    bool matched = false;
    if (!TakeValue(args, i, "--sig", sigPath, matched)) return UsageError("--sig needs a value", output);
    if (matched) continue;
    // Rejects a second path, an empty argument and unknown options alike. An executable whose name
    // starts with '-' can be given as "./-name".
    if (!exePath.empty() || args[i].empty() || args[i][0] == '-')
      return UsageError("verify: unexpected argument " + args[i], output);
    exePath = args[i];
  }
  if (exePath.empty()) return UsageError("verify needs an executable", output);
  return RunVerifyCommand(exePath, sigPath, output);
}

}  // namespace

// Serves both help and usage errors. Nothing ties the text to the parsers, so a changed option or
// command has to be changed here by hand as well.
std::string UsageText() {
  return "usage:\n"
         "  launcher-pack new DIR [--size WxH]\n"
         "      Make a new, minimal skin in DIR (which must be new or empty): cg.txt with\n"
         "      every section commented and placeholder pictures, a WxH login window\n"
         "      (default 640x400, at least 240x160). It checks clean and previews.\n"
         "  launcher-pack check DIR\n"
         "      Check a skin folder (cg.txt and the PNG pictures) the way the launcher will\n"
         "      read it. Exit 0: no errors (warnings allowed), 1: errors found, 2: cannot run.\n"
         "  launcher-pack pack --exe LAUNCHER.exe --skin DIR -o OUT.exe [--force]\n"
         "      Check DIR, then append it as the skin archive (DIR/x becomes config/x) to\n"
         "      the executable; an archive appended before is replaced. Refuses when the\n"
         "      check finds errors, unless --force. OUT may be the input executable.\n"
         "  launcher-pack list EXE\n"
         "      Show the archive appended to EXE and a summary of its configuration.\n"
         "      Exit 1 when the launcher could not start with it, 2 when EXE is unreadable.\n"
         "  launcher-pack deb --exe GAME --package NAME --maintainer \"NAME <MAIL>\" -o NAME.deb\n"
         "        [--version V] [--icon PNG] [--copyright FILE]\n"
         "      Make a Debian package of a packed Linux launcher: /usr/bin/NAME, a desktop\n"
         "      entry, the icon (--icon, else the skin's icon.png), the copyright file\n"
         "      (default: a notice naming the maintainer), Depends on GTK 3 and WebKitGTK\n"
         "      4.1, Recommends the GStreamer plugins for AAC, MP3 and H.264. The version\n"
         "      is cg.txt's unless --version. Installed so, the launcher does not update\n"
         "      itself: publish a new package.\n"
         "  launcher-pack preview DIR -o OUT_DIR [--size WxH]\n"
         "      Draw the skin's windows without Windows: OUT_DIR/login.png (the login skin\n"
         "      over a checkerboard, its buttons and page areas), game-normal.png (the\n"
         "      minGameWidth x minGameHeight window) and game-maximized.png (the window\n"
         "      over a WxH work area, default 1280x720, at most 4096x4096); warns about\n"
         "      layout problems.\n"
         "  launcher-pack keygen KEYFILE\n"
         "      Make an update signing key pair: KEYFILE (private, keep it safe) and\n"
         "      KEYFILE.pub; prints the updateKey= line for cg.txt.\n"
         "  launcher-pack sign FILE --key KEYFILE [--force]\n"
         "      Write FILE.sig, the signature the launcher checks before it installs an\n"
         "      update. Refuses a key whose public half is not FILE's own updateKey,\n"
         "      unless --force. Sign last: after any Authenticode signing.\n"
         "  launcher-pack verify EXE [--sig FILE]\n"
         "      Check FILE (default EXE.sig) against the updateKey inside EXE, as a\n"
         "      player's client will. Exit 0: good, 1: bad, 2: cannot run.\n"
         "  launcher-pack release --skin DIR --key KEYFILE -o OUT_DIR [--windows LAUNCHER.exe]\n"
         "                        [--linux LAUNCHER] [--previous VERSION_FILE]\n"
         "                        [--code-sign-file FILE | --code-sign PROGRAM [ARG...]]\n"
         "      Make a release in the new folder OUT_DIR: each launcher packed with DIR (named\n"
         "      by its exeUrl), the Windows build code-signed by PROGRAM (never through a\n"
         "      shell; {file} is the build, {out} a signed copy it writes, else the build's\n"
         "      path comes last), each build signed and verified, the version file; prints\n"
         "      the upload order. Refuses, writing nothing, when version is not above what\n"
         "      VERSION_FILE (the release players have) announces. Exit 0: done, 1: refused\n"
         "      or a step failed, 2: cannot run.\n"
         "  launcher-pack update-check EXE\n"
         "      Dry run of a player's update check with EXE's settings: fetch the version\n"
         "      file, the build and its signature as the client does, and say what the\n"
         "      client would do, why, and what to change. Exit 0: players' clients would\n"
         "      install the update, or rightly do nothing (no server, nothing newer);\n"
         "      1: players get no update because of something to mend on the server or\n"
         "      in a build (no version file, not major.minor, version not raised, a bad\n"
         "      signature, TLS...); 2: cannot run (EXE unreadable, server unreachable\n"
         "      from here). Linux build only.\n"
         "  launcher-pack --version\n"
         "  launcher-pack --help\n";
}

// Expects the arguments without the program's name: args[0] is the command. An empty list is
// treated as a mistake, so the usage goes to err, not out.
int RunCli(const std::vector<std::string>& args, CommandOutput& output) {
  if (args.empty()) {
    output.err += UsageText();
    return kExitCannotRun;
  }
  const std::string& command = args[0];
  if (IsHelp(command)) {
    output.out += UsageText();
    return kExitOk;
  }
  if (command == "--version") {
    // The pieces are joined as adjacent literals, so LAUNCHER_PACK_VERSION must be defined as a
    // quoted string.
    output.out += "launcher-pack " LAUNCHER_PACK_VERSION "\n";
    return kExitOk;
  }
  if (command == "new") return RunNewCli(args, output);
  if (command == "check") return ParseSingle(args, "skin folder", output, &RunCheckCommand);
  if (command == "list") return ParseSingle(args, "executable", output, &RunListCommand);
  if (command == "pack") return ParsePack(args, output);
  if (command == "preview") return RunPreviewCli(args, output);
  if (command == "deb") return RunDebCli(args, output);
  if (command == "verify") return ParseVerify(args, output);
  if (command == "release") return RunReleaseCli(args, output);
  if (command == "update-check") return ParseSingle(args, "executable", output, &RunUpdateCheckCommand);
  if (command == "keygen" || command == "sign") {
    // These print for themselves and take C-style arguments.
    std::vector<std::string> copies(args);
    std::vector<char*> argv;
    // The loop variable must be a reference: the pointers lead into copies, which has to stay
    // alive and unchanged in size until the call returns.
    for (std::string& a : copies) argv.push_back(&a[0]);
    // Ends the array with a null pointer as main's argv does, and argc leaves it out: "sign FILE
    // --key K" gives argc 4 and five entries. Here argv[0] is the command word, not the program.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());
    return command == "keygen" ? RunKeygen(argc, argv.data()) : RunSign(argc, argv.data());
  }
  // Command names are compared exactly, so "Pack" ends here too.
  return UsageError("unknown command " + command, output);
}
