// `release`: pack, code-sign, sign and verify each build, then write the
// version file, all inside a temporary folder that becomes OUT_DIR only at
// the end. The steps are the operator's own commands (pack, sign, verify)
// run in the order that keeps every signature over the final bytes.
#include "release_command.h"
#include "release_rules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <system_error>

#include "build_image.h"
#include "file_io.h"
#include "run_program.h"
#include "sign_command.h"
#include "signing_key.h"
#include "update/update_rules.h"
#include "update/update_signature.h"

namespace {

namespace fs = std::filesystem;

const std::string kPrefix = "launcher-pack release: ";

// The temporary folder beside OUT_DIR; removed with everything in it unless
// Keep() moved it to its final name.
class StagingDir {
 public:
  ~StagingDir() {
    std::error_code ignored;
    if (!m_path.empty()) fs::remove_all(fs::u8path(m_path), ignored);
  }
  bool Create(const std::string& outDir, std::string& why) {
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt) {
      const std::string path = outDir + ".release-tmp-" + std::to_string(random() % 1000000);
      std::error_code error;
      if (fs::create_directory(fs::u8path(path), error)) {
        m_path = path;
        return true;
      }
      if (error) {
        why = path + ": " + error.message();
        return false;
      }
    }
    why = outDir + ".release-tmp-*: every name tried is taken (remove the leftovers)";
    return false;
  }
  bool Keep(const std::string& finalPath, std::string& why) {
    std::error_code error;
    fs::rename(fs::u8path(m_path), fs::u8path(finalPath), error);
    if (error) {
      why = finalPath + ": " + error.message();
      return false;
    }
    m_path.clear();
    return true;
  }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// One system's build as the release makes it.
struct ReleasedBuild {
  const char* system;        // "Windows", "Linux"
  std::string launcherPath;  // the unbranded launcher
  bool wantPe;
  std::string fileName;  // in the release folder: the last part of exeUrl
  std::string exeUrl;    // as the client builds it
  std::string versionFileName;
  std::string versionUrl;
  std::string version;
};

std::string VersionText(const UpdateVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor);
}

// The version the previous release announced; false with why when the file
// cannot be read or does not start with one.
bool ReadPreviousVersion(const std::string& path, UpdateVersion& version, std::string& why) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, why)) {
    why = path + ": " + why;
    return false;
  }
  const std::string line = ReadFirstLine(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!StartsWithVersion(line)) {
    why = path + ": its first line \"" + line +
          "\" does not start with major.minor (like 1.0); give the version file of the release players "
          "have now";
    return false;
  }
  version = ParseVersion(line);
  return true;
}

bool WriteText(const std::string& path, const std::string& text, std::string& why) {
  return WriteNewFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), NewFileOptions(),
                      why) == NewFileResult::Written ||
         (why.empty() && (why = path + ": already exists", false));
}

}  // namespace

