// The community definitions reader over small entries: every key and flag, the header comments,
// and malformed lines and keys with the line numbers their diagnostics name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uCommunityDefs.h"
#include "uCommunityIds.h"

namespace tnx {
namespace {

// The enum value is used directly as an index, so the table must hold one name for each
// TCommunityHive enumerator, in the order of its declaration. A hive added to the enum without a
// name here would read past the end of the array. Since the short name is printed whatever was
// read, HKEY_USERS and HKU both come out as HKU.
std::string Hive(TCommunityHive h) {
  static const char* const kHives[] = {"HKCU", "HKLM", "HKU", "HKCR"};
  return kHives[static_cast<int>(h)];
}

// Written as number:hive\key, with |value added when HasValue is set. The flag decides, not an
// empty Value, so a path that wrongly claims a value shows up as a trailing bar.
// RegKey2=HKLM\Software\Full|LastRun gives 2:HKLM\Software\Full|LastRun, and a plain Detect
// without a number gives 0.
std::string Reg(const TCommunityRegPath& r) {
  return std::to_string(r.Number) + ":" + Hive(r.Hive) + "\\" + r.Key + (r.HasValue ? "|" + r.Value : "");
}

// The separator goes in front of every element but the first, so an empty list gives an empty
// string and a single element stands alone.
std::string Join(const std::vector<std::string>& v, const char* sep) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
  return s;
}

// Prints as many components as Parts says, so the precision that was read stays visible: 6.1 stays
// 6.1 and does not become 6.1.0, while 6.3.9600 shows all three. Parts must not exceed 3, the size
// of the array.
std::string Version(const TWinVersion& v) {
  const uint32_t p[3] = {v.Major, v.Minor, v.Build};
  std::string s;
  for (int i = 0; i < v.Parts; ++i) s += (i ? "." : "") + std::to_string(p[i]);
  return s;
}

// One entry as a line of text, every field that was read in a fixed order; empty fields left out.
std::string Dump(const TCommunityEntry& e) {
  std::string s = e.Name;
  // Zero counts as no LangSecRef and is left out, which is also how a value that is no number ends
  // up: LangSecRef=abc leaves no ref= in the expected line.
  if (e.LangSecRef) s += " ref=" + std::to_string(e.LangSecRef);
  if (!e.Section.empty()) s += " sec=" + e.Section;
  // The group is printed even when neither Section nor LangSecRef was read, because it is derived
  // and has a fallback. The cases fix the precedence: ref 3025 with Section=Games gives Games, ref
  // 3022 alone gives Internet, and the unlisted 3099 gives Other.
  s += " group=" + CommunityGroupName(e);
  // Nothing is sorted in this function, so the expected lines also test the order in which the
  // reader stores its keys: DetectFile12 written before DetectFile3 must still come out as df=3
  // and then df=12.
  for (const auto& d : e.Detects) s += " det=" + Reg(d);
  for (const auto& d : e.DetectFiles) s += " df=" + std::to_string(d.Number) + ":" + d.Path;
  // Either bound may be open, and the tilde is printed regardless, so that a lone version can be
  // told apart as minimum or maximum: 6.1| gives 6.1~ and |6.3 gives ~6.3.
  if (e.DetectOS.Present)
    s += " os=" + (e.DetectOS.HasMin ? Version(e.DetectOS.Min) : "") + "~" + (e.DetectOS.HasMax ? Version(e.DetectOS.Max) : "");
  // Indexed by the enum value, so the names must follow the order of TCommunitySpecial. The empty
  // first slot belongs to None, which the condition below keeps from being printed.
  static const char* const kSpecial[] = {"", "chrome", "mozilla", "thunderbird", "opera"};
  if (e.Special != TCommunitySpecial::None) s += std::string(" sp=") + kSpecial[static_cast<int>(e.Special)];
  // Kept apart from the detections that were read, since one bad line marks the entry even when
  // another is good: Good shows det=2 and det-malformed together.
  if (e.DetectionMalformed) s += " det-malformed";
  // Asks the entry itself instead of working it out from the fields above. In the cases a DetectOS
  // range alone still leaves an entry everywhere, while a detection that could not be read takes
  // the mark away; without that, a typing error in a Detect line would make an entry apply to
  // every machine.
  if (e.AppliesEverywhere()) s += " everywhere";
  if (e.Default) s += " default";
  if (!e.Warning.empty()) s += " warn=" + e.Warning;
  // REMOVESELF is expected to set Recurse as well, so such a key prints |R|S although its line
  // names the one flag. Patterns are joined with a bare semicolon, which shows that the blanks
  // around them were trimmed: "*.tmp ; Current Session" becomes "*.tmp;Current Session".
  for (const auto& k : e.FileKeys)
    s += " fk=" + std::to_string(k.Number) + ":" + k.Path + "|" + Join(k.Patterns, ";") + (k.Recurse ? "|R" : "") +
         (k.RemoveSelf ? "|S" : "");
  // Both PATHP and PATH come from a key written PATH: the first has patterns, the second covers
  // the whole folder. PATH|c:\a\b\| has an empty pattern list and so must print as PATH. The order
  // must match the enum of Kind. Registry exclusions are held in a list of their own and print as
  // rx= further down.
  static const char* const kKinds[] = {"FILE", "PATHP", "PATH"};
  for (const auto& x : e.ExcludeKeys)
    s += " ex=" + std::to_string(x.Number) + ":" + kKinds[static_cast<int>(x.Kind)] + ":" + x.Path +
         (x.Patterns.empty() ? "" : "|" + Join(x.Patterns, ";"));
  for (const auto& r : e.RegKeys) s += " rk=" + Reg(r);
  for (const auto& r : e.RegExcludes) s += " rx=" + Reg(r);
  return s;
}

// Entries keep the order of the definitions, and comparing the whole list also catches an entry
// that is missing or one too many.
std::vector<std::string> Dump(const TCommunityDefs& d) {
  std::vector<std::string> out;
  for (const auto& e : d.Entries) out.push_back(Dump(e));
  return out;
}

// Diagnostics stay in the order they were reported, which is not always line order. An entry
// dropped for an unreadable exclusion is reported after the exclusion itself, so "11: registry
// hive HKCC not allowed" comes before "10: entry B skipped".
std::vector<std::string> Diags(const TCommunityDefs& d) {
  std::vector<std::string> out;
  for (const auto& x : d.Diagnostics) out.push_back(std::to_string(x.Line) + ": " + x.Text);
  return out;
}

// The name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores. The text is a C string and ends at its first NUL, so input with an embedded NUL
// cannot be written as a case here.
struct TReadCase {
  const char* name;
  const char* text;
  std::vector<std::string> entries;
  std::vector<std::string> diagnostics;
};

class CommunityReadTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(CommunityReadTest, EntriesAndDiagnostics) {
  const TReadCase& c = GetParam();
  const TCommunityDefs d = ReadCommunityDefs(c.text);
  // Both lists are checked without stopping at the first failure, so a broken case shows its
  // entries and its diagnostics together. An empty diagnostics list demands that the reader
  // reported nothing.
  EXPECT_EQ(Dump(d), c.entries);
  EXPECT_EQ(Diags(d), c.diagnostics);
}

const TReadCase kReadCases[] = {
    {"Minimal",
     "[Vendor App *]\nLangSecRef=3021\nFileKey1=%AppData%\\Vendor\\App|*.log\n",
     {"Vendor App ref=3021 group=Applications everywhere fk=1:%AppData%\\Vendor\\App|*.log"},
     {}},
    {"EveryKey",
     "[Full *]\r\n"
     "LangSecRef=3029\r\n"
     "Section=Browsers\r\n"
     "Detect=HKCU\\Software\\Full\r\n"
     "Detect2=HKEY_LOCAL_MACHINE\\Software\\Full\\\r\n"
     "DetectFile=%LocalAppData%\\Full*\\full.exe\r\n"
     "DetectFile2=%ProgramFiles%\\Full\r\n"
     "DetectOS=6.1|10.0\r\n"
     "SpecialDetect=DET_CHROME\r\n"
     "Default=True\r\n"
     "Warning=Logs you out of every site.\r\n"
     "FileKey1=%LocalAppData%\\Full\\User Data\\*\\Cache|*.*|RECURSE\r\n"
     "FileKey2=%LocalAppData%\\Full\\Logs|*.log;*.tmp ; Current Session|REMOVESELF\r\n"
     "ExcludeKey1=FILE|%LocalAppData%\\Full\\Logs\\|keep.log;important*\r\n"
     "ExcludeKey2=PATH|%LocalAppData%\\Full\\User Data\\Default\\|*.db\r\n"
     "ExcludeKey3=PATH|%LocalAppData%\\Full\\Safe\\\r\n"
     "RegKey1=HKCU\\Software\\Full\\Recent\r\n"
     "RegKey2=HKLM\\Software\\Full|LastRun\r\n",
     {"Full ref=3029 sec=Browsers group=Browsers det=0:HKCU\\Software\\Full det=2:HKLM\\Software\\Full"
      " df=0:%LocalAppData%\\Full*\\full.exe df=2:%ProgramFiles%\\Full os=6.1~10.0 sp=chrome default"
      " warn=Logs you out of every site."
      " fk=1:%LocalAppData%\\Full\\User Data\\*\\Cache|*.*|R fk=2:%LocalAppData%\\Full\\Logs|*.log;*.tmp;Current Session|R|S"
      " ex=1:FILE:%LocalAppData%\\Full\\Logs\\|keep.log;important* ex=2:PATHP:%LocalAppData%\\Full\\User Data\\Default\\|*.db"
      " ex=3:PATH:%LocalAppData%\\Full\\Safe\\ rk=1:HKCU\\Software\\Full\\Recent rk=2:HKLM\\Software\\Full|LastRun"},
     {}},
    {"NumberedKeysInNumericOrderWithGaps",
     "[Gaps *]\nFileKey10=c:\\ten|*\nFileKey2=c:\\two|*\nFileKey1=c:\\one|*\nRegKey7=HKCU\\b\nRegKey3=HKCU\\a\n"
     "DetectFile12=c:\\d12\nDetectFile3=c:\\d3\n",
     {"Gaps group=Other df=3:c:\\d3 df=12:c:\\d12 fk=1:c:\\one|* fk=2:c:\\two|* fk=10:c:\\ten|* rk=3:HKCU\\a rk=7:HKCU\\b"},
     {}},
    {"KeysAndFlagsIgnoreCase",
     "[Case *]\nlangsecref=3023\nFILEKEY1=c:\\a|*.tmp|recurse\nfileKey2=c:\\b|*|RemoveSelf\ndefault=true\n"
     "specialdetect=det_opera\nexcludekey1=path|c:\\a\\keep\\\nregkey1=hkcu\\x|v\n",
     {"Case ref=3023 group=Multimedia sp=opera default fk=1:c:\\a|*.tmp|R fk=2:c:\\b|*|R|S ex=1:PATH:c:\\a\\keep\\"
      " rk=1:HKCU\\x|v"},
     {}},
    {"GroupsOfLangSecRef",
     "[A *]\nLangSecRef=3022\n[B *]\nLangSecRef=3031\n[C *]\nLangSecRef=3099\n[D *]\nLangSecRef=3025\nSection=Games\n",
     {"A ref=3022 group=Internet everywhere", "B ref=3031 group=Windows Store apps everywhere",
      "C ref=3099 group=Other everywhere", "D ref=3025 sec=Games group=Games everywhere"},
     {}},
    {"SpecialDetectFamilies",
     "[C *]\nSpecialDetect=DET_CHROME\n[M *]\nSpecialDetect=DET_MOZILLA\n[T *]\nSpecialDetect=DET_THUNDERBIRD\n"
     "[O *]\nSpecialDetect=DET_OPERA\n",
     {"C group=Other sp=chrome", "M group=Other sp=mozilla", "T group=Other sp=thunderbird", "O group=Other sp=opera"},
     {}},
    {"DetectOSRanges",
     "[Min *]\nDetectOS=6.1|\n[Max *]\nDetectOS=|6.3\n[Both *]\nDetectOS=5.1|6.3.9600\n",
     {"Min group=Other os=6.1~ everywhere", "Max group=Other os=~6.3 everywhere", "Both group=Other os=5.1~6.3.9600 everywhere"},
     {}},
    {"ExclusionWithEmptyPatternsKeepsTheWholeFolder",
     "[X *]\nFileKey1=c:\\a|*|RECURSE\nExcludeKey1=PATH|c:\\a\\b\\|\n",
     {"X group=Other everywhere fk=1:c:\\a|*|R ex=1:PATH:c:\\a\\b\\"},
     {}},
    {"NameWithoutTheConventionalMark",
     "[Plain]\nDefault=False\n[  Spaced *  ]\n[Star*]\n",
     {"Plain group=Other everywhere", "Spaced group=Other everywhere", "Star* group=Other everywhere"},
     {}},
    {"ByteOrderMarkAndLoneCarriageReturns",
     "\xEF\xBB\xBF[First *]\rFileKey1=c:\\a|*\r[Second *]\r\nDefault=True\r\n",
     {"First group=Other everywhere fk=1:c:\\a|*", "Second group=Other everywhere default"},
     {}},
    {"UnicodeNamesAndPaths",
     "[Caf\xC3\xA9 \xE2\x98\x95 *]\nFileKey1=%AppData%\\Caf\xC3\xA9|*.l\xC3\xB6g\n",
     {"Caf\xC3\xA9 \xE2\x98\x95 group=Other everywhere fk=1:%AppData%\\Caf\xC3\xA9|*.l\xC3\xB6g"},
     {}},

    // Malformed input: each bad line named, the rest of the entry and file used.
    {"LineWithoutEqualsAndUnknownKey",
     "[A *]\nFileKey1=c:\\a|*\nthis line is junk\nColour=blue\nFileKey2=c:\\b|*\n",
     {"A group=Other everywhere fk=1:c:\\a|* fk=2:c:\\b|*"},
     {"3: malformed line skipped", "4: unknown key Colour, skipped"}},
    {"KeysBeforeTheFirstEntry",
     "; Version: 1\nFileKey1=c:\\a|*\n[A *]\n",
     {"A group=Other everywhere"},
     {"2: key outside an entry skipped"}},
    {"BadFileKeys",
     "[A *]\nFileKey1=c:\\a\nFileKey2=c:\\b|\nFileKey3=c:\\c|*|EVERYTHING\nFileKey4=c:\\d|sub\\*.log\nFileKey=c:\\e|*\n"
     "FileKey5=|*.log\nFileKey999999=c:\\f|*\nFileKey6=\nFileKey7=c:\\ok|*\n",
     {"A group=Other everywhere fk=7:c:\\ok|*"},
     {"2: FileKey needs path|patterns, skipped", "3: no file patterns, skipped", "4: unknown FileKey flag EVERYTHING, skipped",
      "5: pattern sub\\*.log holds a path separator, skipped", "6: key FileKey needs a number, skipped",
      "7: FileKey needs path|patterns, skipped", "8: key number of FileKey999999 out of range, skipped",
      "9: key FileKey6 without a value, skipped"}},
    {"BadRegKeys",
     "[A *]\nRegKey1=HKCC\\Software\\A\nRegKey2=HKCU\\\nRegKey3=HKCU\nRegKey4=HKCU\\a|\nRegKey5=HKCU\\a\\\\b\n"
     "RegKey6=HKCU\\a|b|c\nRegKey7=HKLM\\Software\\A\n",
     {"A group=Other everywhere rk=7:HKLM\\Software\\A"},
     {"2: registry hive HKCC not allowed, skipped", "3: registry key names a whole hive, skipped",
      "4: registry key names a whole hive, skipped", "5: value name missing or malformed, skipped",
      "6: registry key has an empty component, skipped", "7: value name missing or malformed, skipped"}},
    // Every hive in its short and long form, and the registry exclusions of a key and of a
    // value; a registry exclusion that cannot be read drops its entry, as a file one does.
    {"RegistryForms",
     "[A *]\nRegKey1=HKU\\.DEFAULT\\Software\\A\nRegKey2=HKEY_USERS\\S-1-5-18\\Software\\B|v\n"
     "RegKey3=HKCR\\Applications\\a.exe\nRegKey4=HKEY_CLASSES_ROOT\\.abc\\OpenWithList|a\n"
     "RegKey5=HKEY_CURRENT_USER\\Software\\C\nExcludeKey2=reg|HKCU\\Software\\C|Keep\n"
     "ExcludeKey1=REG|HKCU\\Software\\C\\Kept\nFileKey1=c:\\a|*\n"
     "[B *]\nExcludeKey1=REG|HKCC\\Software\\B\nRegKey1=HKCU\\Software\\B\n"
     "[C *]\nExcludeKey1=REG|\nRegKey1=HKCU\\Software\\C\n",
     {"A group=Other everywhere fk=1:c:\\a|* rk=1:HKU\\.DEFAULT\\Software\\A rk=2:HKU\\S-1-5-18\\Software\\B|v "
      "rk=3:HKCR\\Applications\\a.exe rk=4:HKCR\\.abc\\OpenWithList|a rk=5:HKCU\\Software\\C "
      "rx=1:HKCU\\Software\\C\\Kept rx=2:HKCU\\Software\\C|Keep"},
     {"11: registry hive HKCC not allowed, skipped", "10: entry B skipped: its exclusion on line 11 cannot be read",
      "14: registry hive  not allowed, skipped", "13: entry C skipped: its exclusion on line 14 cannot be read"}},
    {"BadDetectionNeverAppliesEverywhere",
     "[Reg *]\nDetect=HKCC\\x\n[Os *]\nDetectOS=6.x|\n[Sp *]\nSpecialDetect=DET_NETSCAPE\n[Val *]\nDetect=HKCU\\x|v\n"
     "[Good *]\nDetect1=HKCU\\bad|x\nDetect2=HKCU\\good\n",
     {"Reg group=Other det-malformed", "Os group=Other det-malformed", "Sp group=Other det-malformed",
      "Val group=Other det-malformed", "Good group=Other det=2:HKCU\\good det-malformed"},
     {"2: registry hive HKCC not allowed, skipped", "4: DetectOS version 6.x malformed, skipped",
      "6: unknown SpecialDetect DET_NETSCAPE, skipped", "8: a detection key takes no value, skipped",
      "10: a detection key takes no value, skipped"}},
    {"BadSingleValues",
     "[A *]\nLangSecRef=abc\nDefault=yes\nDetectOS=6.1\nFileKey1=c:\\a|*\n",
     {"A group=Other det-malformed fk=1:c:\\a|*"},
     {"2: LangSecRef abc is no number, skipped", "3: Default yes is neither True nor False, skipped",
      "4: DetectOS needs min|max, skipped"}},
    {"RepeatedKeysKeepTheFirst",
     "[A *]\nFileKey1=c:\\first|*\nFileKey1=c:\\second|*\nDefault=True\ndefault=False\nWarning=one\nWarning=two\n",
     {"A group=Other everywhere default warn=one fk=1:c:\\first|*"},
     {"3: key FileKey1 repeated, skipped", "5: key default repeated, skipped", "7: key Warning repeated, skipped"}},
    {"UnreadableExclusionDropsTheEntry",
     "[Risky *]\nFileKey1=c:\\a|*|RECURSE\nExcludeKey1=FILE|c:\\a\\\nExcludeKey2=SOMETIMES|c:\\a\n[Next *]\n",
     {"Next group=Other everywhere"},
     {"3: no file patterns, skipped", "4: unknown ExcludeKey kind SOMETIMES, skipped",
      "1: entry Risky skipped: its exclusion on line 3 cannot be read"}},
    {"RepeatedNameKeepsTheFirstAndDropsTheKeysOfTheSecond",
     "[Same *]\nFileKey1=c:\\a|*\n[same *]\nFileKey2=c:\\evil|*\n",
     {"Same group=Other everywhere fk=1:c:\\a|*"},
     {"3: entry same repeats an earlier name, skipped"}},
    {"MalformedSectionLineDoesNotLendItsKeysToTheEntryBefore",
     "[A *]\nFileKey1=c:\\a|*\n[Broken *\nFileKey2=c:\\b|*\n[]\nFileKey3=c:\\c|*\n[ * ]\n",
     {"A group=Other everywhere fk=1:c:\\a|*"},
     {"3: malformed section line, entry skipped", "5: entry without a name skipped", "7: entry without a name skipped"}},
    {"NameWithAControlCharacter",
     "[Tab\there *]\nFileKey1=c:\\a|*\n[Next *]\n",
     {"Next group=Other everywhere"},
     {"1: entry name holds a control character, skipped"}},
    {"TextThatIsNotUtf8",
     "[A *]\nFileKey1=c:\\caf\xE9|*\nFileKey2=c:\\b|*\n",
     {"A group=Other everywhere fk=2:c:\\b|*"},
     {"2: not UTF-8 text, line skipped"}},
};

// The generator uses the case name as the suffix of the test, so a failure or a filter shows
// EntriesAndDiagnostics/BadRegKeys instead of an index that shifts when a case is inserted.
INSTANTIATE_TEST_SUITE_P(Cases, CommunityReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<TReadCase>& i) { return std::string(i.param.name); });

