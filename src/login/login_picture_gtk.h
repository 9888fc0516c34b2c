// The login window's pictures for the Linux client, decoded by cairo's own
// PNG reader straight into the surfaces the window paints (premultiplied
// ARGB32): the first window needs nothing of gdk-pixbuf's loaders, which
// only the game window uses. What is refused is what LoadArchivePixbuf
// refuses (config/archive_image_gtk.h), with the same message.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

#include "config/archive_image_gtk.h"
#include "platform/unique_gtk.h"

class LauncherConfig;

// On Ok, *out holds a new ARGB32 surface of the entry's picture (a picture
// without alpha is opaque); otherwise it is empty.
ArchiveImageResult LoadLoginPicture(const LauncherConfig& config, const char* name, unique_surface* out);

// The same for the login window's background, decoded on a thread of its
// own while the main thread goes on: decoding the sample's 720 x 460
// picture takes about 4-5 ms, as long as everything else the window needs
// before its first frame but GTK's own start; the main thread meanwhile
// reads the desktop's settings (another 10 ms).
class LoginPictureDecoding {
 public:
  LoginPictureDecoding() = default;
  ~LoginPictureDecoding();  // waits for the decoding
  LoginPictureDecoding(const LoginPictureDecoding&) = delete;
  LoginPictureDecoding& operator=(const LoginPictureDecoding&) = delete;

  // Reads and checks the entry on the calling thread, as LoadLoginPicture
  // does (Missing is reported there); on Ok the decoding has begun. Once.
  ArchiveImageResult Start(const LauncherConfig& config, const char* name);
  // Waits for the decoding: the picture, or empty when it did not decode
  // (or Start did not return Ok).
  unique_surface Finish();

 private:
  std::vector<uint8_t> m_bytes;
  unique_surface m_picture;
  std::thread m_thread;
};
