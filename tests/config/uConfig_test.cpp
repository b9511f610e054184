// Configuration: the written file's keys and order, defaults for a missing file or key, the
// title and version checks, round trip of every stored field, bad files and values, the
// start-up INI file and the scan presets.
#include "uConfig.h"

#include <gtest/gtest.h>

#include <memory>

#include <random>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTrace.h"
#include "uTestFiles.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Turns the five predefined XML entities back into their characters, so the expected lists can be
// written in plain text. A reference of another form, such as a numeric one, stays as it stands.
std::string Unescape(std::string s) {
  // The ampersand has to come last. The text "&amp;lt;" stands for the literal "&lt;": with this
  // order only the final pass touches it, while an earlier ampersand pass would leave "&lt;" for
  // the next pass to turn into "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  // Searching goes on at p + 1, behind the character just put in, so a replaced ampersand is not
  // read again as the start of another entity: "&amp;amp;" ends as "&amp;".
  for (const auto& e : entities)
    for (size_t p = s.find(e.first); p != std::string::npos; p = s.find(e.first, p + 1))
      s.replace(p, strlen(e.first), e.second);
  return s;
}

// The saved file as a list in document order: "a\b@attr=value" for attributes and "a\b\c=text"
// for each element without child elements. Enough of XML for what the DOM writes.
std::vector<std::string> Flatten(const std::string& xml) {
  // `stack` holds the names of the open elements from the root down. `text` collects characters
  // since the last opening tag, and `leaf` is true only while the innermost open element has had
  // no child.
  std::vector<std::string> out, stack;
  std::string text;
  bool leaf = false;
  // Joins the open element names with backslashes, so log inside options inside application gives
  // "application\options\log". The path must be taken before the element is popped.
  auto path = [&] {
    std::string p;
    for (const std::string& n : stack) p += (p.empty() ? "" : "\\") + n;
    return p;
  };
  size_t i = 0;
  while (i < xml.size()) {
    // Characters outside tags are collected whatever they are. Line breaks and indentation between
    // elements do no harm, because the next opening tag clears them or the closing parent is no
    // leaf.
    if (xml[i] != '<') {
      text += xml[i++];
      continue;
    }
    size_t e = xml.find('>', i);
    // A tag without its end stops the walk, and what was collected up to there is returned. A cut
    // file therefore gives a shorter list, which fails the comparison with the expected one.
    if (e == std::string::npos) break;
    std::string tag = xml.substr(i + 1, e - i - 1);
    i = e + 1;
    // The XML declaration, comments and a document type are no elements, so they must not reach
    // the stack, where nothing would pop them again.
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      // Only an element without children gives an entry. Once a child has closed, `leaf` is false,
      // so the closing tag of its parent adds nothing; an empty pair of tags gives "path=".
      if (leaf) out.push_back(path() + "=" + Unescape(text));
      leaf = false;
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    // The slash is removed before the name is cut out, otherwise an element written as <url/>
    // would be put in the path as "url/".
    const bool selfClosing = tag.back() == '/';
    if (selfClosing) tag.pop_back();
    size_t sp = tag.find(' ');
    // Without a space `sp` is npos and substr takes the whole tag as the name. The name is pushed
    // before the attributes are read, since their paths include this element.
    stack.push_back(tag.substr(0, sp));
    // Reads one attribute a round. In application title="tarnix pro" version="1.0" the first space
    // is at 11 and the equals sign at 17, which gives "title"; the next search starts at the
    // closing quote, so the space inside "tarnix pro" does not split the value.
    while (sp != std::string::npos) {
      size_t eq = tag.find('=', sp);
      // A space with no equals sign behind it is the one left before a closing slash, and it ends
      // the list of attributes.
      if (eq == std::string::npos) break;
      size_t q1 = tag.find('"', eq), q2 = tag.find('"', q1 + 1);
      out.push_back(path() + "@" + Trim(tag.substr(sp, eq - sp)) + "=" + Unescape(tag.substr(q1 + 1, q2 - q1 - 1)));
      sp = tag.find(' ', q2);
    }
    // An element closed in its own tag gives the same "path=" as an empty pair of tags, so the
    // lists don't depend on which form the writer picks. Its parent is no leaf from here on.
    if (selfClosing) {
      out.push_back(path() + "=");
      stack.pop_back();
      leaf = false;
    } else {
      leaf = true;
      text.clear();
    }
  }
  return out;
}

// The file that the defaults give, key by key in the file's order.
std::vector<std::string> DefaultFile(const std::string& winUpdatesDays = "14", const std::string& lngFile = "") {
  // The text of a date depends on the user's locale, so the expected text for day 0 comes from the
  // converter and not from a literal that would fit only one machine.
  const std::string never = XmlValueText(TXmlDate{0});
  const std::string o = "application\\options\\";
  // The tests compare the whole list for equality, so a missing, extra, doubled or moved key fails
  // as a wrong value does. A key newly stored in the file needs its entry here at its place in the
  // file.
  std::vector<std::string> keys = {
      "application@title=tarnix pro", "application@version=1.0",
      "last\\updatetime=" + never, "last\\opertime=" + never, "last\\objsfound=0", "last\\objsrem=0",
      "last\\sizerem=0", "main\\lngfile=" + lngFile,
      "scan\\scanlowpriority=true", "scan\\selfoundobjs=true", "scan\\remobjsscanend=false",
      "scan\\movereminrb=true", "scan\\hidepath=true",
      "rbin\\askconfirm=true", "rbin\\showprogress=false", "rbin\\playsound=false", "rbin\\emptyrbin=false",
      "log\\level=6", "log\\maxretention=5", "log\\delsavelog=true",
      "core\\cookies\\enabled=true", "core\\cookies\\eraseall=false", "core\\cookies\\indexdat=false",
      "core\\cookies\\defsfile=", "core\\cookies\\usedefault=true", "core\\cookies\\keepdomains=",
      "core\\temp\\mru=true", "core\\temp\\temp=true",
      "core\\iexp\\cache=true", "core\\iexp\\forcedel=true", "core\\iexp\\showfiles=false",
      "core\\iexp\\indexdat=false", "core\\iexp\\ieupdates=false", "core\\iexp\\history=true",
      "core\\iexp\\addrbarurls=true",
      "core\\olexp\\oledeleted=true",
      "core\\recents\\windows=true", "core\\recents\\office=true",
      "core\\office\\oldeleted=false", "core\\office\\oljunk=false",
      "core\\other\\dbcahce=true",
      "core\\windows\\winupdates=false", "core\\windows\\winupdatesdays=" + winUpdatesDays,
      "core\\windows\\winupdatesoptional=false", "core\\windows\\winupdatesorphan=true",
      "core\\windows\\wintemp=true", "core\\windows\\prefetch=true", "core\\windows\\prefetchdays=20",
      "core\\system\\fixeddrives=true", "core\\system\\selfolders=false", "core\\system\\addfolders=",
      "core\\system\\usedefexts=true", "core\\system\\addexts=", "core\\system\\daysolder=0",
      "core\\system\\exclude=",
      "core\\firefox\\cache=true", "core\\firefox\\cookies=true",
      "core\\flock\\cache=false", "core\\flock\\cookies=false",
      "core\\community\\file=defines\\winapp2.ini", "core\\community\\enabled=", "core\\community\\disabled=",
      "core\\community\\url=", "core\\shipped\\enabled=", "core\\shipped\\disabled="};
  // The first two entries are attributes of the root and already carry their full path; the rest
  // lie below the options element and get its prefix here.
  for (size_t i = 2; i < keys.size(); ++i) keys[i] = o + keys[i];
  return keys;
}

