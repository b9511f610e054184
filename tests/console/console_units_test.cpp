// The console program's units in this process: the command line, the JSON writer and its
// escaping, the ANSI to UTF-8 conversion and the application list.
#include <windows.h>

#include <gtest/gtest.h>

#include "uAppScripts.h"
#include "uConsoleArgs.h"
#include "uConsoleText.h"
#include "uJsonRead.h"
#include "uJsonWriter.h"
#include "uTestFiles.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// One command line and what parsing it should give. In a row with an error the fields from command
// to json are never compared, because the test returns before it reads them.
struct TArgsCase {
  const char* name;
  std::vector<std::string> args;
  TConsoleCommand command;
  TConsolePreset preset;
  bool list;
  bool yes;
  const char* json;
  const char* error;  // the start of the error, empty when accepted
};

class ConsoleArgsTest : public ::testing::TestWithParam<TArgsCase> {};

TEST_P(ConsoleArgsTest, Parses) {
  const TArgsCase& c = GetParam();
  const TConsoleArgs a = ParseConsoleArgs(c.args);
  // Only the start is compared, so a row can leave out the rest of the message. An expected error
  // of "" makes this comparison pass whatever the parser said, so the next check is what catches
  // an unexpected error.
  EXPECT_EQ(a.Error.substr(0, std::string(c.error).size()), c.error) << a.Error;
  EXPECT_EQ(a.Error.empty(), std::string(c.error).empty()) << a.Error;
  if (!a.Error.empty()) return;
  EXPECT_EQ(a.Command, c.command);
  EXPECT_EQ(a.Preset, c.preset);
  EXPECT_EQ(a.List, c.list);
  EXPECT_EQ(a.Yes, c.yes);
  EXPECT_EQ(a.JsonFile, c.json);
}

using C = TConsoleCommand;
using P = TConsolePreset;
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleArgsTest,
    ::testing::Values(
        TArgsCase{"Scan", {"scan"}, C::Scan, P::None, false, false, "", ""},
        TArgsCase{"CleanEverything", {"--yes", "clean", "--list", "--preset", "full", "--json", "out.json"}, C::Clean,
                  P::Full, true, true, "out.json", ""},
        TArgsCase{"EqualsForms", {"scan", "--preset=internet", "--json=-"}, C::Scan, P::Internet, false, false, "-",
                  ""},
        TArgsCase{"Presets", {"scan", "--preset", "fast"}, C::Scan, P::Fast, false, false, "", ""},
        TArgsCase{"DefaultPreset", {"scan", "--preset", "default"}, C::Scan, P::Default, false, false, "", ""},
        TArgsCase{"Help", {"--help"}, C::Help, P::None, false, false, "", ""},
        TArgsCase{"Nothing", {}, C::None, P::None, false, false, "", "no command given"},
        TArgsCase{"Unknown", {"scan", "-x"}, C::None, P::None, false, false, "", "unknown argument: -x"},
        TArgsCase{"PresetCase", {"scan", "--preset", "Full"}, C::None, P::None, false, false, "",
                  "unknown preset: Full"},
        TArgsCase{"PresetTwice", {"scan", "--preset", "full", "--preset", "fast"}, C::None, P::None, false, false, "",
                  "--preset given twice"},
        TArgsCase{"JsonWithoutFile", {"scan", "--json"}, C::None, P::None, false, false, "", "--json needs"},
        TArgsCase{"JsonEmpty", {"scan", "--json="}, C::None, P::None, false, false, "", "--json needs"},
        TArgsCase{"ListWithValue", {"scan", "--list=1"}, C::None, P::None, false, false, "",
                  "unknown argument: --list=1"},
        TArgsCase{"TwoCommands", {"clean", "scan"}, C::None, P::None, false, false, "", "more than one command"},
        TArgsCase{"UpdateCommunity", {"--update-community"}, C::UpdateCommunity, P::None, false, false, "", ""},
        TArgsCase{"UpdateCommunityAndScan", {"scan", "--update-community"}, C::None, P::None, false, false, "",
                  "more than one command"},
        TArgsCase{"UpdateCommunityWithOptions", {"--update-community", "--list"}, C::None, P::None, false, false, "",
                  "--update-community takes no other argument"}),
    [](const ::testing::TestParamInfo<TArgsCase>& i) { return std::string(i.param.name); });