TEST(CommunityReadHeader, VersionAndEntryCountFromTheLeadingComments) {
  // The second Version comment stands after the first entry and must not replace the one in the
  // header, or the result would be 999. The declared count is written with a thousands comma,
  // which has to be dropped to give 4012.
  const TCommunityDefs d = ReadCommunityDefs(
      "; Version: 230601\r\n; # of entries: 4,012\r\n; a note\r\n[A *]\r\n; Version: 999\r\n");
  EXPECT_EQ(d.Version, "230601");
  EXPECT_EQ(d.DeclaredEntries, 4012);
  ASSERT_EQ(d.Entries.size(), 1u);
  // One entry was read where 4012 were declared, and this expects no complaint: the declared
  // number is passed on and not enforced.
  EXPECT_TRUE(d.Diagnostics.empty());

  const TCommunityDefs none = ReadCommunityDefs("[A *]\n");
  EXPECT_EQ(none.Version, "");
  // A missing count is -1, so it cannot be confused with a header that declares zero entries.
  EXPECT_EQ(none.DeclaredEntries, -1);
}

TEST(CommunityReadLimits, EntriesBeyondTheCategoryBlockAreSkipped) {
  std::string text;
  // The bound is inclusive, giving one entry more than fits. Each takes one line, so entry i is on
  // line i + 1 and the surplus one, numbered CAT_COMMUNITY_CAPACITY, is on line
  // CAT_COMMUNITY_CAPACITY + 1, the line the diagnostic has to name.
  for (int i = 0; i <= CAT_COMMUNITY_CAPACITY; ++i) text += "[E" + std::to_string(i) + " *]\n";
  const TCommunityDefs d = ReadCommunityDefs(text);
  EXPECT_EQ(d.Entries.size(), static_cast<size_t>(CAT_COMMUNITY_CAPACITY));
  // Asserted and not just expected, because the next line reads the first element.
  ASSERT_EQ(d.Diagnostics.size(), 1u);
  EXPECT_EQ(d.Diagnostics[0].Line, CAT_COMMUNITY_CAPACITY + 1);
}