// Every stored field set away from its default; `b` is given to every flag, so two fills with
// true and false cover each flag both ways.
void FillStored(TOptions& o, bool b) {
  // Both dates are whole seconds with zero milliseconds, so a date text that carries no fractions
  // can still give them back within the tolerance of ExpectStoredEqual.
  o.UpdateTime = EncodeDateTime(2009, 1, 15, 13, 45, 2, 0);
  o.OperTime = EncodeDateTime(2026, 12, 20, 23, 59, 59, 0);
  // The three counters lie beyond 32 bits: this one is 1099511627779, which would come back as 3
  // if any step on the way kept just the lower half.
  o.ObjsFound = (int64_t{1} << 40) + 3;
  o.ObjsRem = 123456789012LL;
  o.SizeRem = 9000000000000000LL;
  // A space and a two-byte UTF-8 letter in the name show that the text goes through the file
  // without a change of encoding.
  o.Main.LngFile = "deutsch \xC3\xA9.lng";
  o.ScanLowPriority = o.SelFoundObjs = o.RemObjsScanEnd = o.MoveRemInRB = o.HidePath = b;
  o.AskConfirm = o.ShowProgress = o.PlaySound = o.EmptyRBin = b;
  o.LogLevel = 3;
  o.MaxRetention = 16;
  o.DelSaveLog = b;
  TCoreOptions& c = o.Core;
  c.Cookies.Enabled = c.Cookies.EraseAll = c.Cookies.IndexDat = c.Cookies.UseDefault = b;
  c.Cookies.DefsFile = "C:\\my defs\\cookies.def";
  c.UserTemp = c.MruHistory = c.IECache = c.IEForceDel = c.IEShowFiles = c.IEIndexDat = c.IEUpdates = b;
  c.IEHistory = c.IEAddrBarUrls = c.OEDeleted = c.RecentsWindows = c.RecentsOffice = c.OLDeleted = c.OLJunk = b;
  c.DbCache = c.WinUpdates = c.WinUpdatesOptional = c.WinUpdatesOrphan = c.WinTemp = c.Prefetch = b;
  c.WinUpdatesDays = 45;
  c.PrefetchDays = 7;
  c.System.FixedDrives = c.System.SelFolders = c.System.UseDefExts = b;
  c.System.AddFolders = "\"C:\\a b\\\"|D:\\x\\";
  // Ampersand, angle brackets and both kinds of quotes all have a meaning in XML, so this value
  // comes back whole only if writing escapes them and reading undoes it. The bars between the
  // entries must stay as well.
  c.System.AddExts = "*.tmp|*.b&k|<x>|'q'";
  // A negative count has to survive the round trip: a load that raised it to 0 or refused the sign
  // would fail here.
  c.System.DaysOlder = -2;
  c.FirefoxCache = c.FirefoxCookies = c.FlockCache = c.FlockCookies = b;
  c.Cookies.KeepDomains = "mail.example.com, \"bank & co.example\"";
  // The literal is split because a hex escape takes every hex digit that follows. Written in one
  // piece, the "f" of "fs" would become part of the escape after A9.
  c.Community.File = "C:\\D\xC3\xA9" "fs\\winapp2.ini";
  // A name in quotes with doubled quotes inside is plain text to the configuration. It must come
  // back character by character, not unquoted or split at the bars.
  c.Community.Enabled = "Chrome|\"Adobe Reader\"|\"Quote \"\"x\"\"\"|<&>";
  c.Community.Disabled = "\"Media \xE3\x83\x97\xE3\x83\xAC\xE3\x83\xBC\xE3\x83\xA4\xE3\x83\xBC\"";
  c.Community.ShippedEnabled = "Spotify|\"Font cache\"";
  c.Community.Url = "https://defs.example/path/winapp2.ini";
  c.Community.ShippedDisabled = "Google Chrome cookies";
}

// Puts the field's name in the failure message. Without it a failed comparison among some sixty
// fields would show two values but not which option they belong to.
#define EXPECT_FIELD(f) EXPECT_EQ(a.f, b.f) << #f
// Compares the stored fields only; SizeFound is left out because it lives in memory. A field added
// to the file belongs here and in FillStored, since with its default on both sides a lost value
// would go unseen.
void ExpectStoredEqual(const TOptions& a, const TOptions& b) {
  // Dates are counted in days, so 1e-8 is a little under one millisecond. That absorbs the
  // rounding of the conversion to text and back but not a lost second.
  EXPECT_NEAR(a.UpdateTime, b.UpdateTime, 1e-8);
  EXPECT_NEAR(a.OperTime, b.OperTime, 1e-8);
  EXPECT_FIELD(ObjsFound);
  EXPECT_FIELD(ObjsRem);
  EXPECT_FIELD(SizeRem);
  EXPECT_FIELD(Main.LngFile);
  EXPECT_FIELD(ScanLowPriority);
  EXPECT_FIELD(SelFoundObjs);
  EXPECT_FIELD(RemObjsScanEnd);
  EXPECT_FIELD(MoveRemInRB);
  EXPECT_FIELD(HidePath);
  EXPECT_FIELD(AskConfirm);
  EXPECT_FIELD(ShowProgress);
  EXPECT_FIELD(PlaySound);
  EXPECT_FIELD(EmptyRBin);
  EXPECT_FIELD(LogLevel);
  EXPECT_FIELD(MaxRetention);
  EXPECT_FIELD(DelSaveLog);
  EXPECT_FIELD(Core.Cookies.Enabled);
  EXPECT_FIELD(Core.Cookies.EraseAll);
  EXPECT_FIELD(Core.Cookies.IndexDat);
  EXPECT_FIELD(Core.Cookies.DefsFile);
  EXPECT_FIELD(Core.Cookies.UseDefault);
  EXPECT_FIELD(Core.UserTemp);
  EXPECT_FIELD(Core.MruHistory);
  EXPECT_FIELD(Core.IECache);
  EXPECT_FIELD(Core.IEForceDel);
  EXPECT_FIELD(Core.IEShowFiles);
  EXPECT_FIELD(Core.IEIndexDat);
  EXPECT_FIELD(Core.IEUpdates);
  EXPECT_FIELD(Core.IEHistory);
  EXPECT_FIELD(Core.IEAddrBarUrls);
  EXPECT_FIELD(Core.OEDeleted);
  EXPECT_FIELD(Core.RecentsWindows);
  EXPECT_FIELD(Core.RecentsOffice);
  EXPECT_FIELD(Core.OLDeleted);
  EXPECT_FIELD(Core.OLJunk);
  EXPECT_FIELD(Core.DbCache);
  EXPECT_FIELD(Core.WinUpdates);
  EXPECT_FIELD(Core.WinUpdatesDays);
  EXPECT_FIELD(Core.WinUpdatesOptional);
  EXPECT_FIELD(Core.WinUpdatesOrphan);
  EXPECT_FIELD(Core.WinTemp);
  EXPECT_FIELD(Core.Prefetch);
  EXPECT_FIELD(Core.PrefetchDays);
  EXPECT_FIELD(Core.System.FixedDrives);
  EXPECT_FIELD(Core.System.SelFolders);
  EXPECT_FIELD(Core.System.AddFolders);
  EXPECT_FIELD(Core.System.UseDefExts);
  EXPECT_FIELD(Core.System.AddExts);
  EXPECT_FIELD(Core.System.DaysOlder);
  EXPECT_FIELD(Core.FirefoxCache);
  EXPECT_FIELD(Core.FirefoxCookies);
  EXPECT_FIELD(Core.FlockCache);
  EXPECT_FIELD(Core.FlockCookies);
  EXPECT_FIELD(Core.Cookies.KeepDomains);
  EXPECT_FIELD(Core.Community.File);
  EXPECT_FIELD(Core.Community.Enabled);
  EXPECT_FIELD(Core.Community.Disabled);
  EXPECT_FIELD(Core.Community.ShippedEnabled);
  EXPECT_FIELD(Core.Community.Url);
  EXPECT_FIELD(Core.Community.ShippedDisabled);
}
#undef EXPECT_FIELD

