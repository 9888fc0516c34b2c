// `check` and `pack`. Pack always runs the check first: a skin that makes
// the launcher stop at start-up is far cheaper to catch here than on the
// players' machines.

#include "cg_for_system.h"
#include "commands.h"
#include "config/launcher_icon.h"
#include "console_text.h"
#include "executable_file.h"
#include "file_io.h"
#include "packing.h"
#include "pe_resources.h"
#include "skin_check.h"

namespace {

void PrintReport(const CheckReport& report, std::string& out) {
  for (const Diagnostic& d : report.diagnostics) out += FormatDiagnostic(d) + "\n";
}

std::string Bytes(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// The pictures of the skin's icon.png for a Windows executable. Without one,
// or for a Linux executable (whose client reads icon.png from the archive),
// none; a note says when the executable keeps an earlier pack's icon. An
// icon.png that makes no icon stops packing; check has said why, and with
// --force the executable keeps the icon it has.
bool SkinIcon(const PackOptions& options, const std::vector<uint8_t>& exe, const ExecutableInfo& info,
              std::vector<IconPicture>& pictures, CommandOutput& output) {
  const std::string path = JoinPath(options.skinDir, kLauncherIconFile);
  if (!PathIsRegularFile(path)) {
    if (info.isPe && ResourcesAreBranded(exe))
      output.out += "note: " + options.exePath +
                    " carries the icon of an earlier pack and this skin has no " + kLauncherIconFile +
                    ", so it keeps that icon; pack the launcher as built to get its own icon back\n";
    return false;
  }
  if (!info.isPe) return false;
  std::vector<uint8_t> png;
  std::string why;
  if (!ReadFileBytes(path, png, why) || !MakeIconPictures(png, pictures, why)) {
    output.out += "warning: " + TerminalSafe(path) + ": " + why +
                  ": not written into the executable, which keeps the icon it has (--force)\n";
    pictures.clear();
    return false;
  }
  return true;
}

std::string IconSides() {
  std::string sides;
  for (const int side : kIconSides) sides += (sides.empty() ? "" : ", ") + std::to_string(side);
  return sides;
}

// cg.txt as the client of `system` gets it: in GBK, per-system keys
// resolved. False (with why) for a UTF-8 text that cannot be converted:
// packed as it is, every player would see it garbled. Notes go to out.
// A folder without cg.txt (packed with --force) has nothing to prepare:
// have is false then.
bool PrepareConfig(const std::string& skinDir, ClientSystem system, std::vector<uint8_t>& config, bool& have,
                   std::string& out, std::string& why) {
  const std::string path = JoinPath(skinDir, kSkinConfigFile);
  have = PathIsRegularFile(path);
  if (!have) return true;
  if (!ReadFileBytes(path, config, why)) {
    why = path + ": " + why;
    return false;
  }
  if (LooksLikeUtf8Text(config)) {
    GbkConversion conversion;
    if (!ConvertConfigToGbk(config, conversion)) {
      why = path + ":" + std::to_string(conversion.badLine) + ": \"" + TerminalSafe(conversion.badCharacter) +
            "\" (" + CodePointName(conversion.badCodePoint) +
            ") has no GBK form, and both launchers read cg.txt as GBK; nothing written (not even with "
            "--force): write the line without it";
      return false;
    }
    config = conversion.text;
    out += path + ": converted from UTF-8 to GBK (every character has a GBK form)" +
           (conversion.droppedMark ? std::string(", byte-order mark dropped") : std::string()) + "\n";
  }
  SystemConfigText resolved = ResolveSystemKeys(config, system);
  for (const ResolvedSystemKey& key : resolved.resolved)
    out += path + ":" + std::to_string(key.line) + ": for the " + SystemDisplayName(system) + " build, " +
           key.key + " from " + key.written + "\n";
  config.swap(resolved.text);
  return true;
}

}  // namespace

int RunCheckCommand(const std::string& dir, CommandOutput& output) {
  CheckReport report;
  std::string why;
  if (!CheckSkinFolder(dir, report, why)) {
    output.err += "launcher-pack check: " + why + "\n";
    return kExitCannotRun;
  }
  PrintReport(report, output.out);
  output.out += dir + ": " + report.Summary() + (report.HasErrors() ? "\n" : " - ok\n");
  if (!report.HasErrors())
    output.out += "next: launcher-pack preview " + dir +
                  " -o OUT_DIR to look at it, then launcher-pack pack --exe "
                  "launcher.exe --skin " +
                  dir + " -o OUT.exe\n";
  return report.HasErrors() ? kExitProblems : kExitOk;
}

namespace {

// What pack did, once the packed file is written: sizes, what it replaced,
// the icon, a dropped signature, errors packed with --force, and what next.
void SayWhatWasPacked(const PackOptions& options, const ExecutableInfo& info, const ZipWriter& zip,
                      const PackedImage& packed, const CheckReport& report, std::string& out) {
  out += "packed " + std::to_string(zip.Entries().size()) + " files (" + Bytes(zip.Bytes().size()) +
         " of archive) after " + Bytes(packed.imageEnd) + " of executable into " + options.outPath + "\n";
  if (packed.replacedBytes > 0)
    out += "replaced " + Bytes(packed.replacedBytes) +
           " that followed the executable's last section (an earlier skin)\n";
  if (packed.iconWritten)
    out += "icon: " + std::string(kLauncherIconFile) + " is the executable's icon now (" + IconSides() +
           " pixels), for Explorer, the taskbar, the windows, the tray and the shortcut\n";
  else if (!info.isPe && PathIsRegularFile(JoinPath(options.skinDir, kLauncherIconFile)))
    out += "icon: the Linux launcher shows " + std::string(kLauncherIconFile) +
           " for its windows, its tray icon and its desktop entries\n";
  if (packed.droppedCertificate)
    out +=
        "note: the executable's digital signature was dropped; sign the packed file "
        "again if it must be signed\n";
  if (report.HasErrors()) out += "warning: packed despite " + report.Summary() + " (--force)\n";
  out += "next: launcher-pack list " + options.outPath +
         " to see what it carries; to publish it as an "
         "update, launcher-pack sign " +
         options.outPath + " --key KEYFILE\n";
}

}  // namespace

int RunPackCommand(const PackOptions& options, CommandOutput& output) {
  std::vector<uint8_t> exe;
  std::string why;
  if (!ReadFileBytes(options.exePath, exe, why)) {
    output.err += "launcher-pack pack: " + options.exePath + ": " + why + "\n";
    return kExitCannotRun;
  }
  ExecutableInfo info;
  if (!ReadExecutableInfo(exe.data(), exe.size(), info, why)) {
    output.err += "launcher-pack pack: " + options.exePath + ": " + why + "\n";
    return kExitCannotRun;
  }

  CheckReport report;
  if (!CheckSkinFolder(options.skinDir, report, why)) {
    output.err += "launcher-pack pack: " + why + "\n";
    return kExitCannotRun;
  }
  PrintReport(report, output.out);
  if (report.refusals > 0 || (report.HasErrors() && !options.force)) {
    output.err +=
        "launcher-pack pack: " + options.skinDir + ": " + report.Summary() +
        (report.refusals > 0 ? "; nothing written (links and private keys are never packed, not even "
                               "with --force)\n"
                             : "; nothing written (fix them, or pack anyway with --force)\n");
    return kExitProblems;
  }

  const ClientSystem system = info.isPe ? ClientSystem::Windows : ClientSystem::Linux;
  std::vector<uint8_t> config;
  bool haveConfig = false;
  if (!PrepareConfig(options.skinDir, system, config, haveConfig, output.out, why)) {
    output.err += "launcher-pack pack: " + why + "\n";
    return kExitProblems;
  }
  ZipWriter zip;
  std::vector<std::string> skipped;
  if (!BuildSkinArchive(options.skinDir, zip, skipped, why, haveConfig ? &config : nullptr)) {
    output.err += "launcher-pack pack: " + why + "\n";
    return kExitCannotRun;
  }
  for (const std::string& name : skipped)
    output.out += TerminalSafe(JoinPath(options.skinDir, name)) + ": note: hidden file, not packed\n";

  std::vector<IconPicture> icon;
  const bool withIcon = SkinIcon(options, exe, info, icon, output);
  PackedImage packed;
  if (!ComposePackedImage(exe, zip.Bytes(), packed, why, withIcon ? &icon : nullptr)) {
    output.err += "launcher-pack pack: " + options.exePath + ": " + why + "\n";
    return kExitCannotRun;
  }
  if (!VerifyPackedImage(packed.bytes, zip.Entries(), why)) {
    output.err += "launcher-pack pack: the packed file does not read back: " + why + "; nothing written\n";
    return kExitCannotRun;
  }
  if (!WriteFileAtomically(options.outPath, packed.bytes, &options.exePath, why)) {
    output.err += "launcher-pack pack: " + why + "\n";
    return kExitCannotRun;
  }

  SayWhatWasPacked(options, info, zip, packed, report, output.out);
  return kExitOk;
}
