// Application scripts: reading a section and its entries, writing "selected" back without
// touching the rest of the file, resolving script folders and tokens, builder 10, and the
// shipped script and definition files.
#include "uCoreTest.h"
#include "uAppScripts.h"
#include "uCustomDefine.h"
#include "uDefFiles.h"
#include "uIniFile.h"
#include "uMiscWrapper.h"
#include "uUnicode.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Several tests depend on details of this text. "Vendor App" has no "selected" key, so the default
// applies and SetSelected has to insert one. "Other" announces three items but lacks entry 1. The
// comment and blank lines show that rewriting leaves them alone. "{appdata}\\Vendor" is cut out by
// its length of 16 characters in the builder test.
const char kScript[] =
    "[1.0.0]\r\n"
    "\r\n"
    "; a comment that stays\r\n"
    "[Vendor App]\r\n"
    "version=2.1\r\n"
    "display=Vendor App cache\r\n"
    "items=2\r\n"
    "0.folder_include={appdata}\\Vendor\\Cache\r\n"
    "0.extension_include=*.tmp|*.dat\r\n"
    "0.extension_exclude=keep.dat\r\n"
    "0.folder_exclude=*\\Keep\\\r\n"
    "0.subfolder=1\r\n"
    "0.rem_emptyfolder=1\r\n"
    "1.folder_include={appinstall}\\Logs\r\n"
    "1.extension_include=*.log\r\n"
    "1.search_key=SOFTWARE\\Vendor\\App\r\n"
    "1.search_exe=app.exe\r\n"
    "\r\n"
    "[Other]\r\n"
    "selected=0\r\n"
    "items=3\r\n"
    "0.folder_include=c:\\x\\\r\n"
    "0.extension_include=*\r\n"
    "2.folder_include=c:\\y\\\r\n"
    "2.extension_include=*\r\n";

class CustomDefineTest : public CoreTest {
 protected:
  // The file name is fixed, so a second call in the same test replaces the script written by the
  // first.
  std::string WriteScript(const std::string& text = kScript) {
    const std::string file = dir_.Path() + "applications.script";
    WriteFile(file, text);
    return file;
  }
  TScratch dir_{"script", TScratch::DRIVE_C};
};

// Load keeps the texts as written: tokens are not resolved and lists are not split at their bars.
// A key missing from an entry reads as empty or false, as "1.subfolder" shows.
TEST_F(CustomDefineTest, LoadsTheSectionAndItsEntries) {
  TCustomDefine d(WriteScript(), "Vendor App");
  ASSERT_TRUE(d.Load());
  EXPECT_EQ(d.Version, "2.1");
  EXPECT_EQ(d.Display, "Vendor App cache");
  EXPECT_TRUE(d.Selected) << "selected by default";
  EXPECT_EQ(d.ItemCount, 2);
  ASSERT_EQ(d.Entries.size(), 2u);
  const TCustomInternal& e = d.GetEntry(0);
  EXPECT_TRUE(e.SubFolder);
  EXPECT_TRUE(e.RemEmptyFolder);
  EXPECT_EQ(e.FolderInclude, "{appdata}\\Vendor\\Cache");
  EXPECT_EQ(e.ExtensionInclude, "*.tmp|*.dat");
  EXPECT_EQ(e.ExtensionExclude, "keep.dat");
  EXPECT_EQ(e.FolderExclude, "*\\Keep\\");
  const TCustomInternal& f = d.GetEntry(1);
  EXPECT_FALSE(f.SubFolder);
  EXPECT_EQ(f.SearchKey, "SOFTWARE\\Vendor\\App");
  EXPECT_EQ(f.SearchExe, "app.exe");
}

// ItemCount is the number the script claims, while Entries holds what could be read. Entry 1 is
// absent, so reading ends after entry 0 and the complete entry 2 is never reached. Loops that run
// to ItemCount must therefore expect GetEntry to raise.
TEST_F(CustomDefineTest, ReadingStopsAtTheFirstIncompleteEntry) {
  TCustomDefine d(WriteScript(), "Other");
  ASSERT_TRUE(d.Load());
  EXPECT_FALSE(d.Selected);
  EXPECT_EQ(d.ItemCount, 3);
  EXPECT_EQ(d.Entries.size(), 1u);
  EXPECT_THROW(d.GetEntry(1), std::out_of_range);
  EXPECT_THROW(d.GetEntry(-1), std::out_of_range);
}

