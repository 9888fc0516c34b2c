// The Linux client's downloader writes only a file it has just made: a name
// that exists already - the player's file, a link planted at the name, a
// link to nothing yet - fails the download and is left exactly as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "loopback_http.h"
#include "pack_test_support.h"
#include "update/http_transfer.h"
#include "update/http_transfer_webkit.h"
#include "update/update_rules.h"

namespace {

HttpFetch RequestFor(const LoopbackHttpServer& server, const std::string& localPath) {
  HttpFetch request;
  request.url = BuildServerUrl("127.0.0.1", server.Port(), "/update/version.txt");
  request.localPath = localPath;
  request.maxBytes = kMaxSmallDownloadBytes;
  request.agent = "test";
  return request;
}

std::string TextOf(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(FetchToFileGtk, CreatesANewFileOnly) {
  LoopbackHttpServer server;
  ASSERT_NE(server.Port(), 0);
  server.Serve("/update/version.txt", 200, "1.1\r\n");
  ScratchDir dir;
  WriteText(dir / "players-file", "the player's own");

  // A fresh name: the body, readable by this user alone.
  ASSERT_TRUE(FetchToFile(RequestFor(server, dir / "fresh")));
  EXPECT_EQ(TextOf(dir / "fresh"), "1.1\r\n");
  struct stat info {};
  ASSERT_EQ(stat((dir / "fresh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  ASSERT_EQ(symlink((dir / "players-file").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink((dir / "not-yet").c_str(), (dir / "dangling").c_str()), 0);
  WriteText(dir / "existing", "older");
  const struct {
    const char* name;
    bool isLink;
  } cases[] = {{"link", true}, {"dangling", true}, {"existing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(FetchToFile(RequestFor(server, dir / c.name)));
    ASSERT_EQ(lstat((dir / c.name).c_str(), &info), 0) << "the name was removed";
    EXPECT_EQ(S_ISLNK(info.st_mode), c.isLink);
  }
  EXPECT_EQ(TextOf(dir / "players-file"), "the player's own");
  EXPECT_NE(access((dir / "not-yet").c_str(), F_OK), 0) << "a file was made through the link";
  EXPECT_EQ(TextOf(dir / "existing"), "older");
}

}  // namespace
