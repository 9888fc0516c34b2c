// Which input method the Linux client leaves to GTK and which it chooses
// itself. GTK takes GTK_IM_MODULE, else the desktop's gtk-im-module setting,
// else the module whose default locales hold the process's locale: for zh,
// ja, ko and th that is "xim", the X input method, even where no input
// method server runs (Xlib then answers XIM itself, and its built-in method
// composes no Chinese). With that context, a web view whose page puts the
// caret into a field while it loads (most login pages do) is never painted:
// the page takes keys, the view shows nothing of it. It is the context, not
// the window: the login window without its RGBA visual and the game window
// on such a page stay unpainted too, and paint with GTK's simple method.
//
// Nothing a player or a desktop chose is overridden: ibus and fcitx name
// their module through GTK_IM_MODULE or gtk-im-module, or run as an XIM
// server named by XMODIFIERS ("@im=fcitx"); each of those keeps GTK's
// choice. Only the fall-back to a server-less XIM is replaced by GTK's own
// simple method, which is what the same desktop gives in any other locale.
#pragma once

#include <string>

// The module the client sets as gtk-im-module, or "" to leave GTK's choice.
// `environment` is GTK_IM_MODULE, `setting` the gtk-im-module setting the
// desktop gave, `xmodifiers` XMODIFIERS ("" for each that is unset).
std::string InputMethodOverride(const std::string& environment, const std::string& setting,
                                const std::string& xmodifiers);
