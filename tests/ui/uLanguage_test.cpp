// Tests of TLanguage over lng.dll and over stand-ins that misbehave, and of the shipped language
// files against every key the program asks for.
#include "uLanguage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "uLngFile.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace {

// Language files written for one test into a folder of the test's program folder.
class LanguageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ProgramFolder() + "lngfiles\\";
    ::CreateDirectoryA(dir_.c_str(), nullptr);
  }
  // The files go first, since a folder can be removed only when it is empty. A test that puts
  // something here without Write has to delete it itself.
  void TearDown() override {
    for (const std::string& f : files_) ::DeleteFileA(f.c_str());
    ::RemoveDirectoryA(dir_.c_str());
  }
  // Binary mode keeps each "\r\n" as it is given. The stream is a temporary, so it is flushed and
  // closed at the end of that statement, before the path goes to a caller that opens the file.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + name;
    std::ofstream(path, std::ios::binary) << bytes;
    files_.push_back(path);
    return path;
  }
  // The file name is repeated in Name, File and the bbScan text, so an answer shows which language
  // it came from: "third.lng" gives "Name third.lng" and "Scan of third.lng". File= matches the
  // name on disk, which the lookups by file name rely on.
  std::string WriteLanguage(const std::string& file, const std::string& langId = "0410") {
    return Write(file, "[2.0.1]\r\n[Language]\r\nName=Name " + file + "\r\nFile=" + file + "\r\nLangId=" + langId +
                           "\r\n[Texts]\r\nbbScan=Scan of " + file + "\r\n");
  }
  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(LanguageFiles, ABrokenFileInTheMiddleIsLeftOut) {
  TLanguage lng;
  ASSERT_TRUE(lng.Loaded());
  EXPECT_TRUE(lng.Open(WriteLanguage("first.lng")));
  EXPECT_FALSE(lng.Open(Write("second.lng", "this is not a language file\r\n")));
  EXPECT_TRUE(lng.Open(WriteLanguage("third.lng")));
  // The refused file takes no index, so third.lng moves up to index 1, directly after first.lng.
  EXPECT_EQ(lng.Count(), 2);
  EXPECT_EQ(lng.FileOf(1), "third.lng");
  EXPECT_EQ(lng.NameOf(1), "Name third.lng");
  EXPECT_EQ(lng.VersionOf(1), "2.0.1");
  EXPECT_EQ(lng.GetString(1, "bbScan"), "Scan of third.lng");
  lng.CloseAll();
}

// The library takes ANSI paths: a folder outside the code page is reached by its short form, and
// the file name the language gives is UTF-8 in the program.
TEST_F(LanguageFiles, APathOutsideTheCodePageOpensAndTheFileNameIsUtf8) {
  const std::string folder = dir_ + "\xE6\x97\xA5\xE6\x9C\xAC-\xD0\xB4\\";  // 日本-д
  ASSERT_TRUE(::CreateDirectoryW(WidePath(folder).c_str(), nullptr));
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "a" of "ais" would become part of the escape.
  const std::string path = folder + "fran\xC3\xA7" "ais.lng";
  // In the file the ç is the single byte E7, while the path above spells it C3 A7. FileOf must
  // therefore convert what the language reports, and NameOf must hand its bytes on unchanged.
  const std::string bytes =
      "[2.0.1]\r\n[Language]\r\nName=Fran\xE7" "ais\r\nFile=fran\xE7" "ais.lng\r\nLangId=040C\r\n[Texts]\r\nbbScan=Analyser\r\n";
  {
    // The inner block ends the handle's life before Open runs. With share mode 0 nobody else can
    // open the file while this handle is held.
    THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(f.Valid());
    DWORD n = 0;
    ::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  }
  TLanguage lng;
  EXPECT_TRUE(lng.Open(path));
  EXPECT_EQ(lng.FileOf(0), "fran\xC3\xA7" "ais.lng");
  EXPECT_EQ(lng.IndexOfFile("fran\xC3\xA7" "ais.lng"), 0);
  EXPECT_EQ(lng.NameOf(0), "Fran\xE7" "ais") << "texts stay in the language's code page";
  // Neither the file nor its folder is listed in files_, so both are deleted here by their wide
  // paths. TearDown could not remove dir_ with a folder still inside.
  lng.CloseAll();
  ::DeleteFileW(WidePath(path).c_str());
  ::RemoveDirectoryW(WidePath(folder).c_str());
}

