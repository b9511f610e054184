// The update downloads against a loopback HTTP server: a whole file, a missing one, another
// status, the server going away, a stalled server cancelled, a file past its cap announced or
// endless, a closed port, https against a plain server, an unusable address; the download
// thread's messages, their rate, and stopping every download before the program closes.
#include "uDownloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "uHttpTestServer.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::THttpTestServer;
using tnx::test::TScratch;

namespace {

// The first term repeats every 256 bytes; the second adds one more every 977, so pieces that were
// lost or swapped change the content. Byte 0 is 0, and byte 1024 would be 0 again but is 1.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return s;
}

class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeDirs(served.Path());
    test::MakeDirs(dest.Path());
    // A fatal failure in SetUp skips the test body, so no test runs without a server.
    ASSERT_TRUE(server.Started());
  }
  // Downloads on the calling thread with a token that is not cancelled. The cap is the hard limit
  // unless a test sets a lower one, and steps collects the byte count of each progress call.
  TDownloadResult Get(const std::string& name, uint64_t maxBytes = DOWNLOAD_HARD_LIMIT,
                      std::vector<uint64_t>* steps = nullptr) {
    TDownloadCancel cancel;
    return DownloadFile({server.BaseUrl(), name, dest.Path(), maxBytes}, cancel,
                        [&](uint64_t bytes, uint64_t) {
                          if (steps) steps->push_back(bytes);
                        });
  }
  // Nothing of the download is in the destination folder: no file, no partial file.
  void ExpectNothingLeft(const std::string& what) { EXPECT_TRUE(test::NamesIn(dest.Path()).empty()) << what; }

  // Declared before the server, which is built with this path; destruction runs the other way
  // round, so the server goes before its folder.
  TScratch served{"dl_served"};
  TScratch dest{"dl_dest"};
  THttpTestServer server{served.Path(), "/public/updates/v1_0/"};
};

TEST_F(Download, WholeFileArrivesWithGrowingProgress) {
  const std::string content = Pattern(700000);
  test::WriteAll(served / "english_lng.zip", content);
  std::vector<uint64_t> steps;
  TDownloadResult r = Get("english_lng.zip", DOWNLOAD_HARD_LIMIT, &steps);
  ASSERT_TRUE(r.Ok()) << r.Reason;
  EXPECT_EQ(r.HttpStatus, 200u);
  EXPECT_EQ(r.Bytes, content.size());
  // The size the server announced, next to the count of bytes that came; for a whole file both
  // equal the content.
  EXPECT_EQ(r.Announced, content.size());
  EXPECT_EQ(r.Url, server.BaseUrl() + "english_lng.zip");
  EXPECT_EQ(r.LocalPath, dest / "english_lng.zip");
  EXPECT_EQ(test::ReadAll(dest / "english_lng.zip"), content);
  // The temporary name is gone once the download is complete.
  EXPECT_EQ(test::NamesIn(dest.Path()), std::vector<std::string>{"english_lng.zip"});
  ASSERT_FALSE(steps.empty());
  // Strictly greater: no call may repeat a count, and the last one has to equal the full size.
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);
  EXPECT_EQ(steps.back(), content.size());
  // A single request in all, so the file is fetched without a probe or a retry.
  EXPECT_EQ(server.Requests(), std::vector<std::string>{"/public/updates/v1_0/english_lng.zip"});

  // An empty file is a file too.
  test::WriteAll(served / "empty.zip", "");
  r = Get("empty.zip");
  ASSERT_TRUE(r.Ok()) << r.Reason;
  EXPECT_EQ(test::ReadAll(dest / "empty.zip"), "");
}

