// The community file fetched from the suite's loopback server: a whole file replaces the old
// one and the old one is kept beside it; a truncated, an oversized, a missing, an empty or a
// cancelled download, and an unusable address, leave the old file as it was.
#include "uCommunityDownload.h"

#include <gtest/gtest.h>

#include <string>

#include "uHttpTestServer.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTestFiles.h"

namespace tnx {
namespace {

// Runs UpdateCommunityDefinitions against a server on this machine and looks at the files it
// leaves behind. Before each run the fixture installs an old file of 3 entries in the program
// folder and serves a fresh one of 40. The success test expects the fresh bytes installed and the
// old ones beside them. The failure table disturbs one thing at a time, the route, the served
// file, the options, the size limit or the cancel token, and expects the old file untouched.
const char* const PREFIX = "/defs/";

// The header states the number of entries, which gives a reader something to hold a shortened file
// against. Entries below number 10 take 83 bytes and the later ones 85, so the fresh file of 40
// entries has 3419 bytes.
std::string CommunityFile(int entries, const char* version) {
  std::string s = StrFormat("; Version: %s\r\n; # of entries: %d\r\n", version, entries);
  for (int i = 0; i < entries; ++i)
    s += StrFormat("[Program %d *]\r\nLangSecRef=3021\r\nFileKey1=%%LocalAppData%%\\Program %d\\Cache|*|RECURSE\r\n", i, i);
  return s;
}

class CommunityDownload : public ::testing::Test {
 protected:
  // The failure table also calls this between its cases, so it has to put back whatever a case may
  // change: the address, the installed file and the served file.
  void SetUp() override {
    ASSERT_TRUE(server.Started());
    test::MakeDirs(program.Path() + "defines");
    options.Main.ProgramFolder = program.Path();
    options.Core.Community.Url = server.BaseUrl() + "Winapp2.ini";
    test::WriteAll(Installed(), old);
    test::WriteAll(served.Path() + "Winapp2.ini", fresh);
  }
  std::string Installed() const { return program.Path() + "defines\\winapp2.ini"; }
  // The download folder beside the file is gone whatever the outcome.
  void ExpectNoLeftovers() const {
    // The whole folder listing is compared, so any further file or folder left in "defines" fails
    // the check, while the previous copy is accepted only under its own name.
    EXPECT_EQ(test::NamesIn(program.Path() + "defines"),
              (std::vector<std::string>(FileExists(Installed() + ".previous")
                                            ? std::vector<std::string>{"winapp2.ini", "winapp2.ini.previous"}
                                            : std::vector<std::string>{"winapp2.ini"})));
  }

  // Members are built in the order they are declared, and the server takes the path of the served
  // folder, so that folder must stay above it.
  test::TScratch served{"community_served"};
  test::TScratch program{"community_program"};
  test::THttpTestServer server{served.Path(), PREFIX};
  TOptions options;
  TDownloadCancel cancel;
  const std::string old = CommunityFile(3, "240101");
  const std::string fresh = CommunityFile(40, "270101");
};

TEST_F(CommunityDownload, AWholeFileReplacesTheOldOneWhichIsKept) {
  const TCommunityUpdate r = UpdateCommunityDefinitions(options, cancel, nullptr);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Version, "270101");
  EXPECT_EQ(r.Entries, 40u);
  EXPECT_EQ(test::ReadAll(Installed()), fresh);
  EXPECT_EQ(r.Previous, Installed() + ".previous");
  EXPECT_EQ(test::ReadAll(r.Previous), old);
  ExpectNoLeftovers();
  // Without a file before, there is no previous copy.
  ::DeleteFileW(WidePath(Installed()).c_str());
  ::DeleteFileW(WidePath(r.Previous).c_str());
  // With both files deleted this is a first installation, so Previous has to come back empty
  // rather than name a copy that was not made.
  const TCommunityUpdate first = UpdateCommunityDefinitions(options, cancel, nullptr);
  ASSERT_TRUE(first.Ok) << first.Error;
  EXPECT_TRUE(first.Previous.empty());
  EXPECT_EQ(test::ReadAll(Installed()), fresh);
}

TEST_F(CommunityDownload, AnythingButAWholeUsableFileLeavesTheOldOne) {
  using TMode = test::THttpTestServer::TMode;
  const std::string path = std::string(PREFIX) + "Winapp2.ini";
  // Half of the fresh file is 1709 bytes and reaches into the entry of Program 19, so 20 headings
  // remain, hence the reason starting with "holds 2". The limit case changes nothing, since 3419
  // bytes already exceed 1000.
  struct {
    const char* what;
    std::function<void()> arrange;
    uint64_t maxBytes;
    const char* error;  // the start of the reason
  } cases[] = {
      {"a connection closed halfway", [&] { server.Route(path, {200, fresh, TMode::DropAfter, fresh.size() / 2}); },
       COMMUNITY_DOWNLOAD_MAX_SIZE, "interrupted"},
      {"a file cut short without a length",
       [&] { test::WriteAll(served.Path() + "Winapp2.ini", fresh.substr(0, fresh.size() / 2)); },
       COMMUNITY_DOWNLOAD_MAX_SIZE, "the downloaded file holds 2"},
      {"a file larger than the limit", [] {}, 1000, "too large"},
      {"an endless body", [&] { server.Route(path, {200, "", TMode::Endless}); }, 64 * 1024, "too large"},
      {"no such file", [&] { ::DeleteFileW(WidePath(served.Path() + "Winapp2.ini").c_str()); }, COMMUNITY_DOWNLOAD_MAX_SIZE,
       "not found"},
      {"a page that is no definitions file", [&] { test::WriteAll(served.Path() + "Winapp2.ini", "<html>moved</html>"); },
       COMMUNITY_DOWNLOAD_MAX_SIZE, "the downloaded file holds no entries"},
      {"no address", [&] { options.Core.Community.Url.clear(); }, COMMUNITY_DOWNLOAD_MAX_SIZE,
       "no address for the community definitions"},
      {"an address that is no file", [&] { options.Core.Community.Url = server.BaseUrl(); }, COMMUNITY_DOWNLOAD_MAX_SIZE,
       "the address of the community definitions is not"},
      {"an ftp address", [&] { options.Core.Community.Url = "ftp://defs.example/winapp2.ini"; }, COMMUNITY_DOWNLOAD_MAX_SIZE,
       "the address of the community definitions is not"},
      {"a cancelled download", [&] { cancel.Cancel(); }, COMMUNITY_DOWNLOAD_MAX_SIZE, "cancelled"},
  };
  for (const auto& c : cases) {
    server.ClearRoutes();
    // Routes go first, then the files and the address are restored, so a case does not inherit the
    // disturbance of the one before. The cancel token is not reset here.
    SetUp();
    c.arrange();
    const TCommunityUpdate r = UpdateCommunityDefinitions(options, cancel, nullptr, c.maxBytes);
    EXPECT_FALSE(r.Ok) << c.what;
    // Only the start of the reason is compared, so the rest of the message may carry details such
    // as counts.
    EXPECT_EQ(r.Error.compare(0, std::string(c.error).size(), c.error), 0) << c.what << ": " << r.Error;
    EXPECT_EQ(test::ReadAll(Installed()), old) << c.what;
    EXPECT_FALSE(FileExists(Installed() + ".previous")) << c.what;
    ExpectNoLeftovers();
    if (cancel.Cancelled()) break;  // the token stays cancelled: the last case
  }
}

}  // namespace
}  // namespace tnx