// With no language open, every index tried gives the null text, even 7. The range check of
// IndexesOutsideTheOpenLanguagesAreRangeErrors applies once a language is open.
TEST_F(LanguageFiles, NullTextBeforeAnyLanguageIsOpen) {
  TLanguage lng;
  EXPECT_EQ(lng.GetString(0, "bbScan"), "< null >");
  EXPECT_EQ(lng.GetString(7, "anything"), "< null >");
  EXPECT_FALSE(lng.HasLanguages());
}

// Indexes follow the order of opening, so dutch.lng is 1. A name that differs only in case, or an
// empty one, gives -1 and not an exception.
TEST_F(LanguageFiles, IndexOfFileIsCaseSensitive) {
  TLanguage lng;
  ASSERT_TRUE(lng.Open(WriteLanguage("english.lng")));
  ASSERT_TRUE(lng.Open(WriteLanguage("dutch.lng")));
  EXPECT_EQ(lng.IndexOfFile("dutch.lng"), 1);
  EXPECT_EQ(lng.IndexOfFile("Dutch.lng"), -1);
  EXPECT_EQ(lng.IndexOfFile("ENGLISH.LNG"), -1);
  EXPECT_EQ(lng.IndexOfFile(""), -1);
  lng.CloseAll();
}

// The second call finds nothing left to close. Afterwards the object answers as a new one does,
// with the null text for index 0, and the next language opened gets index 0 again.
TEST_F(LanguageFiles, CloseAllTwiceIsHarmless) {
  TLanguage lng;
  ASSERT_TRUE(lng.Open(WriteLanguage("a.lng")));
  lng.CloseAll();
  lng.CloseAll();
  EXPECT_EQ(lng.Count(), 0);
  EXPECT_FALSE(lng.HasLanguages());
  EXPECT_EQ(lng.GetString(0, "bbScan"), "< null >");
  EXPECT_TRUE(lng.Open(WriteLanguage("b.lng")));  // and it opens again afterwards
  EXPECT_EQ(lng.FileOf(0), "b.lng");
  lng.CloseAll();
}

