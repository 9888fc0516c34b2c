#pragma once
// Whether the line scan of cg.txt (cg_scan.h) holds what the launcher's INI
// reader holds for the same text: the same sections and, in each, the same
// keys with the same values. `check` takes values from the reader and
// lines, presence and raw values from the scan, so any difference makes it
// point at a wrong line or judge a value the launcher never sees. Shared by
// the table test and the fuzz target.

#include <string>

#include "cg_scan.h"
#include "config/launcher_config.h"

// "" when they agree, else the first difference found.
std::string ScanDisagreement(const CgScan& scan, const LauncherConfig& config);