// The community entries and the keep list of one run.
TEST(ConsoleArgsTest, EntriesAndKeepCookies) {
  // The first row's list yields four names: spaces around a name and a trailing " *" are dropped,
  // the empty item between two commas is skipped, quotes protect the comma in "Vendor, Inc.", and
  // a doubled quote inside quotes becomes one.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> entries;
    // Tells "--entries=" from no option at all, since both leave the list of entries empty.
    bool entriesGiven;
    // The keep list is expected as typed, neither split nor trimmed.
    const char* keep;
  } cases[] = {
      {{"scan", "--entries", "Chrome Cache, Opera *,,\"Vendor, Inc. *\",\"Say \"\"hi\"\"\""},
       {"Chrome Cache", "Opera", "Vendor, Inc.", "Say \"hi\""},
       true,
       ""},
      {{"scan", "--entries="}, {}, true, ""},
      {{"scan"}, {}, false, ""},
      {{"clean", "--keep-cookies", "bank.example, mail.example.com", "--yes"}, {}, false, "bank.example, mail.example.com"},
      {{"scan", "--keep-cookies="}, {}, false, ""},
  };
  for (const auto& c : cases) {
    const TConsoleArgs a = ParseConsoleArgs(c.args);
    ASSERT_EQ(a.Error, "");
    EXPECT_EQ(a.EntriesGiven, c.entriesGiven);
    EXPECT_EQ(a.Entries, c.entries);
    EXPECT_EQ(a.KeepCookies, c.keep);
  }
  // KeepCookies is empty here just as without the option, so only this flag carries the
  // difference.
  EXPECT_TRUE(ParseConsoleArgs({"scan", "--keep-cookies="}).KeepCookiesGiven) << "an empty keep list for this run";
  EXPECT_EQ(ParseConsoleArgs({"scan", "--entries", "a", "--entries", "b"}).Error, "--entries given twice");
}

struct TQuoteCase {
  const char* name;
  std::string in;
  std::string out;
};

class JsonQuoteTest : public ::testing::TestWithParam<TQuoteCase> {};

TEST_P(JsonQuoteTest, Escapes) {
  const TQuoteCase& c = GetParam();
  const std::string q = JsonQuote(c.in);
  EXPECT_EQ(q, c.out);
  // Reading the result back checks that it is valid JSON, whatever the expected text in the row
  // says.
  EXPECT_NO_THROW(TJsonReader::Parse(q)) << q;
}

