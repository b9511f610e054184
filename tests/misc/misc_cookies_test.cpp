// misc.dll through its table: Internet Explorer cookie files and Netscape "cookies.txt" against
// cookie definitions, on real files.
#include <gtest/gtest.h>

#include "MiscTestSupport.h"
#include "uSysUtils.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Mixes usable definitions (a plain domain, one with a leading dot, a padded mask) with comments,
// a blank line and an unclosed bracket, so the tests also show that such lines do not disturb the
// matching. Being static, the object keeps its strings alive for the pointers that Data() hands
// out.
const TDefs& Defs() {
  static const TDefs d({"; tracking domains", "doubleclick.net", ".2o7.net", "  ads.*  ", "", "#comment", "[broken"});
  return d;
}

// Only the third line, host and path, varies. The record closes with "*" and a line break, so two
// results can simply be joined into a file of two records.
std::string IERecord(const std::string& hostPath) {
  return "id\nABC123\n" + hostPath + "\n1536\n2431365120\n30665589\n3384365120\n30565589\n*\n";
}

struct TIECase {
  const char* name;
  std::string text;
  bool listed;
};

class IECookieFiles : public ::testing::TestWithParam<TIECase> {};

TEST_P(IECookieFiles, MatchTheHostOfAnyRecord) {
  TScratch t("iecookies", TScratch::USER_TEMP);
  std::string file = t.Path() + "user@site[1].txt";
  WriteAll(file, GetParam().text);
  // Comparing with FALSE turns the BOOL into a bool, so any nonzero result counts as listed.
  EXPECT_EQ(Misc().CookieFileMatches(file.c_str(), Defs().Data(), Defs().Count()) != FALSE, GetParam().listed);
}

// A definition covers its own host and hosts below it, but only at a dot: "ad.doubleclick.net"
// matches, "notdoubleclick.net" does not. In "valueonly" the listed domain stands on the value
// line, where it must not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, IECookieFiles,
    ::testing::Values(TIECase{"exact", IERecord("doubleclick.net/"), true},
                      TIECase{"subdomain", IERecord("ad.doubleclick.net/path/"), true},
                      TIECase{"leadingdot", IERecord("stats.2o7.net/"), true},
                      TIECase{"mask", IERecord("ads.example.com/"), true},
                      TIECase{"case", IERecord("AD.DoubleClick.NET/"), true},
                      TIECase{"secondrecord", IERecord("example.com/") + IERecord("x.doubleclick.net/"), true},
                      TIECase{"unlisted", IERecord("example.com/"), false},
                      TIECase{"lookalike", IERecord("notdoubleclick.net/"), false},
                      TIECase{"valueonly", "id\ndoubleclick.net\nexample.com/\n0\n0\n0\n0\n0\n*\n", false},
                      TIECase{"empty", "", false}),
    [](const ::testing::TestParamInfo<TIECase>& i) { return std::string(i.param.name); });

TEST(IECookieFiles, FailWithoutDefinitionsOrFile) {
  TScratch t("iecookies2", TScratch::USER_TEMP);
  // The file name mentions a listed site too, yet without definitions the result must still be
  // false.
  std::string file = t.Path() + "user@doubleclick[1].txt";
  WriteAll(file, IERecord("doubleclick.net/"));
  EXPECT_FALSE(Misc().CookieFileMatches(file.c_str(), nullptr, 0));
  EXPECT_FALSE(Misc().CookieFileMatches((t.Path() + "missing.txt").c_str(), Defs().Data(), Defs().Count()));
}

// Keep masks ("!" + domain) win over the definitions: a file of one site holding a kept cookie
// is not listed, whatever else it holds.
TEST(IECookieFiles, KeptDomainsAreNeverListed) {
  const TDefs defs({"doubleclick.net", "example.com", "! keep.doubleclick.net", "!.bank.example", "![broken"});
  const struct {
    const char* name;
    std::string text;
    bool listed;
  } cases[] = {
      {"listed", IERecord("ad.doubleclick.net/"), true},
      {"kept", IERecord("keep.doubleclick.net/"), false},
      {"keptsubhost", IERecord("a.Keep.DoubleClick.net/x/"), false},
      {"keptlookalike", IERecord("notkeep.doubleclick.net/"), true},
      {"keptunlisted", IERecord("www.bank.example/"), false},
      {"mixed", IERecord("ad.doubleclick.net/") + IERecord("keep.doubleclick.net/"), false},
      {"brokenkeepkeepsnothing", IERecord("www.example.com/"), true},
  };
  TScratch t("iecookieskeep", TScratch::USER_TEMP);
  for (const auto& c : cases) {
    // Each case gets a file of its own, so no case reads what another one wrote.
    const std::string file = t.Path() + "user@" + c.name + "[1].txt";
    WriteAll(file, c.text);
    EXPECT_EQ(Misc().CookieFileMatches(file.c_str(), defs.Data(), defs.Count()) != FALSE, c.listed) << c.name;
  }
}

