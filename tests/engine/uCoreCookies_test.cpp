// The cookie keep list through stage 1, the walk and the clean with the real misc.dll: Internet
// Explorer cookie files of a kept domain and of a host below it are never found and survive a
// clean, also with "erase all"; in "cookies.txt" the kept lines stay byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "uCleanTest.h"

namespace tnx {
namespace {

// Opened in binary mode so that CR LF pairs reach the comparison as written; text mode would turn
// them into LF and hide a changed line ending. A file that can't be opened reads as an empty
// string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The third line carries host and path, such as "bank.example/"; the file name also shows the
// host, but in the test below only this line varies in case.
std::string IERecord(const std::string& hostPath) { return "id\nabc\n" + hostPath + "\n1024\n1\n2\n3\n4\n*\n"; }

// The lines differ in form on purpose: CR LF here, a bare LF after kParent, nothing after kMail. A
// rewrite that normalised line ends would fail the byte comparison.
const char* const kHeader = "# Netscape HTTP Cookie File\r\n\r\n";
const char* const kTracker = ".ads.tracker.example\tTRUE\t/\tFALSE\t2000000000\tid\tabc\r\n";
// Starts with "#" like a header line and yet is a cookie; the quotes, "=" and ";" in its value
// have to survive too.
const char* const kBank = "#HttpOnly_.www.bank.example\tTRUE\t/\tTRUE\t2000000000\tsession\t\"q=1;x\"\r\n";
const char* const kParent = "example.com\tFALSE\t/\tFALSE\t2000000000\tk\tv\n";
const char* const kMail = "mail.example.com\tFALSE\t/\tFALSE\t0\tsid\t42";  // the last line, no line break

class KeepCookiesTest : public test::CleanTest {
 protected:
  void SetUp() override {
    CleanTest::SetUp();
    TOptions& o = core_.Init.Options;
    o.Main.ProgramFolder = dir_.Path();
    o.MoveRemInRB = false;
    o.SelFoundObjs = true;
    o.Core.Cookies.UseDefault = true;
    // A scheme, a port, a path, a leading dot and capitals are what users paste.
    o.Core.Cookies.KeepDomains = ".Bank.example, https://Mail.Example.com:443/inbox";
    // bank.example stands both here and in the keep list, so the tests show that keeping wins over
    // a listed definition.
    test::WriteFile(dir_ / "defines\\cookies.def", "[1.0.0]\r\ntracker.example\r\nbank.example\r\n");
  }
  test::TScratch dir_{"keepcookies", test::TScratch::DRIVE_C};
};

TEST_F(KeepCookiesTest, KeepListBecomesKeepMasksAfterTheDefinitions) {
  core_.Init.Options.Core.Cookies.Enabled = true;
  ASSERT_TRUE(core_.LoadCookieDefs());
  EXPECT_EQ(core_.CookieDefs, (TStringList{"tracker.example", "bank.example", "!bank.example", "!mail.example.com"}));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Cookies kept: bank.example,mail.example.com"));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Count: 2")) << "the keep list is no definition";
  // The repeated name appears once and the empty pieces vanish. "[" becomes "[[]", a mask set
  // holding just the bracket, so it matches literally instead of opening a set.
  EXPECT_EQ(CookieKeepDomains("a.example a.example,[x].example,,  "), (TStringList{"a.example", "[[]x].example"}));
}

struct TIECase {
  const char* name;
  bool eraseAll;
  std::vector<std::string> found;  // the files that go; every other one stays
};

class KeepIECookiesTest : public KeepCookiesTest, public ::testing::WithParamInterface<TIECase> {};

