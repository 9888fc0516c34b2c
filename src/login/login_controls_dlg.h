// CLoginControlsDlg: the controls layer of the login window, the colour-
// keyed companion that lies over the skin picture of CLoginSkinDlg. From
// the configuration's link sections it builds the link buttons:
//   type 1: a button that opens its url (every button opens a non-empty url
//           on every press, whatever its type), id 201, no command of its own
//   type 2: minimises the login window, id 202
//   type 3: asks closeMsg and closes the login window on OK, id 203
//   type 4: an html area showing the operator's login page (BuildHtmlArea)
// Both windows take the title setting as their text. Link section n uses
// the pictures "config/<n>_n.png" (normal) and "config/<n>_d.png" (pressed);
// a link of any other type builds nothing but still takes its number.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/color_key_dialog.h"

class CSkinButton;
class LauncherConfig;
struct LinkEntry;

class CLoginControlsDlg : public CColorKeyDialog {
 public:
  // Pure green: no picture of a skin uses it for a visible pixel.
  static constexpr COLORREF kKeyColor = 0x00FF00;

  // parent: the login skin window, which also sets itself as owner dialog.
  // config must outlive the dialog.
  CLoginControlsDlg(Window* parent, const LauncherConfig& config);
  ~CLoginControlsDlg() override;

  // Enter and Esc skip this dialog's key processing and go on to the skin
  // window's filter and then to their target, so neither ends the dialog.
  BOOL PreTranslateMessage(MSG* msg) override;

  const std::vector<std::unique_ptr<CSkinButton>>& GetButtons() const { return m_buttons; }

  // The close confirmation's caption: initname when it is not empty, else
  // the executable's file name without its directory and last extension
  // ("C:\a\Game.Client.exe" gives "Game.Client").
  static std::string CloseCaption(const std::string& initname, const std::string& exePath);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The update check starts with the login window, before anything is
  // built; false stops the building. The controls layer itself starts none.
  virtual bool StartUpdateCheck();
  // A type 4 link: an html area with its browser control. False stops the
  // building at this link. The controls layer itself builds none.
  virtual bool BuildHtmlArea(const LinkEntry& link);

 private:
  // A type 1, 2 or 3 link with its 1-based position n. False stops the
  // building; a button whose window exists stays, even without pictures.
  bool AddLinkButton(const LinkEntry& link, int n);
  void OnMinimizeCommand();
  void OnCloseCommand();

  const LauncherConfig& m_config;
  std::vector<std::unique_ptr<CSkinButton>> m_buttons;  // in creation order
};
