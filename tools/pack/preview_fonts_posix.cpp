// Chinese fonts of a Linux system, by the paths their Debian packages
// install them at (scripts/setup installs the first).
#include "preview_text.h"

std::vector<std::string> SystemFontFiles() {
  return {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",          // fonts-wqy-microhei
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",            // fonts-wqy-zenhei
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",  // fonts-noto-cjk
      "/usr/share/fonts/truetype/arphic/uming.ttc",              // fonts-arphic-uming
  };
}

std::string MissingFontAdvice() { return "on Debian, install fonts-wqy-microhei"; }