TEST_F(LanguageFiles, IndexesOutsideTheOpenLanguagesAreRangeErrors) {
  TLanguage lng;
  ASSERT_TRUE(lng.Open(WriteLanguage("a.lng")));
  // With one language open the only valid index is 0, so 1 is the first index past the end and -1
  // the first below it.
  EXPECT_THROW(lng.GetString(1, "bbScan"), ERangeError);
  EXPECT_THROW(lng.GetString(-1, "bbScan"), ERangeError);
  EXPECT_THROW(lng.NameOf(1), ERangeError);
  EXPECT_THROW(lng.FileOf(-1), ERangeError);
  // EXPECT_THROW checks only the type, so the message is compared in a handler. ADD_FAILURE is
  // reached only when VersionOf returns normally.
  try {
    lng.VersionOf(5);
    ADD_FAILURE() << "no range error";
  } catch (const ERangeError& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
  lng.CloseAll();
}

// DefaultIndex gives 0 both with nothing open and with no default among the open languages, so 0
// alone does not prove that a language exists. HasLanguages tells the two apart.
TEST_F(LanguageFiles, DefaultIndexIsZeroWhenNoLanguageIsTheDefault) {
  // Two languages that are neither the user's nor English.
  const uint16_t primary = ::GetUserDefaultUILanguage() & 0x3FF;
  std::vector<std::string> ids;
  // The low ten bits of a language id are its primary language: 0x0410 gives 0x10, 0x0413 gives
  // 0x13 and 0x0416 gives 0x16. They differ, so at most one id is dropped as the user's own, and
  // ids[0] and ids[1] exist on every machine.
  for (const char* id : {"0410", "0413", "0416"})
    if ((std::stoul(id, nullptr, 16) & 0x3FF) != primary) ids.push_back(id);
  TLanguage lng;
  EXPECT_EQ(lng.DefaultIndex(), 0);
  ASSERT_TRUE(lng.Open(WriteLanguage("a.lng", ids[0])));
  ASSERT_TRUE(lng.Open(WriteLanguage("b.lng", ids[1])));
  EXPECT_EQ(lng.DefaultIndex(), 0);
  // The result is 2 on an English system as well, where 0x0409 is the user's own language and not
  // the fallback.
  ASSERT_TRUE(lng.Open(WriteLanguage("c.lng", "0409")));
  EXPECT_EQ(lng.DefaultIndex(), 2);  // English, the fallback
  lng.CloseAll();
}

TEST(Language, WithoutTheLibraryNothingOpens) {
  TLanguage lng("nosuchlibrary.dll");
  EXPECT_FALSE(lng.Loaded());
  // This is one of the shipped files, which OpenThroughTheLibrary opens with the real library, so
  // the refusal here comes from the library that did not load.
  EXPECT_FALSE(lng.Open(ProgramFolder() + "..\\..\\languages\\english.lng"));
  EXPECT_EQ(lng.Count(), 0);
  EXPECT_EQ(lng.GetString(0, "bbScan"), "< null >");
  EXPECT_EQ(lng.DefaultIndex(), 0);
  lng.CloseAll();
}

TEST(Language, LoadsTheLibraryOnlyFromTheProgramFolder) {
  // A copy in the current folder is not taken when the program folder has none.
  const std::string dir = ProgramFolder() + "elsewhere\\";
  // The copy gets a name of its own because lng.dll does exist in the program folder and would be
  // found there.
  const std::string planted = dir + "plantedlng.dll";
  ::CreateDirectoryA(dir.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA((ProgramFolder() + "lng.dll").c_str(), planted.c_str(), FALSE));
  // The current folder belongs to the whole process. It is put back for the tests that follow, and
  // because Windows does not remove a folder that is some process's current one.
  char old[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, old);
  ::SetCurrentDirectoryA(dir.c_str());
  {
    // Each TLanguage lives in its own block, so the second one is gone before the copy is deleted;
    // a DLL that is still loaded cannot be deleted.
    TLanguage lng("plantedlng.dll");
    EXPECT_FALSE(lng.Loaded());
  }
  {
    TLanguage lng(planted);  // a full path is taken as it is
    EXPECT_TRUE(lng.Loaded());
  }
  ::SetCurrentDirectoryA(old);
  ::DeleteFileA(planted.c_str());
  ::RemoveDirectoryA(dir.c_str());
}

// The stand-in fills whole buffers and reports counts of its own choosing.
TEST(LanguageCounts, TheCountDecidesTheLengthWhateverTheBufferHolds) {
  TLanguage lng("fakelng.dll");
  ASSERT_TRUE(lng.Loaded());
  ASSERT_TRUE(lng.Open("C:\\x\\fake.lng"));
  // The buffer is full of "X", yet only the five characters that the count reports are taken. A
  // negative count gives an empty text.
  EXPECT_EQ(lng.GetString(0, "count5"), "XXXXX");
  EXPECT_EQ(lng.GetString(0, "negative"), "");
  // A count beyond the buffer is held to the buffer.
  EXPECT_EQ(lng.GetString(0, "huge"), std::string(TLanguage::StringBufferSize, 'X'));
  EXPECT_EQ(lng.GetString(0, "bbScan"), "bbScan");
  EXPECT_EQ(lng.NameOf(0), "Name of fake.lng");
  EXPECT_EQ(lng.FileOf(0), "fake.lng");
  EXPECT_EQ(lng.VersionOf(0), "1.2.3");
  lng.CloseAll();
}

// Unlike GetString, which turns a negative count into an empty text, these three methods throw.
// IndexOfFile compares the file names the library reports, so it throws too.
TEST(LanguageCounts, ANegativeCountForNameFileOrVersionIsARangeError) {
  TLanguage lng("fakelng.dll");
  ASSERT_TRUE(lng.Open("C:\\x\\negative.lng"));
  EXPECT_THROW(lng.NameOf(0), ERangeError);
  EXPECT_THROW(lng.FileOf(0), ERangeError);
  EXPECT_THROW(lng.VersionOf(0), ERangeError);
  EXPECT_THROW(lng.IndexOfFile("negative.lng"), ERangeError);
  lng.CloseAll();
}

TEST(LanguageCounts, ClosesEachHandleOnceAndDefaultFollowsTheLibrary) {
  TLanguage lng("fakelng.dll");
  auto closes = reinterpret_cast<int32_t(__stdcall*)()>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("fakelng.dll"), "FakeCloseCount")));
  ASSERT_NE(closes, nullptr);
  ASSERT_TRUE(lng.Open("C:\\x\\one.lng"));
  EXPECT_FALSE(lng.Open("C:\\x\\broken.lng"));
  ASSERT_TRUE(lng.Open("C:\\x\\two-default.lng"));
  EXPECT_EQ(lng.Count(), 2);
  // broken.lng was refused and holds no index, so two-default.lng is at 1.
  EXPECT_EQ(lng.DefaultIndex(), 1);
  // The counter is read before and after and only the difference is tested, so closes made earlier
  // do not disturb the result. Two languages are open, hence 2, and the second CloseAll must add
  // nothing.
  int32_t before = closes();
  lng.CloseAll();
  EXPECT_EQ(closes() - before, 2);
  lng.CloseAll();
  EXPECT_EQ(closes() - before, 2);
}

