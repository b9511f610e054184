// The command line from the cleaner to the updater: every language's captions, and texts that
// hold double quotes and backslashes, come back whole through CommandLineToArgvW and through a
// real process started as the cleaner starts update.bin; the handle and its decimal reading.
#include "uUpdaterCommand.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include "update_test_util.h"

using namespace tnx;
using tnx::test::TScratch;

namespace {

// The four texts the cleaner hands over, as a language file gives them (its code page is 1252).
struct TCaptions {
  std::string language, title, closing, copying, restarting;
};

// Reads the language files two folders above the test program. A key that a file lacks leaves its
// text empty, so callers check for that before they rely on the texts.
std::vector<TCaptions> LanguageCaptions() {
  std::vector<TCaptions> all;
  const std::string folder = ProgramFolder() + "..\\..\\languages\\";
  for (const char* name : {"dutch", "english", "italian", "portbr", "spanish"}) {
    TCaptions c{name, "", "", "", ""};
    const std::string text = CodePageToUtf8(test::ReadAll(folder + name + ".lng"), 1252);
    size_t start = 0;
    while (start < text.size()) {
      // Either character ends a line, so a CRLF pair gives one extra empty line, which matches no
      // key.
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      auto take = [&](const char* key, std::string& into) {
        // The "=" is part of the match, so a longer key that begins with the same words is not
        // taken. A key that comes twice keeps its last text.
        if (StartsWith(line, std::string(key) + "=")) into = line.substr(std::strlen(key) + 1);
      };
      take("FormUpdater.Caption", c.title);
      take("Update.Close", c.closing);
      take("Update.Update", c.copying);
      take("Update.Restart", c.restarting);
      start = end + 1;
    }
    all.push_back(c);
  }
  return all;
}

std::vector<std::string> Split(const std::wstring& cmd) {
  int argc = 0;
  // The array and its strings are one block from the system, which is why a single LocalFree
  // releases them.
  LPWSTR* argv = ::CommandLineToArgvW(cmd.c_str(), &argc);
  std::vector<std::string> out;
  for (int i = 0; i < argc; ++i) out.push_back(Narrow(argv[i]));
  ::LocalFree(argv);
  return out;
}

// Every language's captions as they are, and with quotes and backslashes put into them.
std::vector<TCaptions> Cases() {
  std::vector<TCaptions> cases;
  // Each language adds two entries, the plain one and then the altered one: dutch takes 0 and 1,
  // english 2 and 3. A test below picks an entry by this index.
  for (const TCaptions& c : LanguageCaptions()) {
    cases.push_back(c);
    TCaptions t = c;
    t.language += " with quotes and backslashes";
    // The title is handed over without added dots, so its last backslash and quote stand right
    // before the argument's closing quote, where wrong escaping would run into the next argument.
    t.title = "\"" + c.title + "\" \\\"";
    t.closing = c.closing + " C:\\Program Files\\Tarnix\\";
    t.copying = "\\\\server\\share\\\"" + c.copying + "\"";
    t.restarting = c.restarting + "\\";
    cases.push_back(t);
  }
  cases.push_back({"empty", "", "", "", ""});
  cases.push_back({"only quotes", "\"", "\"\"", "\\\"\\", "\\\\\\"});
  // A tab and a double blank would split or shrink an argument if it were not quoted.
  cases.push_back({"not ANSI", "\xE6\x9B\xB4\xE6\x96\xB0", "\xD0\x97\xD0\xB0\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD0\xB8\xD0\xB5",
                   "tab\tand  blanks", "\xF0\x9F\x94\x84"});
  return cases;
}

TEST(UpdaterCommandLine, EveryLanguagesCaptionsComeBackWhole) {
  const std::vector<TCaptions> languages = LanguageCaptions();
  ASSERT_EQ(languages.size(), 5u);
  // An empty text here means the key was not found, and the round trip would then prove little.
  for (const TCaptions& c : languages) EXPECT_FALSE(c.closing.empty()) << c.language;
  // 0x0004A1C2 is 262144 + 41410 = 303554, the decimal text expected as the last argument.
  const HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(0x0004A1C2));
  for (const TCaptions& c : Cases()) {
    const std::wstring cmd =
        BuildUpdaterCommandLine("C:\\Program Files\\Tarnix Pro\\update.bin", c.title, c.closing, c.copying, c.restarting,
                                window);
    const std::vector<std::string> args = Split(cmd);
    // Six arguments: the program, whose path has blanks in it, the four texts and the handle.
    ASSERT_EQ(args.size(), 6u) << c.language;
    EXPECT_EQ(args[0], "C:\\Program Files\\Tarnix Pro\\update.bin") << c.language;
    EXPECT_EQ(args[1], c.title) << c.language;
    // The builder adds the dots to the three step texts but not to the title, so an empty caption
    // arrives as "...".
    EXPECT_EQ(args[2], c.closing + "...") << c.language;
    EXPECT_EQ(args[3], c.copying + "...") << c.language;
    EXPECT_EQ(args[4], c.restarting + "...") << c.language;
    EXPECT_EQ(args[5], "303554") << c.language;
    // The handle is the one argument without quotes.
    EXPECT_EQ(cmd.substr(cmd.size() - 7), L" 303554") << c.language;
    TUpdaterArgs parsed;
    ASSERT_TRUE(ParseUpdaterArgs(args, parsed));
    EXPECT_EQ(parsed.Title, c.title);
    EXPECT_EQ(parsed.MainWindow, 0x0004A1C2);
  }
}