// A valid file: the root and whatever groups a case gives.
std::string ValidFile(const std::string& groups) {
  // Title and version must be exactly these, or Load treats the file as foreign and takes the
  // defaults, and the groups under test would never be read.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<application title=\"tarnix pro\" version=\"1.0\"><options>" +
         groups + "</options></application>\r\n";
}

// Each test starts in a program folder without "tarnix.xml" and "tarnix.ini", with a trace log
// of its own whose lines the test can read.
class ConfigTest : public ::testing::Test {
 protected:
  // Cleaning comes first as well as last, because a test run that was killed may have left files
  // behind, and a leftover "tarnix.xml" would turn a first start into an ordinary load.
  void SetUp() override {
    folder_ = ProgramFolder();
    xml_ = folder_ + "tarnix.xml";
    ini_ = folder_ + "tarnix.ini";
    Clean();
    trace_ = std::make_unique<TTrace>(folder_ + "config_test.exe", LVL_TRASH, false, "traces", "", 0);
    // The global `Trace` only borrows the object. The fixture owns it through `trace_`, so the
    // pointer must be set back before the object goes.
    Trace = trace_.get();
  }
  void TearDown() override {
    // The order matters: the global is cleared so nothing can reach a dead object, the file name
    // is fetched while the object still exists, and the log is deleted after the object is gone.
    // The folder comes last, since Windows removes only empty ones.
    Trace = nullptr;
    std::string traceFile = trace_->FileName();
    trace_.reset();
    ::DeleteFileA(traceFile.c_str());
    ::RemoveDirectoryA((folder_ + "traces").c_str());
    Clean();
  }
  // Deleting a file that isn't there just fails, and the result is ignored, so this can run in any
  // state of the folder.
  void Clean() {
    ::DeleteFileA(xml_.c_str());
    ::DeleteFileA(ini_.c_str());
    // Copies kept aside and temporary files of killed runs: "tarnix.xml.*".
    for (const std::string& n : NamesIn(folder_))
      if (StartsWith(n, "tarnix.xml.")) ::DeleteFileA((folder_ + n).c_str());
  }
  // The names of the files kept beside "tarnix.xml".
  std::vector<std::string> KeptFiles() {
    // Gives full paths, so the list can be compared directly with LoadResult.KeptAs. It holds
    // whatever starts with "tarnix.xml.", temporary files of a save included, so an empty list
    // proves that neither kind was left.
    std::vector<std::string> kept;
    for (const std::string& n : NamesIn(folder_))
      if (StartsWith(n, "tarnix.xml.")) kept.push_back(folder_ + n);
    return kept;
  }
  std::string TraceText() { return ReadAll(trace_->FileName()); }
  std::vector<std::string> SavedFile() { return Flatten(ReadAll(xml_)); }

  std::string folder_, xml_, ini_;
  std::unique_ptr<TTrace> trace_;
};

// No Save is called here: Load itself writes the file when there is none. The file and the options
// in memory are both checked, because either could hold the defaults without the other.
TEST_F(ConfigTest, FirstStartWritesTheDefaultsKeyByKeyInFileOrder) {
  TConfig config("tarnix.xml");
  config.Load();
  ASSERT_TRUE(FileExists(xml_));
  EXPECT_EQ(SavedFile(), DefaultFile());
  EXPECT_EQ(config.Options.Main.ProgramFolder, folder_);
  EXPECT_EQ(config.Options.LogLevel, 6);
  EXPECT_EQ(config.Options.MaxRetention, 5);
  EXPECT_EQ(config.Options.Main.LngFile, "");
  EXPECT_EQ(config.Options.Core.WinUpdatesDays, 14);
  EXPECT_EQ(config.Options.OperTime, 0);
  EXPECT_EQ(config.Options.ObjsFound, 0);
}

TEST_F(ConfigTest, SaveAndLoadGiveBackEveryStoredField) {
  // The second round runs on top of the file of the first, so every flag must also change from
  // true to false in a file that already exists.
  for (bool flags : {true, false}) {
    TConfig written("tarnix.xml");
    FillStored(written.Options, flags);
    written.Options.SizeFound = 777;  // kept in memory only
    ASSERT_TRUE(written.Save());

    // A fresh object is used for reading, so a value that matches can only have come from the file
    // and not from memory left over by the save.
    TConfig read("tarnix.xml");
    read.Load();
    ExpectStoredEqual(read.Options, written.Options);
    EXPECT_EQ(read.Options.SizeFound, 0);
    EXPECT_EQ(read.Options.Main.ProgramFolder, folder_);
    // Saving what was read writes the same file again.
    const std::string first = ReadAll(xml_);
    // The raw bytes are compared, not the flattened list, so a change in spacing, escaping or
    // number format between two saves shows too.
    ASSERT_TRUE(read.Save());
    EXPECT_EQ(ReadAll(xml_), first);
  }
}

TEST_F(ConfigTest, SavedFileHoldsEachKeyOnceWhateverWasThereBefore) {
  TConfig config("tarnix.xml");
  config.Load();
  config.Options.Core.Cookies.IndexDat = true;
  // The file exists from the load and is saved twice more. A save that added elements to the old
  // document, rather than replacing what it held, would give a key two or three times in the
  // flattened list.
  ASSERT_TRUE(config.Save());
  ASSERT_TRUE(config.Save());
  std::vector<std::string> expected = DefaultFile();
  for (std::string& k : expected)
    if (k == "application\\options\\core\\cookies\\indexdat=false") k = "application\\options\\core\\cookies\\indexdat=true";
  EXPECT_EQ(SavedFile(), expected);
}

struct TResetCase {
  const char* label;
  std::string file;
};

// Joins the clean program folder of ConfigTest with a value parameter, so each case gets its own
// SetUp and TearDown.
class ConfigResetTest : public ConfigTest, public ::testing::WithParamInterface<TResetCase> {};

// The files hold level 2 and the language "x.lng". Level 6 and an empty language afterwards show
// that no value of a refused file slips through, in memory or in the rewritten file.
TEST_P(ConfigResetTest, AnotherTitleOrVersionGivesTheDefaultsAndRewritesTheFile) {
  WriteAll(xml_, GetParam().file);
  TConfig config("tarnix.xml");
  config.Load();
  EXPECT_EQ(config.Options.LogLevel, 6);
  EXPECT_EQ(config.Options.Main.LngFile, "");
  EXPECT_EQ(config.Options.Core.WinUpdatesDays, 14);
  EXPECT_EQ(SavedFile(), DefaultFile()) << GetParam().label;
}

const char kOwnGroups[] = "<main><lngfile>x.lng</lngfile></main><log><level>2</level></log>";

// Each file is wrong in a single point. The title differs only in its capitals, which shows that
// case counts, and the last one has the right attributes on a root of another name.
INSTANTIATE_TEST_SUITE_P(
    Resets, ConfigResetTest,
    ::testing::Values(
        TResetCase{"version 1.1", "<application title=\"tarnix pro\" version=\"1.1\"><options>" +
                                      std::string(kOwnGroups) + "</options></application>"},
        TResetCase{"title in other case", "<application title=\"Tarnix Pro\" version=\"1.0\"><options>" +
                                              std::string(kOwnGroups) + "</options></application>"},
        TResetCase{"no title", "<application version=\"1.0\"><options>" + std::string(kOwnGroups) +
                                   "</options></application>"},
        TResetCase{"no version", "<application title=\"tarnix pro\"><options>" + std::string(kOwnGroups) +
                                     "</options></application>"},
        TResetCase{"other root", "<config title=\"tarnix pro\" version=\"1.0\"><options>" + std::string(kOwnGroups) +
                                     "</options></config>"}));

