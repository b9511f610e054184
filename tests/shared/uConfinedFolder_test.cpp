// The confined-folder check over a table of resolved folders.
#include <gtest/gtest.h>

#include "uConfinedFolder.h"

namespace tnx {
namespace {

// Checks the exact verdict for a table of folder spellings, so a folder refused for the wrong
// reason fails as well. Each row pairs a folder with the variable folder it must stay under, and
// the test passes both to CheckConfinedFolder with one protected list shared by the whole table.
// Rows do not depend on each other, and a failing row does not stop the rest.
struct TConfinedCase {
  const char* folder;
  const char* variableFolder;
  TConfinedVerdict verdict;
};

TEST(ConfinedFolder, TableOfFolders) {
  const std::vector<std::string> protectedFolders = {"C:\\Windows", "c:\\windows\\system32\\", "C:\\Windows\\SysWOW64"};
  const TConfinedCase cases[] = {
      {"C:\\Users\\u\\AppData\\Local\\App\\Cache\\", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::Ok},
      {"c:\\users\\u\\appdata\\local\\app\\cache", "C:\\Users\\u\\AppData\\Local\\", TConfinedVerdict::Ok},
      {"C:\\Users\\u\\AppData\\Local\\", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::Ok},  // the folder itself
      {"C:\\Windows\\Temp\\", "C:\\Windows", TConfinedVerdict::Ok},
      {"C:/Users/u/AppData/Local/App/", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::Ok},
      {"d:\\Games\\Logs\\", "", TConfinedVerdict::Ok},  // no variable: nothing to stay under
      {"\\\\server\\share\\app\\", "", TConfinedVerdict::Ok},
      // Refused.
      {"C:\\", "C:", TConfinedVerdict::DriveRoot},
      {"c:", "", TConfinedVerdict::DriveRoot},
      {"\\\\server\\share\\", "", TConfinedVerdict::DriveRoot},
      {"C:\\Windows\\", "C:\\Windows", TConfinedVerdict::ProtectedFolder},
      {"c:\\WINDOWS", "", TConfinedVerdict::ProtectedFolder},
      {"C:\\Windows\\System32\\", "C:\\Windows", TConfinedVerdict::ProtectedFolder},
      {"C:\\Windows\\syswow64\\", "C:\\Windows", TConfinedVerdict::ProtectedFolder},
      {"C:\\Users\\u\\AppData\\Local\\..\\..\\", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::NotNormalised},
      {"C:\\Users\\u\\AppData\\Local\\.\\App\\", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::NotNormalised},
      {"C:\\Users\\u\\AppData\\Local\\App..\\", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::NotNormalised},
      {"C:\\Users\\u\\AppData\\Local\\App \\", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::NotNormalised},
      {"C:\\Users\\u\\AppData\\Local\\\\App\\", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::NotNormalised},
      {"C:\\Users\\u\\AppData\\LocalLow\\App\\", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::OutsideVariable},
      {"D:\\Users\\u\\AppData\\Local\\App\\", "C:\\Users\\u\\AppData\\Local", TConfinedVerdict::OutsideVariable},
      {"App\\Cache\\", "", TConfinedVerdict::NotFull},
      {"\\App\\Cache\\", "", TConfinedVerdict::NotFull},
      {"\\\\?\\C:\\Users\\u\\", "", TConfinedVerdict::NotFull},
      {"\\\\.\\C:\\Users\\", "", TConfinedVerdict::NotFull},
      {"\\\\server\\", "", TConfinedVerdict::NotFull},
      {"", "", TConfinedVerdict::NotFull},
  };
  for (const TConfinedCase& c : cases)
    EXPECT_EQ(CheckConfinedFolder(c.folder, c.variableFolder, protectedFolders), c.verdict)
        << c.folder << " under " << c.variableFolder;
  EXPECT_STREQ(ConfinedVerdictText(TConfinedVerdict::DriveRoot), "a drive root");
}

}  // namespace
}  // namespace tnx