namespace {

// Pack's report without its "next:" hint (the release goes on by itself),
// the staging file named as the build it is.
void TakePackOutput(const CommandOutput& pack, const std::string& stagingPath, const std::string& name,
                    CommandOutput& output) {
  size_t begin = 0;
  while (begin < pack.out.size()) {
    size_t end = pack.out.find('\n', begin);
    end = end == std::string::npos ? pack.out.size() : end + 1;
    std::string line = pack.out.substr(begin, end - begin);
    const size_t at = line.find(stagingPath);
    if (at != std::string::npos) line.replace(at, stagingPath.size(), name);
    if (line.compare(0, 6, "next: ") != 0) output.out += line;
    begin = end;
  }
  output.err += pack.err;
}

// Packs one launcher into the staging folder under the name its exeUrl
// gives, and checks what a release needs of it.
bool PackBuild(const ReleaseOptions& options, const StagingDir& staging, const P256PublicKey& key,
               ReleasedBuild& build, CommandOutput& output) {
  PackOptions pack;
  pack.exePath = build.launcherPath;
  pack.skinDir = options.skinDir;
  pack.outPath = staging / (std::string(".packed-") + build.system);
  CommandOutput packed;
  const int result = RunPackCommand(pack, packed);
  TakePackOutput(packed, pack.outPath, std::string("the ") + build.system + " build", output);
  if (result != kExitOk) return false;
  LoadedBuild loaded;
  std::string why;
  if (!LoadBuild(pack.outPath, loaded, why)) {
    output.err += kPrefix + why + "\n";
    return false;
  }
  const GlobalSettings& s = loaded.config.GetSettings();
  const std::string cg = options.skinDir + "/cg.txt";
  if (loaded.exe.isPe != build.wantPe) {
    output.err += kPrefix + build.launcherPath + " is " + DescribeExecutable(loaded.exe) + ", not a " +
                  (build.wantPe ? "Windows (PE)" : "Linux (ELF)") + " launcher\n";
    return false;
  }
  P256PublicKey buildKey;
  if (!ParsePublicKeyText(s.updateKey, buildKey) || buildKey != key) {
    output.err += kPrefix + cg +
                  (s.updateKey.empty() ? " has no updateKey" : " carries updateKey=" + s.updateKey) +
                  ", but the signing key's public half is updateKey=" + FormatPublicKeyText(key) +
                  ": put that line into [global] of " + cg + " (or give the key it names)\n";
    return false;
  }
  if (!IsPlainVersion(s.version)) {
    output.err += kPrefix + cg + ": version=" + s.version + " is not major.minor in digits (like 1.1)\n";
    return false;
  }
  build.version = s.version;
  build.fileName = UrlFileName(s.exeUrl);
  build.versionFileName = UrlFileName(s.versionUrl);
  build.exeUrl = BuildServerUrl(s.server, s.port, s.exeUrl);
  build.versionUrl = BuildServerUrl(s.server, s.port, s.versionUrl);
  if (s.server.empty() || build.fileName.empty() || build.versionFileName.empty()) {
    output.err +=
        kPrefix + cg + ": server, versionUrl and exeUrl must all be set, each URL ending in a file name\n";
    return false;
  }
  std::error_code error;
  fs::rename(fs::u8path(pack.outPath), fs::u8path(staging / build.fileName), error);
  if (error) output.err += kPrefix + build.fileName + ": " + error.message() + "\n";
  return !error;
}

bool CodeSign(const std::vector<std::string>& command, const std::string& path, const std::string& name,
              CommandOutput& output) {
  const std::string copy = path + ".code-signed";
  bool writesCopy = false;
  const std::vector<std::string> argv = CodeSignArguments(command, path, copy, writesCopy);
  std::string why;
  const int code = RunAndWait(argv, why);
  if (code != 0) {
    output.err += kPrefix + "the code-signing command " +
                  (code < 0 ? "could not run: " + why : argv[0] + " exited with " + std::to_string(code)) +
                  "; nothing written\n";
    return false;
  }
  if (writesCopy) {
    std::error_code error;
    fs::rename(fs::u8path(copy), fs::u8path(path), error);
    if (error) {
      output.err +=
          kPrefix + "the code-signing command wrote no " + copy + " ({out}): " + error.message() + "\n";
      return false;
    }
  }
  output.out += "code-signed " + name + " (" + argv[0] + ")\n";
  return true;
}

bool SignAndVerify(const SecretText& key, const std::string& path, const std::string& name,
                   CommandOutput& output) {
  std::vector<uint8_t> data;
  std::string why;
  P256Signature signature;
  if (!ReadFileBytes(path, data, why) || !SignWithKeyFile(key.text, data, signature, why)) {
    output.err += kPrefix + path + ": " + why + "\n";
    return false;
  }
  const std::string sig = FormatSignatureFile(signature);
  if (!WriteText(path + kSignatureSuffix, sig, why)) {
    output.err += kPrefix + why + "\n";
    return false;
  }
  CommandOutput verify;
  const int result = RunVerifyCommand(path, "", verify);
  output.err += verify.err;
  if (result != kExitOk) return false;
  output.out += "signed " + name + ": " + name + kSignatureSuffix + " verifies over it with its updateKey\n";
  return true;
}

// The names in the release folder must differ: two builds at one exeUrl
// would overwrite each other on the server.
bool NamesDiffer(const std::vector<ReleasedBuild>& builds, const std::string& skinDir,
                 CommandOutput& output) {
  for (size_t i = 0; i < builds.size(); ++i) {
    for (size_t j = 0; j < builds.size(); ++j) {
      const bool sameBuild = i != j && builds[i].fileName == builds[j].fileName;
      if (sameBuild || builds[i].fileName == builds[j].versionFileName ||
          builds[i].fileName + kSignatureSuffix == builds[j].versionFileName) {
        output.err += kPrefix + skinDir + "/cg.txt gives the " + builds[i].system + " build the file name " +
                      builds[i].fileName + ", which the " +
                      (sameBuild ? builds[j].system + std::string(" build") : std::string("version file")) +
                      " has too: give each its own URL\n";
        return false;
      }
    }
  }
  return true;
}

// Packs every build; each must say the skin's version, above what the
// previous release announced (when given).
bool PackAll(const ReleaseOptions& options, const StagingDir& staging, const P256PublicKey& point,
             const UpdateVersion* previous, std::vector<ReleasedBuild>& builds, CommandOutput& output) {
  for (ReleasedBuild& b : builds) {
    if (!PackBuild(options, staging, point, b, output)) return false;
    if (b.version != builds[0].version) {
      output.err += kPrefix + "the builds say version " + builds[0].version + " and " + b.version + "\n";
      return false;
    }
    if (previous && !IsNewerVersion(*previous, ParseVersion(b.version))) {
      output.err += kPrefix + "version=" + b.version + " in " + options.skinDir + "/cg.txt is not above " +
                    VersionText(*previous) + ", which " + options.previousVersionFile +
                    " announces: players' clients would not update. Raise version in [global] of " +
                    options.skinDir + "/cg.txt (to " + VersionText({previous->major, previous->minor + 1}) +
                    ", say) and run release again; nothing written\n";
      return false;
    }
  }
  return true;
}

// Each version file once (two builds may share one); it goes last, after
// every build it announces.
bool WriteVersionFiles(const std::vector<ReleasedBuild>& builds, const StagingDir& staging,
                       CommandOutput& output) {
  for (const ReleasedBuild& b : builds) {
    const std::string path = staging / b.versionFileName;
    std::error_code error;
    std::string why;
    if (!fs::exists(fs::u8path(path), error) && !WriteText(path, b.version + "\n", why)) {
      output.err += kPrefix + why + "\n";
      return false;
    }
  }
  return true;
}

// The --code-sign-file command: UTF-8, a byte-order mark allowed.
bool ReadCodeSignFile(const std::string& path, std::vector<std::string>& command, CommandOutput& output) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadFileBytes(path, bytes, why)) {
    output.err += kPrefix + path + ": " + why + "\n";
    return false;
  }
  std::string text(bytes.begin(), bytes.end());
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  command = ReadCodeSignLines(text);
  if (command.empty()) output.err += kPrefix + path + " names no program\n";
  return !command.empty();
}