// Each invalid byte becomes its own U+FFFD: the overlong C0 AF gives two, the surrogate ED A0 80
// three, and the cut-off E2 82 two. The NUL is appended by count because a string built from a
// plain literal would end at it.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonQuoteTest,
    ::testing::Values(TQuoteCase{"Plain", "abc", "\"abc\""}, TQuoteCase{"Empty", "", "\"\""},
                      TQuoteCase{"Path", "C:\\a \"b\"", "\"C:\\\\a \\\"b\\\"\""},
                      TQuoteCase{"ShortEscapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
                      TQuoteCase{"OtherControls", std::string("\x01\x1F\x7F", 3) + std::string(1, '\0'),
                                 "\"\\u0001\\u001f\\u007f\\u0000\""},
                      TQuoteCase{"Utf8Kept", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                                 "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
                      TQuoteCase{"InvalidBytes", "a\xE9z\xC0\xAF\xED\xA0\x80",
                                 "\"a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
                      TQuoteCase{"TruncatedSequence", "x\xE2\x82", "\"x\xEF\xBF\xBD\xEF\xBF\xBD\""}),
    [](const ::testing::TestParamInfo<TQuoteCase>& i) { return std::string(i.param.name); });

TEST(JsonWriter, NestsWithCommasInTheRightPlaces) {
  TJsonWriter w;
  w.BeginObject().Key("a").Int(-5).Key("b").BeginArray().Bool(true).Bool(false).BeginObject().EndObject().EndArray();
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a writer that
  // went through a double would print a different last digit.
  w.Key("c").BeginArray().EndArray().Key("d").String("x").Key("e").Int(9007199254740993LL).EndObject();
  EXPECT_EQ(w.Text(), "{\"a\":-5,\"b\":[true,false,{}],\"c\":[],\"d\":\"x\",\"e\":9007199254740993}");
  const TJson j = TJsonReader::Parse(w.Text());
  EXPECT_EQ(j["e"].Number, 9007199254740993LL);
}

// Handed on in pieces, the text is the same as kept whole, every piece ends between two values
// (never inside a string or a UTF-8 sequence), and a sink that fails is told nothing more.
TEST(JsonWriter, PiecesMakeTheWholeTextAndEndBetweenValues) {
  // Every writer below gets exactly these calls, which makes their texts comparable. The paths
  // hold backslashes, quotes and a two-byte character, so a cut in the wrong place has something
  // to break.
  auto write = [](TJsonWriter& w) {
    w.BeginObject().Key("objects").BeginArray();
    for (int i = 0; i < 40; ++i)
      w.BeginObject().Key("path").String("c:\\t\\caf\xC3\xA9 \"" + std::to_string(i) + "\".tmp").Key("size").Int(i).EndObject();
    w.EndArray().Key("done").Bool(true).EndObject();
  };
  TJsonWriter whole;
  write(whole);
  // The sizes run from 1, which hands text on as often as possible, to 1 MiB, which is more than
  // the whole text and so must give a single piece.
  for (size_t piece : {size_t(1), size_t(7), size_t(100), size_t(1) << 20}) {
    std::vector<std::string> pieces;
    TJsonWriter w([&](const std::string& p) {
      pieces.push_back(p);
      return true;
    }, piece);
    write(w);
    // Finish has to come before the joining, so that text still below the piece size reaches the
    // sink too.
    ASSERT_TRUE(w.Finish());
    std::string joined;
    for (const std::string& p : pieces) joined += p;
    EXPECT_EQ(joined, whole.Text()) << piece;
    EXPECT_TRUE(w.Text().empty()) << "nothing is kept once handed on";
    if (piece == 1) {
      EXPECT_GT(pieces.size(), 40u);
    }
    if (piece == (size_t(1) << 20)) {
      EXPECT_EQ(pieces.size(), 1u);
    }
    for (const std::string& p : pieces) {
      // Outside strings only: an even count of unescaped quotes, and the last byte plain ASCII.
      size_t quotes = 0;
      // A quote after a backslash counts as escaped. That is enough here because no string ends in
      // a backslash: in a path with \"0\" only the two outer quotes count, giving an even number.
      for (size_t i = 0; i < p.size(); ++i)
        if (p[i] == '"' && (i == 0 || p[i - 1] != '\\')) ++quotes;
      EXPECT_EQ(quotes % 2, 0u) << p;
      // Both bytes of the accented letter, C3 and A9, are 0x80 or above, so a piece ending inside
      // or right after it fails.
      EXPECT_LT(static_cast<unsigned char>(p.back()), 0x80u) << p;
    }
  }
  int calls = 0;
  // The text passes 16 bytes within the first object, so the sink fails early and the remaining
  // calls must not reach it. Finish still has to report that earlier failure, without trying the
  // sink again.
  TJsonWriter failing([&](const std::string&) {
    ++calls;
    return false;
  }, 16);
  write(failing);
  EXPECT_FALSE(failing.Finish());
  EXPECT_EQ(calls, 1) << "a failed write ends the output";
}

TEST(AnsiToUtf8, ConvertsFromTheAnsiCodePage) {
  // The expected bytes hold for code page 1252 only, where E9 is an accented e and 80 the euro
  // sign, so the test stops under another one.
  ASSERT_EQ(::GetACP(), 1252u) << "the prefix's code page";
  EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(AnsiToUtf8("plain"), "plain");
  EXPECT_EQ(AnsiToUtf8(""), "");
}

TEST(ApplicationList, RegistersEveryApplicationWithItsPosition) {
  TScratch dir("apps");
  ::CreateDirectoryA((dir / "defines").c_str(), nullptr);
  // The first bracketed line is the version and not an application. The section Three has no keys
  // at all, to show the defaults.
  WriteAll(dir / "defines\\applications.script",
           "[2.1.0]\r\n[One]\r\ndisplay=First\r\nitems=0\r\n[Two]\r\ndisplay=Second\r\nselected=0\r\n[Three]\r\n");
  TApplicationList apps;
  std::string error;
  ASSERT_TRUE(apps.Load(dir.Path(), nullptr, error)) << error;
  EXPECT_EQ(apps.Version(), "2.1.0");
  ASSERT_EQ(apps.List().size(), 3u);
  const char* sections[] = {"One", "Two", "Three"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(apps.List()[i]->Section, sections[i]);
    // The type numbers follow the order in the script from 256 up: 256, 257 and 258.
    EXPECT_EQ(apps.List()[i]->TypeId, 256 + static_cast<int>(i));
  }
  EXPECT_EQ(apps.List()[0]->Display, "First");
  EXPECT_FALSE(apps.List()[1]->Selected);
  // Without a "selected" line an application is selected; only the 0 in Two turns it off.
  EXPECT_TRUE(apps.List()[2]->Selected);
}

// The scratch folder exists but has no "defines" folder in it, so the load must fail with a
// message and leave no entries behind.
TEST(ApplicationList, MissingScriptGivesAnEmptyListAndTheReason) {
  TScratch dir("noapps");
  TApplicationList apps;
  std::string error;
  EXPECT_FALSE(apps.Load(dir.Path(), nullptr, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(apps.List().empty());
}

}  // namespace