TEST_F(Download, RefusalsLeaveNoFileNotEvenAnOlderOne) {
  const std::string content = Pattern(300000);
  server.Route("/public/updates/v1_0/error.zip", {500, "<html>oops</html>"});
  server.Route("/public/updates/v1_0/gone.zip", {410, "gone"});
  // The connection ends after 100000 of the 300000 bytes, which must not pass for a complete file.
  server.Route("/public/updates/v1_0/dropped.zip", {200, content, THttpTestServer::TMode::DropAfter, 100000});
  // Its cap below is 299999, one byte under the content, while the same size would have passed.
  server.Route("/public/updates/v1_0/big.zip", {200, content});
  // The body does not end by itself, so the download stops only because the received bytes are
  // counted against the cap.
  server.Route("/public/updates/v1_0/endless.zip", {200, "", THttpTestServer::TMode::Endless});
  // 404 and 410 both count as NotFound; another error status is an HttpError, and its body is not
  // kept as the file. The last three cases fail after a good answer, so their status remains 200.
  struct {
    const char* name;
    uint64_t cap;
    TDownloadOutcome outcome;
    unsigned status;
  } cases[] = {
      {"missing.zip", DOWNLOAD_HARD_LIMIT, TDownloadOutcome::NotFound, 404},
      {"gone.zip", DOWNLOAD_HARD_LIMIT, TDownloadOutcome::NotFound, 410},
      {"error.zip", DOWNLOAD_HARD_LIMIT, TDownloadOutcome::HttpError, 500},
      {"dropped.zip", DOWNLOAD_HARD_LIMIT, TDownloadOutcome::Interrupted, 200},
      {"big.zip", 299999, TDownloadOutcome::TooLarge, 200},
      {"endless.zip", 1000000, TDownloadOutcome::TooLarge, 200},
  };
  for (const auto& c : cases) {
    // What an earlier run left under the same name must not survive as if it were this download.
    test::WriteAll(dest / c.name, "older file");
    TDownloadResult r = Get(c.name, c.cap);
    EXPECT_EQ(r.Outcome, c.outcome) << c.name << ": " << DownloadOutcomeName(r.Outcome) << " " << r.Reason;
    EXPECT_EQ(r.HttpStatus, c.status) << c.name;
    EXPECT_FALSE(r.Reason.empty()) << c.name;
    ExpectNothingLeft(c.name);
  }
}

TEST_F(Download, NoServerOrAnUnusableRequestFetchesNothing) {
  // Taken before the stop, so that the address points to a port where the server no longer
  // listens.
  const unsigned port = server.Port();
  server.Stop();
  TDownloadCancel cancel;
  const std::string closedPort = "http://127.0.0.1:" + std::to_string(port) + "/";
  TDownloadResult r = DownloadFile({closedPort, "english_lng.zip", dest.Path(), DOWNLOAD_HARD_LIMIT}, cancel);
  EXPECT_EQ(r.Outcome, TDownloadOutcome::ConnectFailed) << r.Reason;
  ExpectNothingLeft("closed port");

  // Refused for their form: an empty address, schemes other than http and https, a name containing
  // a path, and an empty name. The outcome is BadRequest, not ConnectFailed, although nothing is
  // expected to answer at these addresses either.
  struct {
    const char* base;
    const char* name;
  } bad[] = {{"", "english_lng.zip"},
             {"ftp://127.0.0.1/", "english_lng.zip"},
             {"file:///C:/windows/", "win.ini"},
             {"http://127.0.0.1/", "..\\tarnix.exe"},
             {"http://127.0.0.1/", "sub/english_lng.zip"},
             {"http://127.0.0.1/", ""}};
  for (const auto& b : bad) {
    r = DownloadFile({b.base, b.name, dest.Path(), DOWNLOAD_HARD_LIMIT}, cancel);
    EXPECT_EQ(r.Outcome, TDownloadOutcome::BadRequest) << b.base << " " << b.name;
  }
  ExpectNothingLeft("bad requests");
}

