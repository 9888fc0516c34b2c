// The Linux client's counterpart of the desktop shortcut: desktop entries
// that start the running executable, one in the user's applications folder
// ($XDG_DATA_HOME/applications, the menus' source) and one on the desktop
// (the XDG user directory), with the client's icon written beside them under
// the user's data folder. The rules of the Windows shortcut hold for each:
//   - an entry is looked for among the folder's ".desktop" files (at most
//     1001 examined) whose Exec starts exactly this executable; when one is
//     found, whatever its name, nothing is written;
//   - otherwise "<initname or the executable's name>.desktop" is written,
//     replacing a file of that name;
//   - started from the desktop folder, nothing is looked for or written
//     there.
// The desktop folder is never created (a desktop that has none shows no
// icons); the applications folder is, as menus read it whenever it exists.
// The entries are executable, and the desktop's is marked trusted for the
// file managers that ask (GNOME's metadata::trusted), so a double click
// starts the game rather than asking. An entry starts the executable in its
// own folder, so that the update's downloads land beside it (its final
// rename then never crosses file systems) rather than wherever a desktop
// starts its programs. The icon is the operator's icon.png when the archive
// has one, else the client's own; it is rewritten whenever this build's
// differs (an update that brings another icon), and an earlier build's icon
// goes with that build's entry. Every failure is silent.
#pragma once

class LauncherConfig;

void CreateDesktopEntriesIfMissing(const LauncherConfig& config);