TEST(CommunityDiagnostics, TraceLineNamesTheLine) {
  EXPECT_EQ(CommunityDiagnosticLine({12, "malformed line skipped"}), "Community definitions line 12: malformed line skipped");
}

TEST(CommunityEngineMask, BracketsBecomeLiteral) {
  // An opening bracket would start a character set in the mask, so it is wrapped in a set of its
  // own, [[], which matches just that bracket. The closing one needs no change, as no set is open
  // when it is reached.
  EXPECT_EQ(CommunityPatternToEngineMask("[Content_Types].xml"), "[[]Content_Types].xml");
  EXPECT_EQ(CommunityPatternToEngineMask("*.log"), "*.log");
  // By Windows custom *.* means every file, including names without a dot; a mask that took the
  // dot literally would miss those.
  EXPECT_EQ(CommunityPatternToEngineMask("*.*"), "*");
}

// What the id functions must say about one id. The registry flag goes with the community flag,
// since registry ids are part of the community block. The index is signed and wide so that it can
// hold -1 next to any real index.
struct TIdCase {
  int32_t id;
  bool script, community, registry;
  int64_t index;  // -1: none
};

TEST(CommunityIds, BlockLiesApartFromEveryOtherId) {
  // The rows sit on both sides of the block's edges. An entry has two ids with the same index, one
  // for files and one for the registry: CAT_COMMUNITY_FIRST + 9999 and CAT_COMMUNITY_REGISTRY +
  // 9999 both lead to entry 9999. The registry ids end the block, so its last id belongs to the
  // last possible entry.
  const TIdCase cases[] = {
      {1, false, false, false, -1},
      {22, false, false, false, -1},
      {256, true, false, false, -1},
      {511, true, false, false, -1},
      {512, false, false, false, -1},
      {CAT_COMMUNITY_FIRST - 1, false, false, false, -1},
      {CAT_COMMUNITY_FIRST, false, true, false, 0},
      {CAT_COMMUNITY_FIRST + 9999, false, true, false, 9999},
      {CAT_COMMUNITY_REGISTRY, false, true, true, 0},
      {CAT_COMMUNITY_REGISTRY + 9999, false, true, true, 9999},
      {CAT_COMMUNITY_LAST, false, true, true, CAT_COMMUNITY_CAPACITY - 1},
      {CAT_COMMUNITY_LAST + 1, false, false, false, -1},
  };
  for (const TIdCase& c : cases) {
    // Adds the id to any failure below, which would otherwise name a line shared by all rows.
    SCOPED_TRACE(c.id);
    EXPECT_EQ(IsScriptCategory(c.id), c.script);
    EXPECT_EQ(IsCommunityCategory(c.id), c.community);
    EXPECT_EQ(IsCommunityRegistryCategory(c.id), c.registry);
    size_t index = 0;
    // The return value alone tells whether the id has an entry; the index is compared just for ids
    // that should have one.
    EXPECT_EQ(CommunityEntryIndex(c.id, index), c.index >= 0);
    if (c.index >= 0) {
      EXPECT_EQ(index, static_cast<size_t>(c.index));
    }
  }
  // The rows that use 9999 rely on this too: with a smaller capacity they would no longer name a
  // valid entry.
  static_assert(CAT_COMMUNITY_CAPACITY >= 10000, "room for 10,000 entries");
  int32_t id = 0;
  // A round trip from entry to id and back, once for each kind of id. The steps are asserted
  // because the following ones use the id or index they fill in.
  ASSERT_TRUE(CommunityFilesCategory(4321, id));
  size_t back = 0;
  ASSERT_TRUE(CommunityEntryIndex(id, back));
  EXPECT_EQ(back, 4321u);
  ASSERT_TRUE(CommunityRegistryCategory(4321, id));
  EXPECT_TRUE(IsCommunityRegistryCategory(id));
  ASSERT_TRUE(CommunityEntryIndex(id, back));
  EXPECT_EQ(back, 4321u);
  // Valid indexes run from 0 to CAT_COMMUNITY_CAPACITY - 1, so the capacity itself is the first
  // that must be refused. Accepted, it would give a registry id beyond CAT_COMMUNITY_LAST, which
  // the table above expects to be no community id.
  EXPECT_FALSE(CommunityFilesCategory(CAT_COMMUNITY_CAPACITY, id));
  EXPECT_FALSE(CommunityRegistryCategory(CAT_COMMUNITY_CAPACITY, id));
}

}  // namespace
}  // namespace tnx