TEST_F(Download, HttpsAgainstAPlainServerFails) {
  // The file is there under the same path over http, so a silent fallback from https would succeed
  // and be noticed.
  test::WriteAll(served / "english_lng.zip", "content");
  TDownloadCancel cancel;
  const std::string https = "https://127.0.0.1:" + std::to_string(server.Port()) + "/public/updates/v1_0/";
  TDownloadResult r = DownloadFile({https, "english_lng.zip", dest.Path(), DOWNLOAD_HARD_LIMIT}, cancel);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Outcome, TDownloadOutcome::ConnectFailed) << DownloadOutcomeName(r.Outcome) << " " << r.Reason;
  ExpectNothingLeft("https");
}

TEST_F(Download, CancelWakesAStalledDownloadAndRemovesThePartialFile) {
  // Sends 200000 of the 500000 bytes and then keeps the connection open, so the client waits for
  // data that does not come.
  server.Route("/public/updates/v1_0/stalled.zip", {200, Pattern(500000), THttpTestServer::TMode::HoldAfter, 200000});
  TDownloadCancel cancel;
  TDownloadResult r;
  // Atomic because this thread reads it while the download runs. r needs no such care, as it is
  // read after the join.
  std::atomic<uint64_t> seen{0};
  std::thread t([&] {
    r = DownloadFile({server.BaseUrl(), "stalled.zip", dest.Path(), DOWNLOAD_HARD_LIMIT}, cancel,
                     [&](uint64_t bytes, uint64_t) { seen = bytes; });
  });
  ASSERT_TRUE(server.WaitHolding(10000));
  // The part that came is on disk under the temporary name until the cancel.
  const ULONGLONG until = ::GetTickCount64() + 10000;
  while (seen < 200000 && ::GetTickCount64() < until) ::Sleep(10);
  EXPECT_TRUE(test::HasFile(dest / "stalled.zip.part"));
  // Has to end a read that is already blocked: the server sends nothing more, so a flag checked
  // between pieces would not be seen.
  cancel.Cancel();
  t.join();
  EXPECT_EQ(r.Outcome, TDownloadOutcome::Cancelled) << r.Reason;
  // The result still counts what had arrived, although the partial file is removed.
  EXPECT_EQ(r.Bytes, 200000u);
  ExpectNothingLeft("cancelled");
  // Released only after the client has ended, so it was the cancel and not the server that
  // finished the download.
  server.Release();
}

TEST(ProgressThrottle, FirstAtOnceThenOncePerInterval) {
  uint64_t now = 1000;
  // The clock is passed in, so the test moves time by hand: due at 1000, not at 1099, due again at
  // 1100.
  TProgressThrottle t(100, [&] { return now; });
  EXPECT_TRUE(t.Due());
  EXPECT_FALSE(t.Due());
  now += 99;
  EXPECT_FALSE(t.Due());
  now += 1;
  EXPECT_TRUE(t.Due());
  // At 1350 two intervals have passed, but just one call is due; missed intervals are not made up.
  now += 250;
  EXPECT_TRUE(t.Due());
  EXPECT_FALSE(t.Due());
}

// The download thread as the update dialog uses it: progress and then exactly one done message,
// whose record the receiver frees.
class DownloadThread : public Download {
 protected:
  void OnMessage(UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DOWNLOAD_PROGRESS) {
      ++progress;
      lastProgress = w;
      announced = static_cast<uint64_t>(l);
    } else if (m == WM_DOWNLOAD_DONE) {
      ++done;
      doneOk = w;
      result = TakeDownloadResult(l);
    }
  }
  std::unique_ptr<TDownloader> Make(const std::string& name) {
    auto d = std::make_unique<TDownloader>();
    d->RemoteName = name;
    d->BaseUrl = server.BaseUrl();
    d->DestFolder = dest.Path();
    d->Window = window.Handle();
    return d;
  }
  test::TMessageWindow window{[this](UINT m, WPARAM w, LPARAM l) { OnMessage(m, w, l); }};
  int progress = 0, done = 0;
  WPARAM lastProgress = 0, doneOk = 99;
  uint64_t announced = 0;
  std::unique_ptr<TDownloadResult> result;
};