TEST_P(KeepIECookiesTest, KeptDomainsAreNeverFoundAndSurviveTheClean) {
  const std::string folder = dir_ / "cookies\\";
  const std::pair<const char*, const char*> files[] = {
      {"me@bank.example[1].txt", "bank.example/"},
      {"me@www.bank.example[1].txt", "www.Bank.Example/app/"},
      {"me@mail.example.com[1].txt", "mail.example.com/"},
      {"me@example.com[1].txt", "example.com/"},
      {"me@tracker.example[1].txt", "tracker.example/"},
      {"me@notbank.example[1].txt", "notbank.example/"},
  };
  for (const auto& f : files) test::WriteFile(folder + f.first, IERecord(f.second));
  TCoreOptions& o = core_.Init.Options.Core;
  o.Cookies.Enabled = true;
  o.Cookies.EraseAll = GetParam().eraseAll;
  ASSERT_TRUE(core_.LoadCookieDefs());
  AddItem(folder, CAT_COOKIES, "*@*.txt");
  Walk();
  ExpectFoundSumsMatch();
  std::vector<std::string> found = Names(FoundBelow(folder));
  // The expected lists are written in sorted order, so the result must be sorted before comparing.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, GetParam().found);
  EXPECT_TRUE(RunClean());
  for (const auto& f : files) {
    const bool goes = std::find(found.begin(), found.end(), f.first) != found.end();
    EXPECT_EQ(test::Exists(folder + f.first), !goes) << f.first;
  }
  // Checked by name because the loop above takes its expectation from what the scan found, not
  // from the keep list.
  EXPECT_TRUE(test::Exists(folder + "me@www.bank.example[1].txt"));
}

// "Listed" finds the tracker alone, as bank.example is listed but kept. "EraseAll" finds all six
// files less the three kept ones.
INSTANTIATE_TEST_SUITE_P(
    Modes, KeepIECookiesTest,
    ::testing::Values(TIECase{"Listed", false, {"me@tracker.example[1].txt"}},
                      TIECase{"EraseAll",
                              true,
                              {"me@example.com[1].txt", "me@notbank.example[1].txt", "me@tracker.example[1].txt"}}),
    [](const ::testing::TestParamInfo<TIECase>& i) { return std::string(i.param.name); });

TEST_F(KeepCookiesTest, KeptLinesOfCookiesTxtSurviveTheRewriteByteForByte) {
  const std::string text = std::string(kHeader) + kTracker + kBank + kParent + kMail;
  for (bool eraseAll : {false, true}) {
    SCOPED_TRACE(eraseAll ? "erase all" : "listed only");
    // Both passes share one fixture, so the first pass's records, items and roots must go before
    // the second walk.
    FoundObjects.Clear();
    core_.Items.clear();
    core_.Roots.clear();
    const std::string folder = dir_ / (eraseAll ? "all\\" : "listed\\");
    test::WriteFile(folder + "cookies.txt", text);
    TCoreOptions& o = core_.Init.Options.Core;
    o.FirefoxCookies = true;
    o.Cookies.EraseAll = eraseAll;
    ASSERT_TRUE(core_.LoadCookieDefs());
    AddItem(folder, CAT_FFCOOKIES, "cookies.txt");
    Walk();
    ExpectFoundSumsMatch();
    const TFileRec* r = FoundPath(folder + "cookies.txt");
    ASSERT_NE(r, nullptr);
    // One in both passes, although erase all also drops kParent during the clean.
    EXPECT_EQ(r->Count, 1) << "the tracker's cookie; the bank's is listed but kept";
    // The size is that of the tracker's line with its CR LF, not of the whole file.
    EXPECT_EQ(r->Size, static_cast<int64_t>(std::string(kTracker).size()));
    EXPECT_TRUE(RunClean());
    EXPECT_EQ(Removed(), 1u);
    // example.com isn't in the definitions, so its line goes only with erase all; kMail still ends
    // without a line break.
    EXPECT_EQ(ReadAll(folder + "cookies.txt"),
              std::string(kHeader) + kBank + (eraseAll ? "" : kParent) + kMail);
  }
}

}  // namespace
}  // namespace tnx
