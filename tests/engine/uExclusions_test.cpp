// The user's exclusion list: what each kind of field stands for, and what it must not reach.
#include "uExclusions.h"

#include <gtest/gtest.h>

namespace tnx {
namespace {

TEST(UserExclusions, FoldersFilesAndMasksInTheFolderListsForm) {
  // Bars split the list only outside quotes: "E:\Odd|Name\" stays one field, so E:\Odd\f.tmp
  // matches nothing. The first literal ends in a bar because the two literals join into one list.
  const TUserExclusions x(
      "\"C:\\Users\\Ann\\My Projects\\\"|C:\\notes.txt|D:/Keep|*.xlsx|node_modules|C:\\Users\\*\\Thesis\\|D:\\*.bak|"
      "\"E:\\Odd|Name\\\"|[bad");
  // Near misses sit beside the hits: My Projects2 shares the folder's leading text but not its
  // whole name, and [bad matches only as plain text.
  const struct {
    const char* path;
    // Expected as typed but without quotes, so D:\Keep\x.tmp reports D:/Keep with its forward
    // slash.
    const char* field;  // null: not excluded
  } cases[] = {
      {"C:\\Users\\Ann\\My Projects\\a.tmp", "C:\\Users\\Ann\\My Projects\\"},
      {"c:\\users\\ann\\my projects", "C:\\Users\\Ann\\My Projects\\"},
      {"C:\\Users\\Ann\\My Projects\\sub\\", "C:\\Users\\Ann\\My Projects\\"},
      {"C:\\Users\\Ann\\My Projects2\\a.tmp", nullptr},
      {"C:\\notes.txt", "C:\\notes.txt"},
      {"C:\\notes.txt.bak", nullptr},
      {"D:\\Keep\\x.tmp", "D:/Keep"},
      {"D:\\keep\\sub\\", "D:/Keep"},
      {"D:\\Keeper\\x.tmp", nullptr},
      {"E:\\a\\Budget.XLSX", "*.xlsx"},
      {"E:\\a\\budget.xlsx.old", nullptr},
      {"E:\\src\\node_modules\\x\\y.tmp", "node_modules"},
      {"E:\\src\\node_modules_old\\y.tmp", nullptr},
      {"C:\\Users\\Bob\\Thesis\\draft.bak", "C:\\Users\\*\\Thesis\\"},
      {"D:\\x\\y.bak", "D:\\*.bak"},
      {"E:\\Odd|Name\\f.tmp", "E:\\Odd|Name\\"},
      {"E:\\Odd\\f.tmp", nullptr},
      {"F:\\[bad", "[bad"},
      {"F:\\bad", nullptr},
      {"F:\\b", nullptr},
  };
  for (const auto& c : cases) {
    std::string field;
    EXPECT_EQ(x.IsExcluded(c.path, &field), c.field != nullptr) << c.path << " (" << field << ")";
    // Comparing a std::string with a null pointer is undefined, so cases expecting no match stop
    // here.
    if (c.field) {
      EXPECT_EQ(field, c.field) << c.path;
    }
  }
}

TEST(UserExclusions, AnEmptyListOrEmptyFieldsExcludeNothing) {
  // Quoted nothing and bare blanks count as empty fields too.
  for (const char* list : {"", "|", "\"\"", "  |  "}) {
    const TUserExclusions x(list);
    EXPECT_TRUE(x.Empty()) << list;
    EXPECT_FALSE(x.IsExcluded("C:\\a.tmp")) << list;
  }
}

}  // namespace
}  // namespace tnx