// An absent section loads successfully with its defaults, including Selected as true. It does
// nothing only because it has no items, so Selected alone does not show that a section exists.
TEST_F(CustomDefineTest, MissingSectionHasNoEntries) {
  TCustomDefine d(WriteScript(), "Nowhere");
  ASSERT_TRUE(d.Load());
  EXPECT_EQ(d.ItemCount, 0);
  EXPECT_TRUE(d.Entries.empty());
  EXPECT_TRUE(d.Selected);
}

TEST_F(CustomDefineTest, UnreadableFileRaises) {
  TCustomDefine d(dir_.Path() + "missing.script", "Vendor App");
  EXPECT_THROW(d.Load(), EFileError);
}

TEST_F(CustomDefineTest, SetSelectedRewritesOnlyThatKey) {
  const std::string file = WriteScript();
  TCustomDefine d(file, "Other");
  ASSERT_TRUE(d.Load());
  ASSERT_TRUE(d.SetSelected(true));
  EXPECT_TRUE(d.Selected);
  std::string expected = kScript;
  // Both texts are 10 characters long, so only the digit differs and the rest of the file can be
  // compared byte for byte.
  expected.replace(expected.find("selected=0"), 10, "selected=1");
  EXPECT_EQ(ReadTextFile(file), expected);

  // A section without the key gets it inside the section; every other line stays.
  TCustomDefine v(file, "Vendor App");
  // SetSelected works on the file itself and needs no Load before it.
  ASSERT_TRUE(v.SetSelected(false));
  const std::string text = ReadTextFile(file);
  const TIniText ini(text);
  EXPECT_FALSE(ini.ReadBool("Vendor App", "selected", true));
  EXPECT_TRUE(ini.ReadBool("Other", "selected", false));
  EXPECT_EQ(ini.ReadString("Vendor App", "1.search_exe", ""), "app.exe");
  std::string withoutKey = text;
  // Removes the inserted line: 10 characters and its CR LF make 12. "Other" already holds
  // selected=1 at this point, so the search can only hit the new key. What is left must equal the
  // file as it was before the insertion.
  withoutKey.erase(withoutKey.find("selected=0\r\n"), 12);
  EXPECT_EQ(withoutKey, expected);
  TCustomDefine again(file, "Vendor App");
  ASSERT_TRUE(again.Load());
  EXPECT_FALSE(again.Selected);
}

// Failure is returned, not raised as it is by Load, and no new script holding only this key may be
// created.
TEST_F(CustomDefineTest, SetSelectedOnAMissingFileFails) {
  TCustomDefine d(dir_.Path() + "missing.script", "X");
  EXPECT_FALSE(d.SetSelected(false));
  EXPECT_FALSE(Exists(dir_.Path() + "missing.script"));
}

// ResolveFolder and ResolveToken against the prefix's AppData folder.
class ResolveTest : public CoreTest {
 protected:
  // The tests work below the real AppData folder, because that is where the token leads. The
  // process tag in the name keeps test programs running at the same time out of each other's
  // folders, and TearDown removes the tree.
  void SetUp() override {
    CoreTest::SetUp();
    std::string appdata;
    ASSERT_TRUE(misc::GetFolder(MF_APPDATA, appdata));
    appdata_ = IncludeTrailingBackslash(appdata);
    vendor_ = "TnxCoreVendor" + ProcessTag();
    MakeDirs(appdata_ + vendor_ + "\\Cache\\");
  }
  void TearDown() override {
    RemoveTree(appdata_ + vendor_);
    CoreTest::TearDown();
  }
  std::string appdata_, vendor_;
};

// Tokens are matched without regard to case. The backslash after the token must not be doubled,
// and the result gets a closing one even though the script has none.
TEST_F(ResolveTest, TokenAndRestWithABackslash) {
  EXPECT_EQ(core_.ResolveFolder("{AppData}\\" + vendor_ + "\\Cache", "", ""), appdata_ + vendor_ + "\\Cache\\");
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "C_GetFolderCustomDefine : {AppData}\\" + vendor_ + "\\Cache"));
}

// The folder behind the token is joined with its own backslash, so a script may leave the
// separator out.
TEST_F(ResolveTest, TokenFollowedDirectlyByTheRest) {
  EXPECT_EQ(core_.ResolveFolder("{appdata}" + vendor_ + "\\", "", ""), appdata_ + vendor_ + "\\");
}