void PrintUploadOrder(const std::vector<ReleasedBuild>& builds, const std::string& outDir,
                      CommandOutput& output) {
  output.out +=
      "release " + builds[0].version + " written to " + outDir +
      "\nupload in this order (the version file last, once the builds and signatures are all in place):\n";
  int step = 0;
  for (const ReleasedBuild& b : builds) {
    output.out +=
        "  " + std::to_string(++step) + ". " + outDir + "/" + b.fileName + "  ->  " + b.exeUrl + "\n";
    output.out += "  " + std::to_string(++step) + ". " + outDir + "/" + b.fileName + kSignatureSuffix +
                  "  ->  " + b.exeUrl + kSignatureSuffix + "\n";
  }
  std::vector<std::string> done;
  for (const ReleasedBuild& b : builds) {
    if (std::find(done.begin(), done.end(), b.versionUrl) != done.end()) continue;
    done.push_back(b.versionUrl);
    output.out += "  " + std::to_string(++step) + ". " + outDir + "/" + b.versionFileName + "  ->  " +
                  b.versionUrl + "  (last)\n";
  }
  output.out += "then run launcher-pack update-check on the build players have now (the dry run)\n";
}

}  // namespace

int RunReleaseCommand(const ReleaseOptions& options, CommandOutput& output) {
  std::string why;
  std::error_code error;
  // "release-1.3/" names the folder itself: the staging folder goes beside
  // it, not inside.
  std::string outDir = options.outDir;
  while (outDir.size() > 1 && (outDir.back() == '/' || outDir.back() == '\\')) outDir.pop_back();
  if (fs::exists(fs::symlink_status(fs::u8path(outDir), error))) {
    output.err += kPrefix + outDir + " already exists; a release goes into a new folder\n";
    return kExitCannotRun;
  }
  std::vector<std::string> codeSign = options.codeSign;
  if (!options.codeSignFile.empty() && !ReadCodeSignFile(options.codeSignFile, codeSign, output))
    return kExitCannotRun;
  SecretText key;
  P256PublicKey point;
  if (!ReadKeyFile(options.keyPath, key, point, why)) {
    output.err += kPrefix + why + "\n";
    return kExitProblems;
  }
  UpdateVersion previous;
  const bool havePrevious = !options.previousVersionFile.empty();
  if (havePrevious && !ReadPreviousVersion(options.previousVersionFile, previous, why)) {
    output.err += kPrefix + why + "\n";
    return kExitCannotRun;
  }

  std::vector<ReleasedBuild> builds;
  if (!options.windowsExe.empty())
    builds.push_back({"Windows", options.windowsExe, true, "", "", "", "", ""});
  if (!options.linuxExe.empty()) builds.push_back({"Linux", options.linuxExe, false, "", "", "", "", ""});
  StagingDir staging;
  if (!staging.Create(outDir, why)) {
    output.err += kPrefix + why + "\n";
    return kExitCannotRun;
  }
  if (!PackAll(options, staging, point, havePrevious ? &previous : nullptr, builds, output))
    return kExitProblems;
  if (!NamesDiffer(builds, options.skinDir, output)) return kExitProblems;
  for (ReleasedBuild& b : builds) {
    if (b.wantPe && !codeSign.empty() && !CodeSign(codeSign, staging / b.fileName, b.fileName, output))
      return kExitProblems;
    if (!SignAndVerify(key, staging / b.fileName, b.fileName, output)) return kExitProblems;
  }
  if (!WriteVersionFiles(builds, staging, output)) return kExitCannotRun;
  if (!staging.Keep(outDir, why)) {
    output.err += kPrefix + why + "; nothing written\n";
    return kExitCannotRun;
  }
  PrintUploadOrder(builds, outDir, output);
  return kExitOk;
}

