// FetchToFile against WinInet (Wine's, in our runs) and the tests' own
// loopback server: what arrives on disk, and what a failed download leaves
// behind, for each way a transfer can end.
#include <gtest/gtest.h>

#include <atomic>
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

  bool Download(const std::string& url, const std::string& path,
                uint64_t limit = kMaxExecutableDownloadBytes) {
    HttpFetch fetch;
    fetch.url = url;
    fetch.localPath = path;
    fetch.maxBytes = limit;
    fetch.agent = ApplicationName();
    return FetchToFile(fetch);
  }

  LoopbackHttpServer m_server;
  std::string m_dir;
};

TEST_F(HttpDownload, WritesBodiesByteForByte) {
  // Around the 64 KiB read size, and a body of many reads.
  for (size_t size :
       {size_t{0}, size_t{1023}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{5} * 1024 * 1024}) {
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

// Redirects are judged hop by hop: a chain of kMaxRedirects is followed, one
// more is not, and a redirect out of http and https is never followed.
TEST_F(HttpDownload, FollowsAFewRedirectsAndOnlyToWebAddresses) {
  for (int i = 0; i <= kMaxRedirects; ++i) {
    HttpReply hop{302, ""};
    hop.location = "/hop" + std::to_string(i + 1);
    m_server.Serve("/hop" + std::to_string(i), hop);
  }
  m_server.Serve("/hop" + std::to_string(kMaxRedirects + 1), HttpReply{200, "at the end"});
  HttpReply toFile{302, ""};
  toFile.location = "file:///C:/windows/win.ini";
  m_server.Serve("/to-file", toFile);
  struct Case {
    const char* from;
    bool ok;
  };
  const Case cases[] = {
      {"/hop1", true},   // kMaxRedirects hops
      {"/hop0", false},  // one more
      {"/to-file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const std::string local = m_dir + "\\redirected.bin";
    ASSERT_TRUE(WriteBytes(local, AsBytes("older")));
    EXPECT_EQ(Download(m_server.Url(c.from), local), c.ok);
    Bytes got;
    EXPECT_EQ(ReadBytes(local, got), c.ok);
    if (c.ok) {
      EXPECT_EQ(AsText(got), "at the end");
    }
  }
}

struct FailureCase {
  const char* name;
  HttpReply reply;
  bool refused;  // no server at the port at all
};

// Each way a download fails, once into a fresh path and once over a file
// that is already there: every failure removes it, an error status
// included, so no old, empty or partial content can pass for the download.
TEST_F(HttpDownload, FailuresLeaveNoPartialFile) {
  const std::string body = PatternBody(64 * 1024, 7);
  const FailureCase cases[] = {
      {"404", HttpReply{404, "<html>not found</html>"}, false},
      {"500", HttpReply{500, "<html>oops</html>"}, false},
      {"cut with an orderly close", HttpReply{200, body, HttpReply::Delivery::CutClose}, false},
      {"cut with a reset", HttpReply{200, body, HttpReply::Delivery::CutReset}, false},
      {"connection refused", HttpReply{}, true},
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
      EXPECT_FALSE(FileExists(local));
    }
  }
}

struct LimitCase {
  const char* name;
  HttpReply reply;
  uint64_t limit;
  bool taken;
};

// A body up to its limit arrives whole; one byte more, announced or not,
// fails and leaves no file (nor the one that was there). An announced length
// above the limit is refused before anything is read: the server here
// announces far more than it sends.
TEST_F(HttpDownload, RefusesABodyOverItsLimit) {
  const std::string small = PatternBody(4096, 9);
  HttpReply hugeExecutable{200, PatternBody(1000, 4)};
  hugeExecutable.announcedLength = kMaxExecutableDownloadBytes + 1;
  HttpReply hugeSmallFile{200, "1.1\r\n"};
  hugeSmallFile.announcedLength = 5000;
  const LimitCase cases[] = {
      {"at the limit", HttpReply{200, small}, 4096, true},
      {"one byte over", HttpReply{200, small + "x"}, 4096, false},
      {"far over", HttpReply{200, PatternBody(300000, 5)}, 4096, false},
      {"chunked at the limit", HttpReply{200, small, HttpReply::Delivery::Chunked}, 4096, true},
      {"chunked, one byte over", HttpReply{200, small + "x", HttpReply::Delivery::Chunked}, 4096, false},
      {"announced over a small limit", hugeSmallFile, 4096, false},
      {"announced over the executable limit", hugeExecutable, kMaxExecutableDownloadBytes, false},
  };
  for (const LimitCase& c : cases) {
    for (bool fileWasThere : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fileWasThere ? ", over an existing file" : ""));
      m_server.Serve("/f.bin", c.reply);
      const std::string local = m_dir + "\\f.bin";
      DeleteFileA(local.c_str());
      if (fileWasThere) {
        ASSERT_TRUE(WriteBytes(local, AsBytes("old content")));
      }
      EXPECT_EQ(Download(m_server.Url("/f.bin"), local, c.limit), c.taken);
      Bytes got;
      if (c.taken) {
        ASSERT_TRUE(ReadBytes(local, got));
        EXPECT_TRUE(AsText(got) == c.reply.body);
      } else {
        EXPECT_FALSE(FileExists(local));
      }
    }
  }
}

// A server that takes the request and never answers: the receive time limit
// ends the download (here a short one, set for the test), and no file stays.
TEST_F(HttpDownload, AServerThatNeverAnswersFailsAtTheTimeLimit) {
  m_server.Serve("/slow.bin", HttpReply{200, "late"});
  m_server.Hold("/slow.bin");
  const std::string local = m_dir + "\\slow.bin";
  ASSERT_TRUE(WriteBytes(local, AsBytes("old content")));
  HttpFetch fetch;
  fetch.url = m_server.Url("/slow.bin");
  fetch.localPath = local;
  fetch.connectMs = 2000;
  fetch.receiveMs = 1000;
  FetchFailure why;
  EXPECT_FALSE(FetchToFile(fetch, &why));
  // Windows says 12002 (timed out); Wine's WinInet says 12030 (the
  // connection was aborted) for the same wait: either, never "cannot
  // connect".
  EXPECT_TRUE(why.error == FetchError::TimedOut || why.error == FetchError::BrokeOff)
      << DescribeFetchFailure(why);
  EXPECT_FALSE(FileExists(local));
  m_server.Release("/slow.bin");
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

TEST_F(HttpDownload, ACancelledDownloadKeepsNothing) {
  m_server.Serve("/f.bin", HttpReply{200, PatternBody(200000, 6)});
  const std::string local = m_dir + "\\f.bin";
  HttpCancel cancel;
  cancel.Cancel();
  HttpFetch fetch;
  fetch.url = m_server.Url("/f.bin");
  fetch.localPath = local;
  fetch.cancel = &cancel;
  FetchFailure why;
  EXPECT_FALSE(FetchToFile(fetch, &why));
  EXPECT_EQ(why.error, FetchError::Cancelled);
  EXPECT_FALSE(FileExists(local));
  HttpCancel notCancelled;
  fetch.cancel = &notCancelled;
  EXPECT_TRUE(FetchToFile(fetch));
  EXPECT_TRUE(FileExists(local));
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