// Seven tab-separated fields, the domain first and the value last. The line break belongs to the
// constant, so size() gives the full number of bytes the cookie takes in the file.
const std::string kListed1 = ".doubleclick.net\tTRUE\t/\tFALSE\t1893456000\tid\tabc\r\n";
const std::string kKept1 = "example.com\tFALSE\t/\tFALSE\t1893456000\tsession\txyz\r\n";
// Begins with "#" like a comment but is a cookie: the domain follows the "#HttpOnly_" prefix.
// Taking it for a comment would lower the count from 3 to 2.
const std::string kListed2 = "#HttpOnly_.ad.doubleclick.net\tTRUE\t/\tTRUE\t1893456000\tsid\t1\r\n";  // HTTP-only
const std::string kListed3 = "ads.example.org\tFALSE\t/\tFALSE\t0\tk\t\n";  // by "ads.*", LF only, empty value
const std::string kKept2 = "www.tarnix.test\tFALSE\t/\tFALSE\t0\tlast\tv";  // no line break at the end
// Two comments and a blank line, which every clean below must leave in place.
const std::string kHeader =
    "# Netscape HTTP Cookie File\r\n"
    "# http://www.netscape.com/newsref/std/cookie_spec.html\r\n"
    "\r\n";
// Must stay below its parts: constants of one source file are initialized in the order of their
// definition.
const std::string kCookiesTxt = kHeader + kListed1 + kKept1 + kListed2 + kListed3 + kKept2;

TEST(MozCookies, CountsTheListedCookiesAndTheirBytes) {
  TScratch t("moz", TScratch::USER_TEMP);
  std::string file = t.Path() + "cookies.txt";
  WriteAll(file, kCookiesTxt);
  // Starting at -1 shows that the call really writes both results, as neither expected value is
  // negative.
  int64_t count = -1, size = -1;
  ASSERT_TRUE(Misc().MozCookiesCount(file.c_str(), Defs().Data(), Defs().Count(), &count, &size));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(size, static_cast<int64_t>(kListed1.size() + kListed2.size() + kListed3.size()));
  EXPECT_TRUE(Misc().MozCookiesMatch(file.c_str(), Defs().Data(), Defs().Count()));
  TDefs none({"unrelated.example"});
  EXPECT_FALSE(Misc().MozCookiesMatch(file.c_str(), none.Data(), none.Count()));
  EXPECT_FALSE(Misc().MozCookiesCount((t.Path() + "missing.txt").c_str(), Defs().Data(), Defs().Count(), &count, &size));
}

TEST(MozCookies, CleanRemovesOnlyTheListedCookiesAndKeepsComments) {
  TScratch t("mozclean", TScratch::USER_TEMP);
  std::string file = t.Path() + "cookies.txt";
  WriteAll(file, kCookiesTxt);
  ASSERT_TRUE(Misc().MozCookiesClean(file.c_str(), Defs().Data(), Defs().Count(), FALSE));
  // The kept lines close up without a gap, and the last one must not gain a line break.
  EXPECT_EQ(ReadAll(file), kHeader + kKept1 + kKept2);
  EXPECT_FALSE(Misc().MozCookiesMatch(file.c_str(), Defs().Data(), Defs().Count()));
  // No side file of this name may remain beside the cookies after a clean.
  EXPECT_FALSE(Exists(file + ".tnx-new"));
}

TEST(MozCookies, EraseAllKeepsOnlyTheComments) {
  TScratch t("mozall", TScratch::USER_TEMP);
  std::string file = t.Path() + "cookies.txt";
  WriteAll(file, kCookiesTxt);
  // Erase all needs no definitions, so a null list with a count of 0 is valid here. The HTTP-only
  // cookie has to go as well.
  ASSERT_TRUE(Misc().MozCookiesClean(file.c_str(), nullptr, 0, TRUE));
  EXPECT_EQ(ReadAll(file), kHeader);
}