int RunReleaseCli(const std::vector<std::string>& args, CommandOutput& output) {
  ReleaseOptions options;
  const std::pair<const char*, std::string*> valued[] = {{"--skin", &options.skinDir},
                                                         {"--key", &options.keyPath},
                                                         {"-o", &options.outDir},
                                                         {"--output", &options.outDir},
                                                         {"--windows", &options.windowsExe},
                                                         {"--linux", &options.linuxExe},
                                                         {"--previous", &options.previousVersionFile},
                                                         {"--code-sign-file", &options.codeSignFile}};
  auto usage = [&output](const std::string& message) {
    output.err += "launcher-pack: release: " + message + "\n\n" + UsageText();
    return kExitCannotRun;
  };
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      output.out += UsageText();
      return kExitOk;
    }
    if (a == "--code-sign") {
      options.codeSign.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      if (options.codeSign.empty()) return usage("--code-sign needs a program (and its arguments)");
      break;
    }
    bool matched = false;
    for (const auto& option : valued) {
      const std::string name = option.first;
      if (a == name || a.compare(0, name.size() + 1, name + "=") == 0) {
        if (a == name && i + 1 >= args.size()) return usage(name + " needs a value");
        if (!option.second->empty()) return usage(name + " given twice");
        *option.second = a == name ? args[++i] : a.substr(name.size() + 1);
        matched = true;
        break;
      }
    }
    if (!matched) return usage("unexpected argument " + a);
  }
  if (options.skinDir.empty() || options.keyPath.empty() || options.outDir.empty())
    return usage("needs --skin, --key and -o");
  if (options.windowsExe.empty() && options.linuxExe.empty())
    return usage("needs --windows LAUNCHER.exe, --linux LAUNCHER or both");
  if (!options.codeSign.empty() && !options.codeSignFile.empty())
    return usage("--code-sign and --code-sign-file exclude each other");
  if ((!options.codeSign.empty() || !options.codeSignFile.empty()) && options.windowsExe.empty())
    return usage("the code-signing command is for the Windows build: give --windows");
  return RunReleaseCommand(options, output);
}