class MissingExport : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingExport, FailsConstructionNamingTheExport) {
  const std::string exportName = GetParam();
  const std::string library = "fakelng_no" + exportName + ".dll";
  try {
    TLanguage lng(library);
    ADD_FAILURE() << "constructed without " << exportName;
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(std::string(e.what()), "Assertion failure (src\\main\\uLanguage, " + exportName + ")");
  }
  // C++ runs no destructor for an object whose constructor threw, so the constructor itself must
  // have released the library before the exception left it.
  EXPECT_EQ(::GetModuleHandleA(library.c_str()), nullptr) << "the library stays loaded";
}

INSTANTIATE_TEST_SUITE_P(Exports, MissingExport,
                         ::testing::Values("LngOpen", "LngClose", "LngGetString", "LngGetName", "LngGetFile",
                                           "LngGetVersion", "LngGetDefault"));

// ---------------------------------------------------------------------------------------------
// The shipped language files.

const char* const kShipped[] = {"dutch.lng", "english.lng", "italian.lng", "portbr.lng", "spanish.lng"};

std::string ShippedFolder() { return ProgramFolder() + "..\\..\\languages\\"; }

// Parses the file directly instead of through the library, which gives the tests the list of keys
// and the duplicates. A parse error is recorded as a failure, but the data is still returned and
// the calling test goes on.
TLngFileData ReadShipped(const std::string& file) {
  std::ifstream in(ShippedFolder() + file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  TLngFileData data;
  TLngError e = ParseLngFile(bytes.str(), data);
  EXPECT_EQ(e, TLngError::None) << file << ": " << LngErrorText(e);
  return data;
}

// The printf conversions of a text in order, and whether it holds a "%" that is none of them.
std::vector<std::string> Placeholders(const std::string& text, bool& stray) {
  std::vector<std::string> r;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // "%d of %s" gives "%d" and "%s". In "50% done" and in a text ending with "%" the sign is
    // stray, and "%%" counts as stray too.
    if (i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 's' || text[i + 1] == 'u')) {
      r.push_back(text.substr(i, 2));
      ++i;
    } else {
      // The flag is only ever set, never cleared, so the caller has to pass it in as false.
      stray = true;
    }
  }
  return r;
}

