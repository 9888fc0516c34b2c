// HttpDownloader against WinInet (Wine's, in our runs) and the tests' own
// loopback server: what arrives on disk, and what a failed download leaves
// behind, for each way a transfer can end.
#include <gtest/gtest.h>

#include <string>

#include "loopback_http_server.h"
#include "net_test_support.h"
#include "update/http_transfer.h"

namespace {

class HttpDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_dir = ScratchDir("download");
  }

  bool Download(const std::string& url, const std::string& path) {
    HttpDownloader downloader;
    downloader.SetTarget(url, path);
    return downloader.Download();
  }

  LoopbackHttpServer m_server;
  std::string m_dir;
};

TEST_F(HttpDownload, WritesBodiesByteForByte) {
  // Around the 1023-byte read size, and a body of many reads.
  for (size_t size : {size_t{0}, size_t{1022}, size_t{1023}, size_t{1024}, size_t{5} * 1024 * 1024}) {
    SCOPED_TRACE(size);
    const std::string body = PatternBody(size, static_cast<unsigned>(size));
    const std::string path = "/files/body" + std::to_string(size) + ".bin";
    m_server.Serve(path, HttpReply{200, body});
    const std::string local = m_dir + "\\body" + std::to_string(size) + ".bin";
    ASSERT_TRUE(Download(m_server.Url(path), local));
    Bytes got;
    ASSERT_TRUE(ReadBytes(local, got));
    EXPECT_EQ(got.size(), body.size());
    EXPECT_TRUE(AsText(got) == body) << "content differs";
  }
}

// Without a Content-Length there is nothing to count against: the body is
// whatever the chunks add up to.
TEST_F(HttpDownload, TakesChunkedBodiesWhole) {
  const std::string body = PatternBody(50000, 3);
  m_server.Serve("/chunked.bin", HttpReply{200, body, HttpReply::Delivery::Chunked});
  const std::string local = m_dir + "\\chunked.bin";
  ASSERT_TRUE(Download(m_server.Url("/chunked.bin"), local));
  Bytes got;
  ASSERT_TRUE(ReadBytes(local, got));
  EXPECT_TRUE(AsText(got) == body);
}

TEST_F(HttpDownload, SendsAPlainGetNamedAfterTheApplication) {
  m_server.Serve("/v.txt", HttpReply{200, "1.0"});
  ASSERT_TRUE(Download(m_server.Url("/v.txt"), m_dir + "\\v.txt"));
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/v.txt");
  EXPECT_EQ(requests[0].Header("User-Agent"), "win_update_tests");
  EXPECT_EQ(ApplicationName(), "win_update_tests");
}

// The same URL twice with a changed body: the second download must come from
// the server, not from WinInet's cache.
TEST_F(HttpDownload, AlwaysFetchesFromTheServer) {
  const std::string local = m_dir + "\\v.txt";
  m_server.Serve("/v.txt", HttpReply{200, "1.0"});
  ASSERT_TRUE(Download(m_server.Url("/v.txt"), local));
  m_server.Serve("/v.txt", HttpReply{200, "2.5"});
  ASSERT_TRUE(Download(m_server.Url("/v.txt"), local));
  Bytes got;
  ASSERT_TRUE(ReadBytes(local, got));
  EXPECT_EQ(AsText(got), "2.5");
  EXPECT_EQ(m_server.Requests().size(), 2u);
}

TEST_F(HttpDownload, FollowsRedirects) {
  HttpReply moved{302, "moved"};
  moved.location = "/new/place.bin";
  m_server.Serve("/old.bin", moved);
  m_server.Serve("/new/place.bin", HttpReply{200, "the new bytes"});
  const std::string local = m_dir + "\\old.bin";
  ASSERT_TRUE(Download(m_server.Url("/old.bin"), local));
  Bytes got;
  ASSERT_TRUE(ReadBytes(local, got));
  EXPECT_EQ(AsText(got), "the new bytes");
}

enum class Leaves { Nothing, EmptyFile };

struct FailureCase {
  const char* name;
  HttpReply reply;
  bool refused;  // no server at the port at all
  Leaves leaves;
};

// Each way a download fails, once into a fresh path and once over a file
// that is already there: an error status truncates it, every other failure
// removes it, so no old or partial content can pass for the download.
TEST_F(HttpDownload, FailuresLeaveNoPartialFile) {
  const std::string body = PatternBody(64 * 1024, 7);
  const FailureCase cases[] = {
      {"404", HttpReply{404, "<html>not found</html>"}, false, Leaves::EmptyFile},
      {"500", HttpReply{500, "<html>oops</html>"}, false, Leaves::EmptyFile},
      {"cut with an orderly close", HttpReply{200, body, HttpReply::Delivery::CutClose}, false,
       Leaves::Nothing},
      {"cut with a reset", HttpReply{200, body, HttpReply::Delivery::CutReset}, false, Leaves::Nothing},
      {"connection refused", HttpReply{}, true, Leaves::Nothing},
  };
  const uint16_t deadPort = UnusedLoopbackPort();
  ASSERT_NE(deadPort, 0);
  for (const FailureCase& c : cases) {
    for (bool fileWasThere : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fileWasThere ? ", over an existing file" : ""));
      m_server.Serve("/f.bin", c.reply);
      const std::string url =
          c.refused ? "http://127.0.0.1:" + std::to_string(deadPort) + "/f.bin" : m_server.Url("/f.bin");
      const std::string local = m_dir + "\\f.bin";
      DeleteFileA(local.c_str());
      if (fileWasThere) {
        ASSERT_TRUE(WriteBytes(local, AsBytes("old content")));
      }

      EXPECT_FALSE(Download(url, local));
      Bytes left;
      if (c.leaves == Leaves::EmptyFile) {
        ASSERT_TRUE(ReadBytes(local, left)) << "the empty file is missing";
        EXPECT_TRUE(left.empty());
      } else {
        EXPECT_FALSE(FileExists(local));
      }
    }
  }
}

TEST_F(HttpDownload, AnEmptyUrlFailsAndRemovesTheFile) {
  const std::string local = m_dir + "\\f.bin";
  ASSERT_TRUE(WriteBytes(local, AsBytes("old content")));
  EXPECT_FALSE(Download("", local));
  EXPECT_FALSE(FileExists(local));
}

TEST_F(HttpDownload, FailsWhenTheLocalFileCannotBeMade) {
  m_server.Serve("/f.bin", HttpReply{200, "bytes"});
  const std::string local = m_dir + "\\no such folder\\f.bin";
  EXPECT_FALSE(Download(m_server.Url("/f.bin"), local));
  EXPECT_FALSE(FileExists(local));
}

// A path beyond the platform limit is refused before anything is sent.
TEST_F(HttpDownload, RefusesALocalPathOverThePathLimit) {
  m_server.Serve("/f.bin", HttpReply{200, "bytes"});
  std::string local = m_dir + "\\";
  local += std::string(260 - local.size(), 'x');
  EXPECT_FALSE(Download(m_server.Url("/f.bin"), local));
  EXPECT_TRUE(m_server.Requests().empty());
}

}  // namespace
