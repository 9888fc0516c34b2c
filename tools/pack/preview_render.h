#pragma once
// Drawing the two windows of the launcher as pictures, from the scenes of
// preview_scene.h and the skin's decoded pictures. What the player would
// see is drawn as the launcher draws it (the same copies, stretches and
// blends); what only the operator needs (page areas, the browser's place,
// problems) is drawn on top in colours the skin is unlikely to use, with
// labels in the built-in font; the skin's own texts in a real font
// (preview_text.h).

#include <map>
#include <string>

#include "config/launcher_config.h"
#include "preview_canvas.h"

class TextFace;

// Decoded pictures of the skin folder by name ("main1.png"); missing and
// undecodable ones are simply absent.
using SkinPictures = std::map<std::string, Canvas>;

// The login skin over a checkerboard (what lies behind it on the desktop),
// the link buttons at their places, the page areas outlined and labelled.
// The picture grows beyond the window where controls reach outside it.
Canvas RenderLoginPreview(const LauncherConfig& config, const SkinPictures& pictures);

// The game window of `window` size in the normal or maximized state: frame
// pieces, title-bar buttons, logo and title as the window paints them (the
// title and captions with `face`, or the built-in stand-ins without one),
// the browser's area outlined and labelled.
Canvas RenderGamePreview(const LauncherConfig& config, const SkinPictures& pictures, Size window,
                         bool maximized, const TextFace* face);