// Advance widths of Tahoma 8 pt at 96 dpi, the font of the windows, for estimating whether a
// caption fits its button; accented letters are as wide as their base letter.
int CaptionWidth(const std::string& text) {
  static const std::map<char, int> widths = {
      {'a', 5}, {'b', 6}, {'c', 5}, {'d', 6}, {'e', 6}, {'f', 3}, {'g', 6}, {'h', 6}, {'i', 2}, {'j', 3},
      {'k', 5}, {'l', 2}, {'m', 8}, {'n', 6}, {'o', 6}, {'p', 6}, {'q', 6}, {'r', 4}, {'s', 5}, {'t', 4},
      {'u', 6}, {'v', 5}, {'w', 8}, {'x', 5}, {'y', 5}, {'z', 5}, {'A', 6}, {'B', 6}, {'C', 6}, {'D', 7},
      {'E', 6}, {'F', 5}, {'G', 7}, {'H', 7}, {'I', 4}, {'J', 4}, {'K', 6}, {'L', 5}, {'M', 8}, {'N', 7},
      {'O', 7}, {'P', 6}, {'Q', 7}, {'R', 6}, {'S', 6}, {'T', 6}, {'U', 7}, {'V', 6}, {'W', 10}, {'X', 6},
      {'Y', 6}, {'Z', 6}, {' ', 3}, {'.', 3}, {'-', 4}};
  // The two strings run in parallel: the letter at position n of this one has its base letter at
  // position n of the next, so both must keep the same length of 24. For example E7 is at position
  // 5, and base[5] is "c", 5 pixels wide.
  static const std::string accented = "\xE0\xE1\xE2\xE3\xE4\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1\xF2\xF3\xF4\xF5\xF6\xF9\xFA\xFB\xFC";
  static const std::string base = "aaaaaceeeeiiiinooooouuuu";
  int w = 0;
  for (char c : text) {
    size_t a = accented.find(c);
    if (a != std::string::npos) c = base[a];
    auto it = widths.find(c);
    // A character without an entry, such as a digit, counts as 7 pixels. "Scan" comes to 6 + 5 + 5
    // + 6 = 22, well within the 60 of bbScan.
    w += it == widths.end() ? 7 : it->second;
  }
  return w;
}

// Room for the caption of each button: the top bar's beside its 32-pixel picture, the standard
// 75-pixel buttons, and the wider ones.
const std::map<std::string, int> kCaptionRoom = {
    {"bbHome", 60}, {"bbScan", 60}, {"bbSettings", 60}, {"bbHelp", 36},
    {"bbStop", 63}, {"bbClean", 63}, {"bbFinish", 63}, {"bbNext", 63}, {"bbSave", 63}, {"bbCancel", 63},
    {"bbClose", 63}, {"bbAdd", 63}, {"bbRemove", 63}, {"btnAboutOK", 63},
    {"FormUpdater.btnCheck", 63}, {"FormUpdater.btnUpdate", 63}, {"FormUpdater.btnClose", 63},
    {"FormUpdater.btnSelAll", 91}, {"btnScanNow", 88}, {"btnCheckUpdate", 88},
};