TEST_F(DownloadThread, PostsRateLimitedProgressThenOneDoneAndEnds) {
  const std::string content = Pattern(4 * 1024 * 1024);
  test::WriteAll(served / "misc_dll.zip", content);
  const ULONGLONG start = ::GetTickCount64();
  std::unique_ptr<TDownloader> d = Make("misc_dll.zip");
  d->ProgressIntervalMs = 50;
  d->Resume();
  ASSERT_TRUE(window.PumpUntil([&] { return done > 0; }, 60000));
  const ULONGLONG elapsed = ::GetTickCount64() - start;
  EXPECT_TRUE(window.PumpUntil([] { return TDownloader::RunningCount() == 0; }, 10000));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(doneOk, 1u);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->Ok()) << result->Reason;
  EXPECT_EQ(result->Bytes, content.size());
  EXPECT_EQ(test::ReadAll(dest / "misc_dll.zip"), content);
  // Thousands of pieces, but no more messages than intervals passed (and the first at once).
  EXPECT_GE(progress, 1);
  EXPECT_LE(static_cast<ULONGLONG>(progress), elapsed / 50 + 2) << progress << " in " << elapsed << " ms";
  EXPECT_EQ(announced, content.size());
  std::printf("[ figures ] 4 MB over loopback in %llu ms, %d progress messages\n",
              static_cast<unsigned long long>(elapsed), progress);
}

TEST_F(DownloadThread, FailureIsPostedAsZeroWithItsReason) {
  std::unique_ptr<TDownloader> d = Make("missing.zip");
  d->Resume();
  ASSERT_TRUE(window.PumpUntil([&] { return done > 0; }, 30000));
  EXPECT_EQ(doneOk, 0u);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Outcome, TDownloadOutcome::NotFound);
  EXPECT_EQ(result->RemoteName, "missing.zip");
}

TEST_F(DownloadThread, StopAllCancelsEveryDownloadAndWaitsForItsEnd) {
  server.Route("/public/updates/v1_0/stalled.zip", {200, Pattern(500000), THttpTestServer::TMode::HoldAfter, 1000});
  std::unique_ptr<TDownloader> d = Make("stalled.zip");
  std::shared_ptr<TDownloadCancel> token = d->CancelToken();
  d->Resume();
  ASSERT_TRUE(server.WaitHolding(10000));
  EXPECT_EQ(TDownloader::RunningCount(), 1u);
  TDownloader::StopAll();
  EXPECT_EQ(TDownloader::RunningCount(), 0u);
  EXPECT_TRUE(token->Cancelled());
  ExpectNothingLeft("stopped");
  // Its end was posted before it stopped.
  ASSERT_TRUE(window.PumpUntil([&] { return done > 0; }, 1000));
  EXPECT_EQ(result->Outcome, TDownloadOutcome::Cancelled);
  server.Release();
}

// The owner lets go in the middle of a download that waits on the network: the download is
// cancelled and its thread joined before the object is gone, and it leaves no file.
TEST_F(DownloadThread, DestroyingTheDownloaderCancelsAndJoinsItsThread) {
  server.Route("/public/updates/v1_0/stalled.zip", {200, Pattern(500000), THttpTestServer::TMode::HoldAfter, 1000});
  std::unique_ptr<TDownloader> d = Make("stalled.zip");
  std::shared_ptr<TDownloadCancel> token = d->CancelToken();
  d->Resume();
  ASSERT_TRUE(server.WaitHolding(10000));
  d.reset();
  EXPECT_TRUE(token->Cancelled());
  EXPECT_EQ(TDownloader::RunningCount(), 0u) << "the thread ended before its object went";
  ExpectNothingLeft("destroyed");
  ASSERT_TRUE(window.PumpUntil([&] { return done > 0; }, 1000));
  EXPECT_EQ(result->Outcome, TDownloadOutcome::Cancelled);
  server.Release();
}

}  // namespace