// The text stops with two elements still open, so it has the right title and version but is not
// well-formed. The stored level 2 must not be taken from the part that could be read.
TEST_F(ConfigTest, MalformedFileIsTracedAndReplacedByTheDefaults) {
  WriteAll(xml_, "<application title=\"tarnix pro\" version=\"1.0\"><options><log><level>2</level>");
  TConfig config("tarnix.xml");
  config.Load();
  EXPECT_EQ(config.Options.LogLevel, 6);
  EXPECT_EQ(SavedFile(), DefaultFile());
  EXPECT_NE(TraceText().find("Configuration file unreadable, defaults written: " + xml_), std::string::npos);
}

TEST_F(ConfigTest, MissingKeysTakeTheTableDefaults) {
  // Only the root: every key is missing. Note winupdatesdays, 30 here and 14 after any preset.
  WriteAll(xml_, ValidFile(""));
  TConfig config("tarnix.xml");
  // Set before the load to show that a missing key writes its default over the old value instead
  // of leaving it: the file saved below has an empty language.
  config.Options.Main.LngFile = "stale";
  config.Load();
  EXPECT_EQ(config.Options.Core.WinUpdatesDays, 30);
  // Loading a valid file does not add the missing keys to it; this save does, and it stores the 30
  // that was read, not the 14 of a first start.
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(SavedFile(), DefaultFile("30"));
  config.PresetDefaultScan();
  EXPECT_EQ(config.Options.Core.WinUpdatesDays, 14);
}

TEST_F(ConfigTest, OneMissingKeyLeavesTheOthersAsStored) {
  // The file has one key of the log group and two of the windows group. The keys beside them must
  // fall back one by one: maxretention gives 5 although its group is present.
  WriteAll(xml_, ValidFile("<log><level>2</level></log><core><windows><winupdates>true</winupdates>"
                           "<prefetchdays>9</prefetchdays></windows></core>"));
  TConfig config("tarnix.xml");
  config.Load();
  EXPECT_EQ(config.Options.LogLevel, 2);
  EXPECT_EQ(config.Options.MaxRetention, 5);
  EXPECT_TRUE(config.Options.Core.WinUpdates);
  EXPECT_EQ(config.Options.Core.PrefetchDays, 9);
  EXPECT_EQ(config.Options.Core.WinUpdatesDays, 30);
}

TEST_F(ConfigTest, UnconvertibleValueTakesItsDefaultAndLoadingGoesOn) {
  // Bad values stand between good ones. After "12x" the 5 of objsrem must still be read, "FALSE"
  // in capitals and "1" are accepted as flags, and 99999999999 is refused because it is beyond the
  // 32-bit limit of 2147483647.
  WriteAll(xml_, ValidFile("<last><updatetime>15.01.2009 13:45:02</updatetime><opertime>39828.5</opertime>"
                           "<objsfound>12x</objsfound><objsrem>5</objsrem></last>"
                           "<scan><selfoundobjs>maybe</selfoundobjs><hidepath>FALSE</hidepath></scan>"
                           "<log><level>7</level><maxretention>many</maxretention></log>"
                           "<core><cookies><eraseall>1</eraseall></cookies>"
                           "<windows><winupdatesdays>abc</winupdatesdays>"
                           "<prefetchdays>99999999999</prefetchdays></windows></core>"));
  TConfig config("tarnix.xml");
  config.Load();
  const TOptions& o = config.Options;
  EXPECT_EQ(o.UpdateTime, 0);        // a date of another locale
  EXPECT_EQ(o.OperTime, 39828.5);    // a plain day count reads under every locale
  EXPECT_EQ(o.ObjsFound, 0);
  EXPECT_EQ(o.ObjsRem, 5);
  EXPECT_TRUE(o.SelFoundObjs);
  EXPECT_FALSE(o.HidePath);
  EXPECT_EQ(o.LogLevel, 7);
  EXPECT_EQ(o.MaxRetention, 5);
  EXPECT_TRUE(o.Core.Cookies.EraseAll);
  EXPECT_EQ(o.Core.WinUpdatesDays, 30);
  EXPECT_EQ(o.Core.PrefetchDays, 20);
  // Each of the six refused values needs its own line with the text and the key. The accepted day
  // count must leave none, which the last check makes sure of.
  const std::string trace = TraceText();
  for (const char* line : {"Configuration value '15.01.2009 13:45:02' of last\\updatetime is not valid, default taken",
                           "Configuration value '12x' of last\\objsfound is not valid, default taken",
                           "Configuration value 'maybe' of scan\\selfoundobjs is not valid, default taken",
                           "Configuration value 'many' of log\\maxretention is not valid, default taken",
                           "Configuration value 'abc' of core\\windows\\winupdatesdays is not valid, default taken",
                           "Configuration value '99999999999' of core\\windows\\prefetchdays is not valid, default taken"})
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  EXPECT_EQ(trace.find("of last\\opertime"), std::string::npos);
}

// Plain day counts in the date fields read the same under every locale, exactly where a double
// holds them; what is no plain number goes to the locale's reader, which refuses these.
struct TDayCountCase {
  // `value` counts only when `valid` is true; a refused text must give 0, the default of the
  // field.
  const char* text;
  bool valid;
  double value;
};

class ConfigDayCountTest : public ConfigTest, public ::testing::WithParamInterface<TDayCountCase> {};

TEST_P(ConfigDayCountTest, ReadsAsWritten) {
  const TDayCountCase& c = GetParam();
  WriteAll(xml_, ValidFile(std::string("<last><opertime>") + c.text + "</opertime></last>"));
  TConfig config("tarnix.xml");
  config.Load();
  if (c.valid) {
    // Exact equality is intended here: the reader must give the same double that the compiler
    // gives for the literal, so a rounding error in the last bit fails.
    EXPECT_EQ(config.Options.OperTime, c.value) << c.text;
    EXPECT_TRUE(config.LoadResult.WrongKeys.empty()) << c.text;
  } else {
    EXPECT_EQ(config.Options.OperTime, 0) << c.text;
    EXPECT_EQ(config.LoadResult.WrongKeys, std::vector<std::string>{"last\\opertime"}) << c.text;
  }
}

// Signs, blanks around the number, leading zeros, a bare point on one side and exponents are
// accepted: "2500e-2" is 25. A point alone, a missing exponent, a doubled or trailing sign and
// 1e400, which is beyond the range of a double, are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigDayCountTest,
    ::testing::Values(TDayCountCase{"0", true, 0}, TDayCountCase{"+39828.5", true, 39828.5},
                      TDayCountCase{" -2.25 ", true, -2.25}, TDayCountCase{"39828.123456789", true, 39828.123456789},
                      TDayCountCase{"0.1", true, 0.1}, TDayCountCase{"000.0012", true, 0.0012},
                      TDayCountCase{"5.", true, 5}, TDayCountCase{".5", true, 0.5},
                      TDayCountCase{"3.9828E4", true, 39828}, TDayCountCase{"2500e-2", true, 25},
                      TDayCountCase{"123456789012345678901", true, 123456789012345678901.0},
                      TDayCountCase{"1e400", false, 0}, TDayCountCase{"1e", false, 0}, TDayCountCase{".", false, 0},
                      TDayCountCase{"--1", false, 0}, TDayCountCase{"1-", false, 0}));

TEST_F(ConfigTest, DateWrittenInTheUsersLocaleReadsBack) {
  TConfig written("tarnix.xml");
  written.Load();
  written.Options.OperTime = EncodeDateTime(2026, 2, 28, 7, 5, 9, 0);
  ASSERT_TRUE(written.Save());
  // First the text in the file is checked against the converter, then the way back. Day 28 can't
  // be a month, so a reader that swapped the two could not return the same date.
  EXPECT_NE(ReadAll(xml_).find("<opertime>" + XmlValueText(TXmlDate{written.Options.OperTime}) + "</opertime>"),
            std::string::npos);
  TConfig read("tarnix.xml");
  read.Load();
  EXPECT_NEAR(read.Options.OperTime, written.Options.OperTime, 1e-8);
}