class ShippedLanguage : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedLanguage, HoldsEveryKeyWithTheEnglishPlaceholders) {
  const std::string file = GetParam();
  TLngFileData data = ReadShipped(file);
  TLngFileData english = ReadShipped("english.lng");
  EXPECT_EQ(data.File, file) << file << ": File= must be the file's own name";
  EXPECT_FALSE(data.Name.empty()) << file;
  EXPECT_LE(data.Name.size(), TLanguage::NameBufferSize) << file << ": name too long for the library's buffer";
  EXPECT_NE(data.LangId, 0) << file << ": no LangId";
  // The message is built only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(data.Duplicates.empty()) << file << ": key written twice: " << data.Duplicates.front();

  for (const std::string& key : LanguageKeys()) {
    const std::string* text = FindLngText(data, key);
    if (!text) {
      ADD_FAILURE() << file << " lacks the key " << key;
      // The checks below dereference text, so a missing key is reported and skipped, and the
      // remaining keys are still tested.
      continue;
    }
    EXPECT_FALSE(text->empty()) << file << ": empty text for " << key;
    EXPECT_LT(text->size(), TLanguage::StringBufferSize) << file << ": text too long for " << key;
    const std::string* en = FindLngText(english, key);
    ASSERT_NE(en, nullptr) << "english.lng lacks the key " << key;
    bool stray = false, enStray = false;
    // The order is compared as well as the kinds, because printf takes its arguments by position:
    // a translation that swaps "%s" and "%d" would read the wrong ones. A stray "%" in English is
    // reported when english.lng is itself the parameter.
    EXPECT_EQ(Placeholders(*text, stray), Placeholders(*en, enStray)) << file << ": placeholders of " << key;
    EXPECT_FALSE(stray) << file << ": a \"%\" that is no placeholder in " << key;
    auto room = kCaptionRoom.find(key);
    if (room != kCaptionRoom.end()) {
      EXPECT_LE(CaptionWidth(*text), room->second) << file << ": caption of " << key << " too wide: " << *text;
    }
  }
  // The loop only compares with English, so it would pass if every file had lost the "%d". This
  // check asks for it outright.
  const std::string* scanNeeded = FindLngText(data, "StartupStatus.ScanNeeded");
  ASSERT_NE(scanNeeded, nullptr);
  EXPECT_NE(scanNeeded->find("%d"), std::string::npos) << file << ": StartupStatus.ScanNeeded lacks %d";

  // The opposite direction: each key in the file must be one the program uses. Case is ignored, so
  // "bbscan" would match bbScan.
  for (const std::string& key : data.Keys) {
    bool known = false;
    for (const std::string& k : LanguageKeys()) known = known || LowerAZ(k) == LowerAZ(key);
    EXPECT_TRUE(known) << file << ": key the program never asks for: " << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguage, ::testing::ValuesIn(kShipped),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // extension is cut off: "portbr.lng" becomes "portbr".
                           std::string n(info.param);
                           return n.substr(0, n.find('.'));
                         });

TEST(ShippedLanguages, OpenThroughTheLibrary) {
  TLanguage lng;
  for (const char* file : kShipped) EXPECT_TRUE(lng.Open(ShippedFolder() + file)) << file;
  // A fatal check, because the loop below uses the same index for the open languages and for
  // kShipped, which agree only if all five opened in order.
  ASSERT_EQ(lng.Count(), 5);
  for (int32_t i = 0; i < lng.Count(); ++i) {
    EXPECT_EQ(lng.FileOf(i), kShipped[i]);
    EXPECT_FALSE(lng.VersionOf(i).empty()) << kShipped[i];
    EXPECT_NE(lng.GetString(i, "bbScan"), "bbScan") << kShipped[i];
  }
  EXPECT_EQ(lng.GetString(lng.IndexOfFile("english.lng"), "bbScan"), "Scan");
  EXPECT_EQ(lng.NameOf(lng.IndexOfFile("portbr.lng")), "Portugu\xEAs (Brasil)");
  lng.CloseAll();
}

}  // namespace
}  // namespace tnx