TEST_F(ResolveTest, TokenAlone) { EXPECT_EQ(core_.ResolveFolder("{appdata}", "", ""), appdata_); }

// The variable holds the vendor folder's name, so the expanded path exists; left unexpanded, it
// would name a folder that does not and give an empty result.
TEST_F(ResolveTest, EnvironmentIsExpandedAfterAToken) {
  ::SetEnvironmentVariableA("TNXVENDOR", vendor_.c_str());
  EXPECT_EQ(core_.ResolveFolder("{appdata}\\%TNXVENDOR%\\Cache\\", "", ""), appdata_ + vendor_ + "\\Cache\\");
  ::SetEnvironmentVariableA("TNXVENDOR", nullptr);
}

// Without a token there is no expansion: the percent signs stay in the text, and it is refused
// even though the variable is set. A full path is accepted as it stands and only gets its closing
// backslash.
TEST_F(ResolveTest, WithoutATokenTheTextIsTakenLiterally) {
  ::SetEnvironmentVariableA("TNXVENDOR", vendor_.c_str());
  EXPECT_EQ(core_.ResolveFolder("%TNXVENDOR%\\Cache", "", ""), "");
  EXPECT_EQ(core_.ResolveFolder(appdata_ + vendor_, "", ""), appdata_ + vendor_ + "\\");
  ::SetEnvironmentVariableA("TNXVENDOR", nullptr);
}

// Whatever cannot be resolved gives an empty string and does not raise, so the caller needs a
// single check. Bars are not accepted here although the extension lists use them: one entry names
// one folder. The name of 300 characters exceeds what Windows allows for a path component and must
// not be cut short to something else.
TEST_F(ResolveTest, MissingFolderUnknownTokenAndBarsGiveNothing) {
  EXPECT_EQ(core_.ResolveFolder("{appdata}\\" + vendor_ + "\\Nope", "", ""), "");
  EXPECT_EQ(core_.ResolveFolder("{nowhere}\\x", "", ""), "");
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Special Folder \"{nowhere}\" not define!"));
  EXPECT_EQ(core_.ResolveFolder("c:\\a|c:\\b", "", ""), "");
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not supported!"));
  EXPECT_EQ(core_.ResolveFolder("{appdata}\\" + std::string(300, 'x'), "", ""), "");
}

// For "{appinstall}" the folder comes from the registry key given as the second argument, here its
// InstallLocation value. The key starts with the short name of its root, "HKCU\\". The program
// named by the third argument really is in that folder.
TEST_F(ResolveTest, AppInstallFolderFromTheRegistry) {
  const std::string install = appdata_ + vendor_ + "\\";
  WriteFile(install + "app.exe", "MZ");
  TTempKey key(HKEY_CURRENT_USER, "Software\\TnxCoreVendor" + ProcessTag());
  key.SetString("InstallLocation", install);
  EXPECT_EQ(core_.ResolveToken("{appinstall}", "HKCU\\Software\\TnxCoreVendor" + ProcessTag(), "app.exe"), install);
  EXPECT_EQ(core_.ResolveFolder("{appinstall}\\Cache", "HKCU\\Software\\TnxCoreVendor" + ProcessTag(), "app.exe"),
            install + "Cache\\");
}