TEST_F(ConfigTest, StartupIniWinsOverTheStoredLanguageAndIsDeleted) {
  WriteAll(xml_, ValidFile("<main><lngfile>english.lng</lngfile></main>"));
  WriteAll(ini_, "[startup]\r\nfilename=deutsch.lng\r\n");
  TConfig config("tarnix.xml");
  config.Load();
  // The INI file is taken in a step of its own after Load. In the other order, loading
  // "english.lng" would overwrite the choice.
  EXPECT_TRUE(config.TakeStartupLanguage());
  EXPECT_EQ(config.Options.Main.LngFile, "deutsch.lng");
  EXPECT_FALSE(FileExists(ini_));

  // Taken once: without a save the file still has the old choice.
  TConfig again("tarnix.xml");
  again.Load();
  EXPECT_EQ(again.Options.Main.LngFile, "english.lng");
}

TEST_F(ConfigTest, StartupIniChoosesTheLanguageOfTheFirstStart) {
  // The name is one ANSI byte, split from "ais" because "a" is a hex digit too. The expected
  // letter needs a code page that has it at E7, as Windows-1252 does.
  WriteAll(ini_, "[startup]\r\nfilename=fran\xE7" "ais.lng\r\n");
  TConfig config("tarnix.xml");
  config.Load();
  EXPECT_TRUE(config.TakeStartupLanguage());
  // The INI file is in the ANSI code page; the options hold the name as UTF-8.
  EXPECT_EQ(config.Options.Main.LngFile, "fran\xC3\xA7" "ais.lng");
  EXPECT_FALSE(FileExists(ini_));
  // No Save is called in the test, yet the file holds the language: after a load that wrote the
  // defaults, taking the language stores it as well. After an ordinary load it stays in memory, as
  // the previous test shows.
  EXPECT_EQ(SavedFile(), DefaultFile("14", "fran\xC3\xA7" "ais.lng"));
}

TEST_F(ConfigTest, StartupIniWithoutTheKeyLeavesTheStoredLanguage) {
  WriteAll(xml_, ValidFile("<main><lngfile>english.lng</lngfile></main>"));
  WriteAll(ini_, "[startup]\r\nother=deutsch.lng\r\n");
  TConfig config("tarnix.xml");
  config.Load();
  // False means that no language was taken, but the INI file is deleted all the same, so it can't
  // be found again at the next start.
  EXPECT_FALSE(config.TakeStartupLanguage());
  EXPECT_EQ(config.Options.Main.LngFile, "english.lng");
  EXPECT_FALSE(FileExists(ini_));
  EXPECT_EQ(config.ReadStartupLanguage(), "");
}

// Load alone leaves "tarnix.ini" as it is, byte for byte and untouched, whatever it finds; the
// options then hold the stored language (none for the defaults).
struct TIniCase {
  // The name becomes the end of the test's name, for which Google Test allows only letters, digits
  // and underscores.
  const char* name;
  const char* xml;  // null: no "tarnix.xml"
  const char* lngFile;
};

class ConfigIniTest : public ConfigTest, public ::testing::WithParamInterface<TIniCase> {};