// Kept cookies are neither counted nor removed, with or without erase all; every other line
// stays byte for byte.
TEST(MozCookies, KeptCookiesSurviveEveryClean) {
  const TDefs defs({"doubleclick.net", "ads.*", "!ad.doubleclick.net", "!www.tarnix.test"});
  TScratch t("mozkeep", TScratch::USER_TEMP);
  const std::string file = t.Path() + "cookies.txt";
  WriteAll(file, kCookiesTxt);
  int64_t count = -1, size = -1;
  ASSERT_TRUE(Misc().MozCookiesCount(file.c_str(), defs.Data(), defs.Count(), &count, &size));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(size, static_cast<int64_t>(kListed1.size() + kListed3.size()));
  ASSERT_TRUE(Misc().MozCookiesClean(file.c_str(), defs.Data(), defs.Count(), FALSE));
  EXPECT_EQ(ReadAll(file), kHeader + kKept1 + kListed2 + kKept2);
  // Works on the result of the first clean. The "example.com" cookie, spared before as unlisted,
  // now goes because no keep mask covers it.
  ASSERT_TRUE(Misc().MozCookiesClean(file.c_str(), defs.Data(), defs.Count(), TRUE));
  EXPECT_EQ(ReadAll(file), kHeader + kListed2 + kKept2);
}

TEST(MozCookies, AFailedRewriteLeavesTheOldFileWhole) {
  TScratch t("mozfail", TScratch::USER_TEMP);
  std::string file = t.Path() + "cookies.txt";
  WriteAll(file, kCookiesTxt);
  // The browser holds the file open without delete sharing: it cannot be replaced.
  HANDLE held = ::CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  // Without the open handle the clean could succeed, and the test would prove nothing.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Misc().MozCookiesClean(file.c_str(), Defs().Data(), Defs().Count(), FALSE));
  ::CloseHandle(held);
  // Compared only after the handle is closed; the whole text must match, so a partly written file
  // would show up.
  EXPECT_EQ(ReadAll(file), kCookiesTxt);
  EXPECT_FALSE(Exists(file + ".tnx-new"));
}

TEST(MozCookies, NothingListedLeavesTheFileUntouched) {
  TScratch t("moznone", TScratch::USER_TEMP);
  std::string file = t.Path() + "cookies.txt";
  WriteAll(file, kCookiesTxt);
  ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  TDefs none({"unrelated.example"});
  // Having nothing to remove counts as success, even on a read-only file. A missing file, checked
  // last, is a failure even with erase all.
  EXPECT_TRUE(Misc().MozCookiesClean(file.c_str(), none.Data(), none.Count(), FALSE));
  EXPECT_EQ(ReadAll(file), kCookiesTxt);
  ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(Misc().MozCookiesClean((t.Path() + "missing.txt").c_str(), none.Data(), none.Count(), TRUE));
}

// The shipped definitions are read by the library as the engine hands them over.
TEST(ShippedCookieDefs, ListWellKnownTrackers) {
  // Climbs two levels from the program folder, so the test depends on where the build puts its
  // programs.
  std::string text = ReadAll(tnx::ProgramFolder() + "..\\..\\defines\\cookies.def");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(0, 1), "[");
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find_first_of("\r\n", i);
    if (e == std::string::npos) e = text.size();
    lines.push_back(text.substr(i, e - i));
    // Skips CR LF as one break and a lone CR or LF as one character. In "a\r\n\r\nb" the position
    // goes 0, 3, 5, 7, giving "a", an empty line and "b".
    i = e + ((e + 1 < text.size() && text[e] == '\r' && text[e + 1] == '\n') ? 2 : 1);
  }
  // Drops the section line checked above. The text is not empty, so there is at least one line to
  // erase.
  lines.erase(lines.begin());
  TDefs defs(lines);
  TScratch t("shipped", TScratch::USER_TEMP);
  struct {
    const char* host;
    bool listed;
  } cases[] = {{"ad.doubleclick.net/", true}, {"www.google-analytics.com/", true}, {"stats.2o7.net/", true},
               {"www.example.com/", false}, {"en.wikipedia.org/", false}};
  for (const auto& c : cases) {
    // The same file is overwritten for each host, so a failure is told apart by the host in its
    // message.
    std::string file = t.Path() + "c.txt";
    WriteAll(file, IERecord(c.host));
    EXPECT_EQ(Misc().CookieFileMatches(file.c_str(), defs.Data(), defs.Count()) != FALSE, c.listed) << c.host;
  }
}

}  // namespace