// Builder 10 turns the selected scripts into items.
TEST_F(ResolveTest, BuilderMakesItemsOfTheSelectedScripts) {
  const std::string file = appdata_ + vendor_ + "\\applications.script";
  // Points entry 0 to the test's own folder. "{appdata}\\Vendor" has 9 + 1 + 6 = 16 characters,
  // and only this first occurrence is replaced; the registry key in entry 1 keeps its text.
  WriteFile(file, std::string(kScript).replace(std::string(kScript).find("{appdata}\\Vendor"), 16,
                                               "{appdata}\\" + vendor_));
  TCustomDefine app(file, "Vendor App"), other(file, "Other");
  ASSERT_TRUE(app.Load());
  ASSERT_TRUE(other.Load());
  app.TypeId = CAT_CUSTOM + 0;
  other.TypeId = CAT_CUSTOM + 1;
  // The script says selected=0; this turns the section on in memory only, and the file is not
  // touched.
  other.Selected = true;
  TCustomDefineList defines{&app, &other};
  core_.Init.Options.Core.CustomDefines = &defines;
  ASSERT_TRUE(core_.CompileFolders());

  // Five entries are announced, two by "Vendor App" and three by "Other", and one is usable. The
  // others must each be reported without stopping the builder.
  ASSERT_EQ(core_.Items.size(), 1u);
  const TFolderItem& item = *core_.Items[0];
  // The item holds its folder in lower case, while the trace line checked below shows it as it was
  // resolved.
  EXPECT_EQ(item.Folder, LowerAZ(appdata_ + vendor_ + "\\Cache\\"));
  EXPECT_EQ(item.Root, item.Folder);
  EXPECT_EQ(item.Type, CAT_CUSTOM);
  EXPECT_TRUE(item.SubFolders);
  EXPECT_TRUE(item.RemEmpty);
  EXPECT_TRUE(item.Nested);
  EXPECT_EQ(*item.ExtInclude, (TStringList{"*.tmp", "*.dat"}));
  EXPECT_EQ(*item.ExtExclude, TStringList{"keep.dat"});
  EXPECT_EQ(*item.FolderExclude, TStringList{"*\\Keep\\"});

  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Item custom defines..."));
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Name: Vendor App"));
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Selected: True"));
  EXPECT_TRUE(trace_.Has(LVL_INFO, "Vendor App: ADD " + appdata_ + vendor_ + "\\Cache\\"));
  EXPECT_TRUE(trace_.Has(LVL_ERROR, "Vendor App Invalid Folder_Include : {appinstall}\\Logs"));
  // "items" = 3 with entry 1 missing: entry 0's folder does not exist, entries 1 and 2 are errors.
  EXPECT_TRUE(trace_.Has(LVL_ERROR, "Other Invalid Folder_Include : c:\\x\\"));
  // The builder runs up to the announced count and handles the exception for each entry
  // separately. That is why index 2 is reported as well, instead of the section ending at index 1.
  EXPECT_TRUE(trace_.Has(LVL_EXCEPT, "##### EXCEPTION: List index out of bounds (1)"));
  EXPECT_TRUE(trace_.Has(LVL_EXCEPT, "##### EXCEPTION: List index out of bounds (2)"));

  // The items of the first pass are freed here, so the empty list after the second can only come
  // from the cleared Selected flags.
  core_.FreeItems();
  app.Selected = false;
  other.Selected = false;
  ASSERT_TRUE(core_.CompileFolders());
  EXPECT_TRUE(core_.Items.empty());
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Selected: False"));
}

// A script names the folder whose files it removes: one that is not a full path, that climbs out
// of its token's folder, or that is a drive root or the Windows or system folder is refused.
struct TEscapeCase {
  const char* name;
  const char* folderInclude;  // "%V" stands for the test's vendor folder below AppData
  const char* why;            // the reason ResolveFolder writes
};

class ResolveEscapeTest : public ResolveTest, public ::testing::WithParamInterface<TEscapeCase> {};

// The result alone would not do, since a folder that merely does not exist gives an empty string
// too. The reason in the trace shows which check refused the text; it is compared as a prefix
// because the text in question follows it.
TEST_P(ResolveEscapeTest, IsRefusedWithItsReason) {
  std::string text = GetParam().folderInclude;
  const size_t v = text.find("%V");
  if (v != std::string::npos) text.replace(v, 2, vendor_);
  EXPECT_EQ(core_.ResolveFolder(text, "", ""), "") << text;
  bool traced = false;
  for (const auto& l : trace_.Lines())
    if (l.Level == LVL_WARNING && StartsWith(l.Text, GetParam().why)) traced = true;
  EXPECT_TRUE(traced) << text << ": " << GetParam().why;
}