TEST_P(ConfigIniTest, LoadLeavesTheStartupFileAlone) {
  const TIniCase& c = GetParam();
  if (c.xml) WriteAll(xml_, c.xml);
  const std::string ini = "[startup]\r\nfilename=dutch.lng\r\n";
  WriteAll(ini_, ini);
  FILETIME before{};
  {
    // Setting the time needs FILE_WRITE_ATTRIBUTES, reading it GENERIC_READ. The handle lives in
    // its own block, so it is closed before Load and before the file has to be deleted.
    THandle f(::CreateFileW(WidePath(ini_).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(f.Valid());
    // An hour back, so that a rewrite in the same second shows too.
    ASSERT_TRUE(::GetFileTime(f.Get(), nullptr, nullptr, &before));
    // A FILETIME is two 32-bit halves, so the subtraction goes through a 64-bit number to carry
    // the borrow. The unit is 100 nanoseconds: 36000000000 of them are 3600 seconds.
    ULARGE_INTEGER t{{before.dwLowDateTime, before.dwHighDateTime}};
    t.QuadPart -= 36000000000ull;
    before = FILETIME{t.LowPart, t.HighPart};
    ASSERT_TRUE(::SetFileTime(f.Get(), nullptr, nullptr, &before));
  }
  TConfig config("tarnix.xml");
  config.Load();
  EXPECT_EQ(config.Options.Main.LngFile, c.lngFile);
  EXPECT_EQ(ReadAll(ini_), ini);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExW(WidePath(ini_).c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(::CompareFileTime(&data.ftLastWriteTime, &before), 0) << "the file was rewritten";
  // The window's step takes it afterwards, and a first start's defaults then hold it.
  EXPECT_TRUE(config.TakeStartupLanguage());
  EXPECT_EQ(config.Options.Main.LngFile, "dutch.lng");
  EXPECT_FALSE(FileExists(ini_));
  TConfig again("tarnix.xml");
  again.Load();
  // In the three states where Load wrote defaults, the file now holds "dutch.lng". In the "Read"
  // state the user's own file was not saved, so the next load finds "english.lng" again.
  EXPECT_EQ(again.Options.Main.LngFile, config.LoadResult.DefaultsWritten ? "dutch.lng" : c.lngFile);
}

// One file for each outcome of a load: none at all, a good one, a good one of version 1.1, and one
// that ends inside its first tag.
INSTANTIATE_TEST_SUITE_P(
    States, ConfigIniTest,
    ::testing::Values(TIniCase{"Missing", nullptr, ""},
                      TIniCase{"Read", "<?xml version=\"1.0\"?><application title=\"tarnix pro\" version=\"1.0\">"
                                       "<options><main><lngfile>english.lng</lngfile></main></options></application>",
                               "english.lng"},
                      TIniCase{"Reset", "<?xml version=\"1.0\"?><application title=\"tarnix pro\" version=\"1.1\"/>", ""},
                      TIniCase{"Unreadable", "<application", ""}),
    [](const ::testing::TestParamInfo<TIniCase>& i) { return std::string(i.param.name); });

TEST_F(ConfigTest, LoadLeavesTheFieldsThatAreNotStoredAlone) {
  TCustomDefineList scripts;
  TConfig config("tarnix.xml");
  config.Load();
  config.Options.Core.CustomDefines = &scripts;
  config.Options.Main.OutlookEnabled = true;
  config.Options.SizeFound = 5;
  // The file itself is the engine's record; the options only carry a reference to it, which is
  // never followed here.
  const auto owner = std::make_shared<int>(0);
  // This constructor of shared_ptr shares the ownership of `owner` but carries another address. It
  // gives a distinct, non-null reference without building a real object, and it may only be
  // compared, since an int lies behind it.
  const std::shared_ptr<const TCommunityDefs> defs(owner, reinterpret_cast<const TCommunityDefs*>(owner.get()));
  config.Options.Core.Community.Defs = defs;
  config.Options.Core.Community.OnlyEnabled = true;
  // The first load wrote the file, so this one reads it. A load that began by resetting all
  // options would lose the script list, the flags and the reference set above.
  config.Load();
  EXPECT_EQ(config.Options.Core.CustomDefines, &scripts);
  EXPECT_TRUE(config.Options.Main.OutlookEnabled);
  EXPECT_EQ(config.Options.SizeFound, 5);
  EXPECT_EQ(config.Options.Core.Community.Defs, defs);
  EXPECT_TRUE(config.Options.Core.Community.OnlyEnabled);
}

// A file written before the keep list and the community entries existed reads them as their
// defaults, whatever the options held before.
TEST_F(ConfigTest, OlderFileWithoutTheKeepListAndCommunityKeysReadsTheirDefaults) {
  WriteAll(xml_, ValidFile("<core><cookies><enabled>true</enabled><eraseall>true</eraseall></cookies>"
                           "<flock><cache>true</cache></flock></core>"));
  TConfig config("tarnix.xml");
  config.Options.Core.Cookies.KeepDomains = "stale.example";
  config.Options.Core.Community.File = "stale.ini";
  config.Options.Core.Community.Enabled = "Stale";
  config.Options.Core.Community.Disabled = "Stale too";
  config.Load();
  // Missing keys are no fault of a file: the options still count as the user's, unlike after a
  // value of the wrong type in a key that the engine reads.
  EXPECT_TRUE(config.LoadResult.FromUserFile());
  EXPECT_TRUE(config.Options.Core.Cookies.EraseAll);
  EXPECT_EQ(config.Options.Core.Cookies.KeepDomains, "");
  EXPECT_EQ(config.Options.Core.Community.File, "defines\\winapp2.ini");
  EXPECT_EQ(config.Options.Core.Community.Enabled, "");
  EXPECT_EQ(config.Options.Core.Community.Disabled, "");
}

// The presets as the options page offers them: one column per preset, '1' set, '0' cleared,
// 'k' kept as it was.
struct TPresetRow {
  const char* name;
  // Returns a reference, so one row serves both to set the flag before the preset and to read it
  // afterwards.
  bool& (*field)(TCoreOptions&);
  // Indexed with the test parameter, so the order of the four characters must match the table of
  // preset methods in the test.
  const char* columns;  // Default, Fast, Full, Internet
};

// The stringized argument names the field in failures, and the lambda captures nothing, which is
// what lets it become a plain function pointer. A nested field such as Cookies.Enabled works as
// well.
#define ROW(f, cols) {#f, [](TCoreOptions& c) -> bool& { return c.f; }, cols}
const TPresetRow kPresetRows[] = {
    ROW(Cookies.Enabled, "1111"),     ROW(Cookies.EraseAll, "0000"),   ROW(Cookies.IndexDat, "0010"),
    ROW(Cookies.UseDefault, "1111"),  ROW(UserTemp, "1110"),           ROW(MruHistory, "1110"),
    ROW(IECache, "1111"),             ROW(IEForceDel, "1111"),         ROW(IEShowFiles, "0010"),
    ROW(IEIndexDat, "0010"),          ROW(IEUpdates, "0010"),          ROW(IEHistory, "1111"),
    ROW(IEAddrBarUrls, "1111"),       ROW(OEDeleted, "1010"),          ROW(RecentsWindows, "1110"),
    ROW(RecentsOffice, "1110"),       ROW(OLDeleted, "0010"),          ROW(OLJunk, "0010"),
    ROW(DbCache, "1110"),             ROW(WinUpdates, "0010"),         ROW(WinUpdatesOptional, "0010"),
    ROW(WinUpdatesOrphan, "1010"),    ROW(WinTemp, "1110"),            ROW(Prefetch, "1110"),
    ROW(System.FixedDrives, "1010"),  ROW(System.SelFolders, "0000"),  ROW(System.UseDefExts, "1111"),
    ROW(FirefoxCache, "1111"),        ROW(FirefoxCookies, "1111"),     ROW(FlockCache, "0k11"),
    ROW(FlockCookies, "0k11"),
};
#undef ROW

class ConfigPresetTest : public ConfigTest, public ::testing::WithParamInterface<int> {};

TEST_P(ConfigPresetTest, PresetSetsItsColumnAndLeavesTheRestAlone) {
  const int column = GetParam();
  // Both starting values are needed. With just one, a flag that the preset never touches could
  // pass as set or cleared, and for a 'k' only the pair proves that the old value was kept.
  for (bool before : {true, false}) {
    TConfig config("tarnix.xml");
    TCustomDefineList scripts;
    TOptions& o = config.Options;
    for (const TPresetRow& row : kPresetRows) row.field(o.Core) = before;
    o.Core.Cookies.DefsFile = "x.def";
    o.Core.System.AddFolders = "C:\\x\\";
    o.Core.System.AddExts = "*.x";
    o.Core.System.DaysOlder = 5;
    // 99 is neither default, so the 14 and 20 checked below must come from the preset itself.
    o.Core.WinUpdatesDays = o.Core.PrefetchDays = 99;
    o.Core.CustomDefines = &scripts;
    o.Core.Cookies.KeepDomains = "bank.example";
    o.Core.Community.Enabled = "Chrome";
    o.Core.Community.Disabled = "Edge";
    o.Core.Community.File = "C:\\x.ini";
    o.LogLevel = 3;
    o.Main.LngFile = "keep.lng";
    o.MoveRemInRB = before;
    // Same order as the columns of kPresetRows: Default, Fast, Full, Internet. A preset moved in
    // one place must be moved in the other.
    void (TConfig::*presets[])() = {&TConfig::PresetDefaultScan, &TConfig::PresetFastScan,
                                    &TConfig::PresetFullScan, &TConfig::PresetInternetScan};
    (config.*presets[column])();
    for (const TPresetRow& row : kPresetRows) {
      const char want = row.columns[column];
      // With 'k' the value from before is wanted, otherwise the character itself decides.
      // FlockCache under Fast is 'k', so it must be true in the first round and false in the
      // second.
      EXPECT_EQ(row.field(o.Core), want == 'k' ? before : want == '1') << row.name << " before " << before;
    }
    EXPECT_EQ(o.Core.Cookies.DefsFile, "");
    EXPECT_EQ(o.Core.System.AddFolders, "");
    EXPECT_EQ(o.Core.System.AddExts, "");
    EXPECT_EQ(o.Core.System.DaysOlder, 0);
    EXPECT_EQ(o.Core.WinUpdatesDays, 14);
    EXPECT_EQ(o.Core.PrefetchDays, 20);
    EXPECT_EQ(o.Core.CustomDefines, &scripts);
    // The user's own lists are no part of a preset.
    EXPECT_EQ(o.Core.Cookies.KeepDomains, "bank.example");
    EXPECT_EQ(o.Core.Community.Enabled, "Chrome");
    EXPECT_EQ(o.Core.Community.Disabled, "Edge");
    EXPECT_EQ(o.Core.Community.File, "C:\\x.ini");
    EXPECT_EQ(o.LogLevel, 3);
    EXPECT_EQ(o.Main.LngFile, "keep.lng");
    EXPECT_EQ(o.MoveRemInRB, before);
  }
  EXPECT_FALSE(FileExists(xml_));  // presets do not save
}

INSTANTIATE_TEST_SUITE_P(Presets, ConfigPresetTest, ::testing::Values(0, 1, 2, 3));

// The result of the fast preset depends on what came before it for the two Flock options, which it
// keeps. FixedDrives, which the full preset sets, is cleared, so the fast preset did run.
TEST_F(ConfigTest, FastScanAfterFullScanLeavesBothFlockOptionsSet) {
  TConfig config("tarnix.xml");
  config.PresetFullScan();
  config.PresetFastScan();
  EXPECT_TRUE(config.Options.Core.FlockCache);
  EXPECT_TRUE(config.Options.Core.FlockCookies);
  EXPECT_FALSE(config.Options.Core.System.FixedDrives);
}

// ---- Where the options came from ----

TEST_F(ConfigTest, FirstStartSaysTheFileWasMissing) {
  TConfig config("tarnix.xml");
  config.Load();
  const TConfigLoadResult& r = config.LoadResult;
  EXPECT_EQ(r.State, TConfigState::Missing);
  EXPECT_EQ(r.StateName(), "missing");
  // The configuration was opened by its bare name, but the result gives the full path in the
  // program folder.
  EXPECT_EQ(r.File, xml_);
  EXPECT_TRUE(r.DefaultsWritten);
  EXPECT_FALSE(r.FromUserFile());
  EXPECT_TRUE(KeptFiles().empty());
  // The next start reads the file the first one wrote.
  TConfig again("tarnix.xml");
  again.Load();
  EXPECT_EQ(again.LoadResult.State, TConfigState::Read);
  EXPECT_TRUE(again.LoadResult.FromUserFile());
  // An ordinary load has nothing to tell, so the description is empty, unlike after a file that
  // was kept aside.
  EXPECT_TRUE(again.LoadResult.Describe().empty());
}

// The user's own file: scan options that name one folder and nothing else.
std::string UserFile() {
  // Level 3, cookies off, fixed drives off and chosen folders on all differ from the defaults. A
  // fall back to those would thus be seen, and it would turn the scan of one folder into one of
  // all fixed drives.
  return ValidFile("<log><level>3</level></log><core><cookies><enabled>false</enabled></cookies>"
                   "<system><fixeddrives>false</fixeddrives><selfolders>true</selfolders>"
                   "<addfolders>C:\\Users\\me\\Junk</addfolders><addexts>*.bak</addexts></system></core>");
}

struct TBrokenCase {
  const char* label;
  // A std::string and not a C string, because the cases with random bytes and NULs must keep their
  // full length.
  std::string bytes;
  const char* problem;  // part of LoadResult.Problem
};

class ConfigBrokenTest : public ConfigTest, public ::testing::WithParamInterface<TBrokenCase> {};

// A file that exists but cannot be read is never overwritten: it is kept aside, whole, under a
// name with the time, and the load says so; the defaults then take its place.
TEST_P(ConfigBrokenTest, IsKeptAsideWholeAndTheLoadSaysSo) {
  const TBrokenCase& c = GetParam();
  WriteAll(xml_, c.bytes);
  TConfig config("tarnix.xml");
  config.Load();
  const TConfigLoadResult& r = config.LoadResult;
  EXPECT_EQ(r.State, TConfigState::Unreadable) << c.label;
  EXPECT_EQ(r.StateName(), "unreadable");
  EXPECT_FALSE(r.FromUserFile());
  EXPECT_NE(r.Problem.find(c.problem), std::string::npos) << r.Problem;
  // One comparison proves two things: exactly one file lies beside the configuration, and it is
  // the one that the result names. A leftover temporary file would fail here too.
  ASSERT_EQ(KeptFiles(), std::vector<std::string>{r.KeptAs}) << c.label;
  EXPECT_TRUE(EndsWith(r.KeptAs, ".unreadable")) << r.KeptAs;
  // EXPECT_TRUE on the comparison keeps the contents out of the failure message; they can be
  // binary, or larger than MAX_DOCUMENT_BYTES.
  EXPECT_TRUE(ReadAll(r.KeptAs) == c.bytes) << "the user's bytes, all of them";
  EXPECT_TRUE(r.DefaultsWritten);
  EXPECT_EQ(SavedFile(), DefaultFile());
  EXPECT_EQ(config.Options.LogLevel, 6);
  EXPECT_NE(r.Describe().find(r.KeptAs), std::string::npos) << r.Describe();
}

std::string Truncated() {
  // A file the program wrote, cut as a kill in the middle of an in-place save would leave it.
  std::string whole;
  {
    TConfig written("probe.xml");
    written.Options.Core.System.AddFolders = "C:\\Users\\me\\Junk";
    written.Save();
    whole = ReadAll(ProgramFolder() + "probe.xml");
    ::DeleteFileA((ProgramFolder() + "probe.xml").c_str());
  }
  // The saved file must be longer than 700 bytes for this to cut anything. If it were shorter,
  // substr would return it whole, and the case would fail because the file could be read.
  return whole.substr(0, 700);
}

std::string RandomBytes() {
  // The fixed seed gives the same 3000 bytes in every run, so a failure can be repeated.
  std::mt19937 gen(7);
  std::string s(3000, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// The last file is well-formed, since a comment may follow the root element; only its size is
// wrong. That is why it expects another problem text than the four before it.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigBrokenTest,
    ::testing::Values(TBrokenCase{"cut at 700 bytes", Truncated(), "not well-formed"},
                      TBrokenCase{"random bytes", RandomBytes(), "not well-formed"},
                      TBrokenCase{"NULs", std::string(4096, '\0'), "not well-formed"},
                      TBrokenCase{"empty", "", "not well-formed"},
                      TBrokenCase{"too large for the parser",
                                  UserFile() + "<!--" + std::string(TXMLFile::MAX_DOCUMENT_BYTES, 'x') + "-->",
                                  "larger than"}),
    [](const ::testing::TestParamInfo<TBrokenCase>& i) {
      // Google Test refuses spaces in names, so "cut at 700 bytes" becomes "cut_at_700_bytes". Two
      // labels that differ only in such characters would collide.
      std::string n = i.param.label;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(ConfigTest, UnreadableFileThatCannotBeKeptAsideIsLeftAsItIs) {
  const std::string bytes = "<application title=\"tarnix pro\"";
  WriteAll(xml_, bytes);
  // Another program holds it without delete sharing: it can be read, but not renamed.
  THandle hold(::CreateFileA(xml_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr));
  ASSERT_TRUE(hold.Valid());
  TConfig config("tarnix.xml");
  config.Load();
  // Held until the load is over, so the renaming has to fail, and released before TearDown, whose
  // delete would be refused for the same reason.
  hold.Reset();
  EXPECT_EQ(config.LoadResult.State, TConfigState::Unreadable);
  EXPECT_EQ(config.LoadResult.KeptAs, "");
  // With the user's file still in its place the defaults must not be written, since that would
  // destroy the only copy. An empty KeptAs is how the result says that nothing was moved.
  EXPECT_FALSE(config.LoadResult.DefaultsWritten);
  EXPECT_EQ(ReadAll(xml_), bytes) << "not overwritten";
  EXPECT_EQ(config.Options.LogLevel, 6) << "the defaults, in memory only";
  EXPECT_TRUE(KeptFiles().empty());
}

TEST_F(ConfigTest, FileOfAnotherVersionIsKeptAsideBeforeItIsReplaced) {
  const std::string other = "<application title=\"tarnix pro\" version=\"1.1\"><options><log><level>2</level></log>"
                            "</options></application>";
  WriteAll(xml_, other);
  TConfig config("tarnix.xml");
  config.Load();
  const TConfigLoadResult& r = config.LoadResult;
  EXPECT_EQ(r.State, TConfigState::Reset);
  EXPECT_EQ(r.StateName(), "reset");
  EXPECT_FALSE(r.FromUserFile());
  // A file of another version is good XML and may hold settings that matter to the user, so it
  // gets the same care as an unreadable one: kept whole first, replaced second.
  ASSERT_EQ(KeptFiles(), std::vector<std::string>{r.KeptAs});
  EXPECT_EQ(ReadAll(r.KeptAs), other);
  EXPECT_EQ(SavedFile(), DefaultFile());
}

// A run that must not make options of its own (the console) gets the defaults in memory only:
// a missing file stays missing, an unusable one is still kept aside and nothing takes its place,
// so the next load says the same again instead of reading defaults as the user's file.
TEST_F(ConfigTest, WithoutWriteDefaultsNoFileTakesTheUsersPlace) {
  const struct {
    const char* label;
    const char* bytes;  // null: no file
    TConfigState state;
  } cases[] = {
      {"missing", nullptr, TConfigState::Missing},
      {"unreadable", "<application title=\"tarnix pro\"", TConfigState::Unreadable},
      {"another version", "<application title=\"tarnix pro\" version=\"1.1\"><options/></application>",
       TConfigState::Reset},
  };
  for (const auto& c : cases) {
    ::DeleteFileA(xml_.c_str());
    // The copy kept aside by the previous case must go, or the count at the end of this case would
    // be one too high.
    for (const std::string& k : KeptFiles()) ::DeleteFileA(k.c_str());
    if (c.bytes) WriteAll(xml_, c.bytes);
    // The first run meets the file and moves it aside. Since nothing takes its place, the second
    // run finds no file and reports Missing in all three cases.
    for (int run = 0; run < 2; ++run) {
      TConfig config("tarnix.xml");
      // Load acts on this flag, so it has to be set before the call.
      config.WriteDefaults = false;
      config.Load();
      const TConfigLoadResult& r = config.LoadResult;
      EXPECT_EQ(r.State, run == 0 ? c.state : TConfigState::Missing) << c.label << " run " << run;
      EXPECT_FALSE(r.FromUserFile()) << c.label;
      EXPECT_FALSE(r.DefaultsWritten) << c.label;
      EXPECT_FALSE(FileExists(xml_)) << c.label << " run " << run;
      EXPECT_EQ(config.Options.LogLevel, 6) << "the defaults, in memory";
      if (run == 0 && c.bytes) {
        EXPECT_NE(r.Describe().find("no file is written"), std::string::npos) << r.Describe();
      }
    }
    // Still a single copy after two runs: the second load had nothing to keep aside.
    EXPECT_EQ(KeptFiles().size(), c.bytes ? 1u : 0u) << c.label;
  }
}

// A value of the wrong type takes its key's default; where the engine reads the key, the
// default may widen a scan or a clean, and the options are no longer the user's.
TEST_F(ConfigTest, ValuesOfTheWrongTypeAreNamedAndScanOnesMakeTheOptionsNotTheUsers) {
  // All four values are bad, but only two belong to keys that the engine reads. This is what
  // separates WrongKeys, which lists all four, from WrongScanKeys.
  WriteAll(xml_, ValidFile("<last><objsfound>12x</objsfound></last><scan><movereminrb>maybe</movereminrb></scan>"
                           "<log><maxretention>many</maxretention></log>"
                           "<core><system><daysolder>five</daysolder></system></core>"));
  TConfig config("tarnix.xml");
  config.Load();
  const TConfigLoadResult& r = config.LoadResult;
  EXPECT_EQ(r.State, TConfigState::Read);
  EXPECT_EQ(r.WrongKeys, (std::vector<std::string>{"last\\objsfound", "scan\\movereminrb", "log\\maxretention",
                                                  "core\\system\\daysolder"}));
  EXPECT_EQ(r.WrongScanKeys, (std::vector<std::string>{"scan\\movereminrb", "core\\system\\daysolder"}));
  // The state is still Read, because the file itself was fine. Code that must know whether the
  // options are the user's has to ask FromUserFile and not the state alone.
  EXPECT_FALSE(r.FromUserFile());
  EXPECT_EQ(r.StateName(), "wrong-type");
  EXPECT_NE(r.Describe().find("core\\system\\daysolder"), std::string::npos) << r.Describe();
  EXPECT_TRUE(KeptFiles().empty()) << "the file was read";
  EXPECT_FALSE(r.DefaultsWritten);

  // Keys the engine does not read leave the options the user's.
  WriteAll(xml_, ValidFile("<log><maxretention>many</maxretention></log>"));
  // The same object loads again, so this also shows that each load starts its result afresh: the
  // four keys from before are gone from the list.
  config.Load();
  EXPECT_EQ(config.LoadResult.WrongKeys, std::vector<std::string>{"log\\maxretention"});
  EXPECT_TRUE(config.LoadResult.FromUserFile());
}

// ---- Saves that are killed or run side by side ----

// Runs config_saver in this program folder; its exit code.
DWORD RunSaver(const std::string& args, HANDLE* started = nullptr) {
  // The command line is a local string, because CreateProcess takes a pointer to a writable
  // buffer. The quotes keep a program folder with spaces in one piece.
  std::string cmd = "\"" + ProgramFolder() + "config_saver.exe\" " + args;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, ProgramFolder().c_str(), &si, &pi))
    return 0xFFFFFFFF;
  ::CloseHandle(pi.hThread);
  // With `started` given, the call returns at once and 0 means only that the process runs. The
  // handle then belongs to the caller, who has to wait for it and close it.
  if (started) {
    *started = pi.hProcess;
    return 0;
  }
  ::WaitForSingleObject(pi.hProcess, 60000);
  // The wait ends after 60 seconds at the latest. For a process that still runs, Windows gives the
  // code 259, which is none of the codes the tests expect, so a hanging helper shows as a failure.
  DWORD code = 0xFFFFFFFF;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  return code;
}

TEST_F(ConfigTest, KillDuringTheSaveLeavesTheOldFileWhole) {
  WriteAll(xml_, UserFile());
  // Repeated, so that each later attempt also starts with the temporary files that earlier kills
  // may have left, and must not stumble over them.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_EQ(RunSaver("tarnix.xml kill 4"), 77u) << "killed at the write";
    TConfig config("tarnix.xml");
    config.Load();
    EXPECT_EQ(config.LoadResult.State, TConfigState::Read) << "attempt " << attempt;
    // The helper was to store level 4. Level 3 shows that the interrupted write never touched the
    // file under its real name.
    EXPECT_EQ(config.Options.LogLevel, 3) << "the old file, whole";
    EXPECT_EQ(config.Options.Core.System.AddFolders, "C:\\Users\\me\\Junk");
  }
  for (const std::string& kept : KeptFiles()) EXPECT_TRUE(EndsWith(kept, ".tmp~")) << "only what the kills left";
}

TEST_F(ConfigTest, TwoRunsSavingAtOnceLeaveOneWholeFileThatEveryLoadReads) {
  WriteAll(xml_, UserFile());
  HANDLE a = nullptr, b = nullptr;
  ASSERT_EQ(RunSaver("tarnix.xml loop 4 40", &a), 0u);
  ASSERT_EQ(RunSaver("tarnix.xml loop 5 40", &b), 0u);
  // These take over both handles and close them at the end of the test. The raw values in `both`
  // stay valid for the waiting until then.
  THandle ha(a), hb(b);
  HANDLE both[] = {a, b};
  int loads = 0;
  // Loads side by side with the saves: each finds a whole file of one of them.
  while (::WaitForMultipleObjects(2, both, TRUE, 0) == WAIT_TIMEOUT) {
    TConfig config("tarnix.xml");
    config.Load();
    ++loads;
    ASSERT_EQ(config.LoadResult.State, TConfigState::Read) << "load " << loads;
    // Level 3 is the file from before the first save, 4 and 5 come from the two helpers. Any other
    // level would mean mixed contents, or defaults in place of the file.
    EXPECT_TRUE(config.Options.LogLevel == 3 || config.Options.LogLevel == 4 || config.Options.LogLevel == 5);
  }
  DWORD codeA = 0, codeB = 0;
  ::GetExitCodeProcess(a, &codeA);
  ::GetExitCodeProcess(b, &codeB);
  // The helper returns 0 only if all its 40 saves succeeded, so a single save refused because the
  // other process or a load had the file open would fail here.
  EXPECT_EQ(codeA, 0u);
  EXPECT_EQ(codeB, 0u);
  TConfig config("tarnix.xml");
  config.Load();
  EXPECT_EQ(config.LoadResult.State, TConfigState::Read);
  // Level 3 is no longer possible, as both helpers have saved by now; which of the two came last
  // is open.
  EXPECT_TRUE(config.Options.LogLevel == 4 || config.Options.LogLevel == 5) << config.Options.LogLevel;
  // Each helper loads the whole file and changes only the level, so the folder must survive the 80
  // saves. If it is gone, one of them loaded defaults and stored them.
  EXPECT_EQ(config.Options.Core.System.AddFolders, "C:\\Users\\me\\Junk");
  EXPECT_TRUE(KeptFiles().empty()) << "no temporary file left, nothing kept aside";
}

}  // namespace