TEST(UpdaterCommandLine, AStartedUpdaterReadsTheTextsWhole) {
  TScratch pf("command_line");
  // StartUpdater is given a folder and starts update.bin in it, so the probe has to carry that
  // name.
  ASSERT_TRUE(::CopyFileW(Widen(ProgramFolder() + "argsprobe.exe").c_str(), Widen(pf / "update.bin").c_str(), FALSE));
  const TCaptions c = Cases()[3];  // english with quotes and backslashes
  std::string reason;
  ASSERT_TRUE(StartUpdater(pf.Path(), c.title, c.closing, c.copying, c.restarting,
                           reinterpret_cast<HWND>(static_cast<intptr_t>(123456)), reason))
      << reason;
  const ULONGLONG until = ::GetTickCount64() + 30000;
  std::string text;
  while (::GetTickCount64() < until) {
    text = test::ReadAll(pf / "args.txt");
    // The probe runs on its own and may be caught halfway through writing. Six line ends mean the
    // word "parsed", four texts and the handle are all there.
    if (text != test::MISSING_FILE && !text.empty() && text.back() == '\n' &&
        std::count(text.begin(), text.end(), '\n') == 6)
      break;
    ::Sleep(20);
  }
  EXPECT_EQ(text, "parsed\n" + c.title + "\n" + c.closing + "...\n" + c.copying + "...\n" + c.restarting + "...\n123456\n");
  std::string missing;
  EXPECT_FALSE(StartUpdater(pf / "nowhere", "a", "b", "c", "d", nullptr, missing));
  EXPECT_FALSE(missing.empty());
}

TEST(UpdaterArguments, FewerThanFiveOrNoNumber) {
  TUpdaterArgs a;
  EXPECT_FALSE(ParseUpdaterArgs({"update.bin", "t", "c", "u"}, a));
  // Program name and four texts make five entries, still one short: the handle is required.
  EXPECT_FALSE(ParseUpdaterArgs({"update.bin", "t", "c", "u", "r"}, a));
  ASSERT_TRUE(ParseUpdaterArgs({"update.bin", "t", "c", "u", "r", "12x"}, a));
  // A handle that is no number does not fail the parsing. It becomes 0, so the caller has to treat
  // 0 as no window.
  EXPECT_EQ(a.MainWindow, 0);
  ASSERT_TRUE(ParseUpdaterArgs({"update.bin", "t", "c", "u", "r", "0"}, a));
  EXPECT_EQ(a.MainWindow, 0);
  struct {
    const char* text;
    int32_t value;
  } cases[] = {{"0", 0}, {"42", 42}, {"-7", -7}, {"+9", 9}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
               {"2147483648", -1}, {"", -1}, {"-", -1}, {" 5", -1}, {"5 ", -1}, {"0x10", -1}, {"$10", -1},
               {"99999999999999999999", -1}};
  // The default -1 tells a refused text from a real 0. A sign is accepted, but blanks, hex forms
  // and numbers outside 32 bits are not: 2147483647 is read, 2147483648 gives -1.
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, -1), c.value) << c.text;
}

}  // namespace