// The rules are tried in a fixed order. Local AppData normally lies four levels below the drive,
// so four steps up end at "C:\\", and that is refused as a drive root before the token is
// considered. "%V\\..\\..\\.." goes down one level and up three, leaving the token's folder by
// two. "{sys}\\." is the system folder itself once the dot is resolved. The names become part of
// the test names and so must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Folders, ResolveEscapeTest,
    ::testing::Values(TEscapeCase{"CurrentFolder", ".", "Not a full path: "},
                      TEscapeCase{"ParentFolder", "..", "Not a full path: "},
                      TEscapeCase{"RootOfTheCurrentDrive", "\\", "Not a full path: "},
                      TEscapeCase{"Relative", "Vendor\\Cache", "Not a full path: "},
                      TEscapeCase{"StreamName", "c:\\tnx\\a:b", "Not a full path: "},
                      TEscapeCase{"ClimbsToTheDrive", "{localappdata}\\..\\..\\..\\..", "Not an application's folder: "},
                      TEscapeCase{"ClimbsOutOfItsToken", "{appdata}\\..\\Local", "Outside the folder of its token: "},
                      TEscapeCase{"ClimbsOutThroughItsOwnFolder", "{appdata}\\%V\\..\\..\\..",
                                  "Outside the folder of its token: "},
                      TEscapeCase{"DriveRoot", "C:\\", "Not an application's folder: "},
                      TEscapeCase{"WindowsFolder", "{win}", "Not an application's folder: "},
                      TEscapeCase{"SystemFolder", "{sys}\\.", "Not an application's folder: "},
                      TEscapeCase{"SystemFolderLiterally", "C:\\windows\\system32\\", "Not an application's folder: "}),
    [](const ::testing::TestParamInfo<TEscapeCase>& i) { return std::string(i.param.name); });

// The counterpart to the refusals: dots are not forbidden as such, only where they lead counts.
// "x\\.." cancels out, and the folder returned no longer contains either.
TEST_F(ResolveTest, DotsThatStayInsideTheTokensFolderAreResolved) {
  EXPECT_EQ(core_.ResolveFolder("{appdata}\\" + vendor_ + "\\x\\..\\.\\Cache", "", ""), appdata_ + vendor_ + "\\Cache\\");
}

// Run from the system folder, "." would name it, and a scan would offer its DLLs for removal.
TEST_F(ResolveTest, AScriptOfTheCurrentFolderAddsNoItemWhereverTheProgramRuns) {
  const std::string file = appdata_ + vendor_ + "\\applications.script";
  WriteFile(file, "[1.0.0]\r\n[Escape]\r\nitems=2\r\n0.folder_include=.\r\n0.extension_include=*\r\n"
                  "1.folder_include={localappdata}\\..\\..\\..\\..\r\n1.extension_include=*\r\n1.subfolder=1\r\n");
  TCustomDefine escape(file, "Escape");
  ASSERT_TRUE(escape.Load());
  escape.TypeId = CAT_CUSTOM;
  TCustomDefineList defines{&escape};
  core_.Init.Options.Core.CustomDefines = &defines;
  // The current folder belongs to the whole process, so it is saved here and put back before the
  // later tests run.
  wchar_t current[MAX_PATH + 1] = {};
  ::GetCurrentDirectoryW(MAX_PATH + 1, current);
  std::string system;
  ASSERT_TRUE(misc::GetFolder(MF_SYSTEM, system));
  ASSERT_TRUE(::SetCurrentDirectoryW(Widen(system).c_str()));
  // The result is kept in a variable and asserted only after the folder has been restored. An
  // assertion around the call would leave the test on failure with the system folder still
  // current.
  const bool compiled = core_.CompileFolders();
  ::SetCurrentDirectoryW(current);
  ASSERT_TRUE(compiled);
  EXPECT_TRUE(core_.Items.empty());
  // Both entries must be reported: the refusal of the first must not keep the builder from
  // examining the second.
  EXPECT_TRUE(trace_.Has(LVL_ERROR, "Escape Invalid Folder_Include : ."));
  EXPECT_TRUE(trace_.Has(LVL_ERROR, "Escape Invalid Folder_Include : {localappdata}\\..\\..\\..\\.."));
}

// A script is read as UTF-8 when it is valid UTF-8 and in the ANSI code page otherwise; the
// key the program writes back goes into the file in the file's own encoding.
TEST_F(CustomDefineTest, ScriptsInUtf8AndInTheAnsiCodePage) {
  const std::string utf8 = "[1.0.0]\r\n[\xE6\x97\xA5\xE6\x9C\xAC Caf\xC3\xA9]\r\ndisplay=Caf\xC3\xA9 cache\r\nselected=1\r\n";
  // The byte E9 would open a sequence of three bytes in UTF-8, but a "]" or a blank follows it.
  // The text is therefore not valid UTF-8 and is read in the ANSI code page.
  const std::string ansi = "[1.0.0]\r\n[Caf\xE9]\r\ndisplay=Caf\xE9 cache\r\nselected=1\r\n";  // 1252 here
  // The second half of the test holds only where E9 is the accented e, so a machine with another
  // code page stops here with a clear cause.
  ASSERT_EQ(::GetACP(), 1252u);

  const std::string uFile = WriteScript(utf8);
  TCustomDefine u(uFile, "\xE6\x97\xA5\xE6\x9C\xAC Caf\xC3\xA9");
  ASSERT_TRUE(u.Load());
  EXPECT_EQ(u.Display, "Caf\xC3\xA9 cache");
  ASSERT_TRUE(u.SetSelected(false));
  std::string expected = utf8;
  expected.replace(expected.find("selected=1"), 10, "selected=0");
  // Comparing the bytes shows that the section was found and nothing was converted on the way
  // back.
  EXPECT_EQ(ReadTextFile(uFile), expected);

  const std::string aFile = WriteScript(ansi);
  // The section is asked for in UTF-8 although the file has it in the code page, so names have to
  // be converted before they are compared.
  TCustomDefine a(aFile, "Caf\xC3\xA9");
  ASSERT_TRUE(a.Load());
  EXPECT_EQ(a.Display, "Caf\xC3\xA9 cache") << "UTF-8 in the program";
  ASSERT_TRUE(a.SetSelected(false));
  expected = ansi;
  expected.replace(expected.find("selected=1"), 10, "selected=0");
  EXPECT_EQ(ReadTextFile(aFile), expected) << "the file stays in its code page";
  TApplicationList list;
  std::string error;
  // The list is given the program folder and finds "defines\\applications.script" below it by
  // itself. The version line has the form of a section header but must not be listed as an
  // application, hence one entry.
  WriteFile(dir_.Path() + "defines\\applications.script", ansi);
  ASSERT_TRUE(list.Load(dir_.Path(), nullptr, error)) << error;
  ASSERT_EQ(list.List().size(), 1u);
  EXPECT_EQ(list.List()[0]->Section, "Caf\xC3\xA9");
}

// The count comes from a file and cannot be relied on. Two billion items without a single entry
// would otherwise mean an exception and a trace line for each. At least one line must appear so
// that the broken section is noticed, and 64 is the most that is accepted.
TEST_F(CustomDefineTest, AHugeItemCountDoesNotRunAway) {
  const std::string file = WriteScript("[1.0.0]\r\n[Broken]\r\nitems=2000000000\r\n");
  TCustomDefine d(file, "Broken");
  ASSERT_TRUE(d.Load());
  d.TypeId = CAT_CUSTOM;
  TCustomDefineList defines{&d};
  core_.Init.Options.Core.CustomDefines = &defines;
  ASSERT_TRUE(core_.CompileFolders());
  size_t errors = 0;
  for (const auto& l : trace_.Lines())
    if (l.Level == LVL_EXCEPT) ++errors;
  EXPECT_GE(errors, 1u);
  EXPECT_LE(errors, 64u);
}

// The shipped data of the program folder.
class ShippedDataTest : public CoreTest {
 protected:
  // The test program runs from T:\tests\<name>\; the program folder is T:\.
  std::string Defines() { return LowerAZ(ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(
                                    ExcludeTrailingBackslash(ProgramFolder()))))) + "defines\\"; }
};

TEST_F(ShippedDataTest, DefinitionFilesLoadWithoutErrorLines) {
  // Goes from the "defines" folder back to its parent: without the closing backslash,
  // "T:\\defines\\" has "defines" as its last part, and cutting that off leaves "T:\\".
  core_.Init.Options.Main.ProgramFolder = ExtractFilePath(ExcludeTrailingBackslash(Defines()));
  TCoreOptions& o = core_.Init.Options.Core;
  o.Cookies.Enabled = o.Cookies.UseDefault = true;
  o.WinTemp = true;
  o.System.UseDefExts = true;
  ASSERT_TRUE(core_.LoadCookieDefs());
  EXPECT_GT(core_.CookieDefs.size(), 50u);
  ASSERT_TRUE(core_.CompileFolders());
  // Graver levels have lower numbers, so a level above LVL_WARNING means the line is neither a
  // warning nor anything worse.
  for (const auto& l : trace_.Lines()) EXPECT_GT(l.Level, LVL_WARNING) << l.Text;
  EXPECT_TRUE(trace_.Has(LVL_INFO, "Item Windows logs: ADD"));

  for (const char* name : {"cookies.def", "extensions.def", "windows.def", "applications.script"}) {
    const TStringList lines = LoadLines(Defines() + name);
    ASSERT_FALSE(lines.empty()) << name;
    const std::string& v = lines[0];
    int a, b, c;
    char end;
    // The fourth conversion reads the character after the third number. A count of 4 thus proves
    // that something follows the version, and the next check that it is the closing bracket.
    EXPECT_EQ(std::sscanf(v.c_str(), "[%d.%d.%d%c", &a, &b, &c, &end), 4) << name << ": " << v;
    EXPECT_EQ(end, ']') << name;
  }
  for (const char* name : {"extensions.def", "windows.def"}) {
    TStringList lines = LoadLines(Defines() + name);
    // The version line is not a mask, and as one its brackets would be read as a set of
    // characters, so it goes before the checks.
    lines.erase(lines.begin());
    EXPECT_GE(lines.size(), 3u);
    for (const std::string& mask : lines) {
      EXPECT_FALSE(mask.empty()) << name;
      // Bars and quotes have a meaning in the lists of the options, and a stray blank would become
      // part of the mask and keep it from matching.
      EXPECT_EQ(mask.find_first_of(" \t|\""), std::string::npos) << name << ": " << mask;
      EXPECT_NO_THROW(TMask m(mask)) << name << ": " << mask;
    }
  }
}

TEST_F(ShippedDataTest, EveryApplicationSectionLoadsAndResolvesItsTokens) {
  const std::string file = Defines() + "applications.script";
  const TStringList sections = TIniText(ReadTextFile(file)).Sections();
  ASSERT_GT(sections.size(), 10u);
  for (const char* app : {"Google Chrome", "Microsoft Edge", "Mozilla Firefox", "Opera", "Brave",
                                 "Java", "Adobe Reader", "Microsoft Office", "VLC media player",
                                 "Windows Thumbnail Cache", "Windows Error Reporting"})
    EXPECT_NE(std::find(sections.begin(), sections.end(), app), sections.end()) << app;
  // Starts at 1 because the version line at the top of the file reads as the first section.
  for (size_t i = 1; i < sections.size(); ++i) {
    TCustomDefine d(file, sections[i]);
    ASSERT_TRUE(d.Load()) << sections[i];
    EXPECT_FALSE(d.Version.empty()) << sections[i];
    EXPECT_FALSE(d.Display.empty()) << sections[i];
    EXPECT_GT(d.ItemCount, 0) << sections[i];
    // Reading ends at the first incomplete entry, so equal numbers prove that no entry is missing
    // its keys or is numbered wrongly.
    EXPECT_EQ(d.Entries.size(), static_cast<size_t>(d.ItemCount)) << sections[i];
    for (const auto& e : d.Entries) {
      const std::string& f = e->FolderInclude;
      const size_t p1 = f.find('{'), p2 = f.find('}');
      // The token has to come first, so that every shipped folder depends on the user's own system
      // and none is a fixed path.
      ASSERT_TRUE(p1 == 0 && p2 != std::string::npos) << sections[i] << ": " << f;
      const std::string token = LowerAZ(f.substr(p1, p2 - p1 + 1));
      // Resolving this token needs the program itself, so the test would pass or fail depending on
      // what is installed on the machine.
      EXPECT_NE(token, "{appinstall}") << "needs an installed program: " << f;
      EXPECT_FALSE(core_.ResolveToken(token, e->SearchKey, e->SearchExe).empty()) << sections[i] << ": " << f;
      EXPECT_EQ(f.find('|'), std::string::npos) << f;
      for (const std::string* list : {&e->ExtensionInclude, &e->ExtensionExclude, &e->FolderExclude})
        for (const std::string& mask : ParseDelimited(*list, '|')) EXPECT_NO_THROW(TMask m(mask)) << mask;
      EXPECT_FALSE(ParseDelimited(e->ExtensionInclude, '|').empty()) << f;
    }
  }
  // An unknown token is traced as a warning, so this also catches trouble that the checks in the
  // loop did not see.
  for (const auto& l : trace_.Lines()) EXPECT_GT(l.Level, LVL_WARNING) << l.Text;
}

}  // namespace
