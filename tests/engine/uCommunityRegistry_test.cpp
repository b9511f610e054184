// Registry objects of community entries in keys of the test's own: both views of HKLM, shared
// keys counted once, removal of keys with their subkeys and of single values.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uCommunityRegistry.h"
#include "uHandles.h"
#include "uUnicode.h"

namespace tnx {
namespace {

// TearDown deletes this key in HKLM and HKCU, so a test's key must lie below it to be removed.
// TearDown also spells the last part out as "TnxCommunityTest", so a new name has to be changed
// there too.
const char* const kMachineKey = "Software\\TnxCommunityTest";
const char* const kUserKey = "Software\\TnxCommunityTest";

// RegCreateKeyExW makes missing parents and opens a key that already exists, so a test can call
// this again on one key to add another value. A failed ASSERT here leaves this helper, not the
// calling test.
void CreateKey(HKEY hive, const std::string& key, REGSAM view, const char* value = nullptr) {
  TRegKey k;
  // The view flag is part of the access mask and selects the 64-bit or 32-bit registry. 0 leaves
  // the choice to the bitness of the process.
  ASSERT_EQ(::RegCreateKeyExW(hive, Widen(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, k.Put(), nullptr),
            ERROR_SUCCESS)
      << key;
  if (value) {
    const DWORD one = 1;
    ASSERT_EQ(::RegSetValueExW(k.Get(), Widen(value).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
  }
}

// Asks Windows directly and not the functions under test, so a removal is checked independently of
// them. Any failure to open counts as absent.
bool KeyIn(HKEY hive, const std::string& key, REGSAM view) {
  TRegKey k;
  return ::RegOpenKeyExW(hive, Widen(key).c_str(), 0, KEY_READ | view, k.Put()) == ERROR_SUCCESS;
}

// A missing key gives false as well as a missing value. A test that expects a value gone therefore
// also checks that something else in the key is still there.
bool ValueIn(HKEY hive, const std::string& key, const char* value, REGSAM view) {
  TRegKey k;
  if (::RegOpenKeyExW(hive, Widen(key).c_str(), 0, KEY_READ | view, k.Put()) != ERROR_SUCCESS) return false;
  return ::RegQueryValueExW(k.Get(), Widen(value).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

class CommunityRegistry : public ::testing::Test {
 protected:
  // Keys left by a run that was broken off would change the counts, so each test starts with the
  // same removal that ends it.
  void SetUp() override { TearDown(); }
  void TearDown() override {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, Widen(std::string(kMachineKey)).c_str());
      // RegDeleteTreeW takes no view flag. Opening the parent with the flag carries the view over
      // to the deletion below it.
      TRegKey soft;
      if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | view, soft.Put()) == ERROR_SUCCESS)
        ::RegDeleteTreeW(soft.Get(), L"TnxCommunityTest");
      ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, Widen(std::string(kMachineKey)).c_str(), view, 0);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, Widen(std::string(kUserKey)).c_str());
  }

  // Without a value name the path means the whole key, with one just that value. HasValue is what
  // tells them apart, so an empty name would still mean a value.
  static TCommunityRegPath Path(TCommunityHive hive, const std::string& key, const char* value = nullptr) {
    TCommunityRegPath p;
    p.Hive = hive;
    p.Key = key;
    if (value) {
      p.HasValue = true;
      p.Value = value;
    }
    return p;
  }
};

TEST_F(CommunityRegistry, MachineKeysOfEachViewAreFound) {
  const std::string only64 = std::string(kMachineKey) + "\\Only64";
  const std::string only32 = std::string(kMachineKey) + "\\Only32";
  CreateKey(HKEY_LOCAL_MACHINE, only64, KEY_WOW64_64KEY);
  CreateKey(HKEY_LOCAL_MACHINE, only32, KEY_WOW64_32KEY);
  // Without the view flag this 32-bit program would not see the 64-bit programs' key.
  ASSERT_FALSE(KeyIn(HKEY_LOCAL_MACHINE, only64, 0));
  // The call takes no view, so it has to look in both by itself: each of these keys exists in one
  // view only.
  EXPECT_TRUE(CommunityRegKeyExists(TCommunityHive::LocalMachine, only64));
  EXPECT_TRUE(CommunityRegKeyExists(TCommunityHive::LocalMachine, only32));
  EXPECT_FALSE(CommunityRegKeyExists(TCommunityHive::LocalMachine, std::string(kMachineKey) + "\\Neither"));

  const auto found64 = FindCommunityRegObjects(Path(TCommunityHive::LocalMachine, only64));
  ASSERT_EQ(found64.size(), 1u);
  // The object keeps the view it was found in, which removal needs to reach the same key again.
  EXPECT_EQ(found64[0].View, static_cast<uint32_t>(KEY_WOW64_64KEY));
  EXPECT_EQ(CommunityRegObjectName(found64[0]), "HKLM\\" + only64);
  const auto found32 = FindCommunityRegObjects(Path(TCommunityHive::LocalMachine, only32));
  ASSERT_EQ(found32.size(), 1u);
  // Only the 32-bit key is marked in its name. Without the mark, two keys at one path could not be
  // told apart in a list.
  EXPECT_EQ(CommunityRegObjectName(found32[0]), "HKLM\\" + only32 + " (32-bit)");
}

TEST_F(CommunityRegistry, OneKeyInBothViewsCountsOnceAndTwoKeysTwice) {
  const std::string shared = std::string(kUserKey) + "\\Shared";
  // HKCU\Software is shared by both views, so this key opens with either flag. Counting each
  // successful open would give 2 here.
  CreateKey(HKEY_CURRENT_USER, shared, 0);
  EXPECT_EQ(FindCommunityRegObjects(Path(TCommunityHive::CurrentUser, shared)).size(), 1u);

  const std::string both = std::string(kMachineKey) + "\\Both";
  // HKLM\Software is separate for each view, so the same path names two independent keys, and just
  // the first gets the value.
  CreateKey(HKEY_LOCAL_MACHINE, both, KEY_WOW64_64KEY, "Run");
  CreateKey(HKEY_LOCAL_MACHINE, both, KEY_WOW64_32KEY);
  EXPECT_EQ(FindCommunityRegObjects(Path(TCommunityHive::LocalMachine, both)).size(), 2u);
  // The value is only in the 64-bit key.
  const auto values = FindCommunityRegObjects(Path(TCommunityHive::LocalMachine, both, "Run"));
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].View, static_cast<uint32_t>(KEY_WOW64_64KEY));
  EXPECT_EQ(CommunityRegObjectName(values[0]), "HKLM\\" + both + "|Run");
  EXPECT_TRUE(FindCommunityRegObjects(Path(TCommunityHive::LocalMachine, both, "Missing")).empty());
}

TEST_F(CommunityRegistry, RemovalTakesExactlyTheObject) {
  const std::string app = std::string(kUserKey) + "\\App";
  // This call makes App and Recent on the way to Deep. The next two open the existing App and add
  // a value each.
  CreateKey(HKEY_CURRENT_USER, app + "\\Recent\\Deep", 0, "x");
  CreateKey(HKEY_CURRENT_USER, app, 0, "LastRun");
  CreateKey(HKEY_CURRENT_USER, app, 0, "Keep");
  std::string why;

  auto value = FindCommunityRegObjects(Path(TCommunityHive::CurrentUser, app, "LastRun"));
  ASSERT_EQ(value.size(), 1u);
  EXPECT_TRUE(RemoveCommunityRegObject(value[0], why)) << why;
  EXPECT_FALSE(ValueIn(HKEY_CURRENT_USER, app, "LastRun", 0));
  EXPECT_TRUE(ValueIn(HKEY_CURRENT_USER, app, "Keep", 0));
  EXPECT_TRUE(KeyIn(HKEY_CURRENT_USER, app + "\\Recent", 0));

  // Recent still holds Deep, and Windows' plain key deletion refuses a key with subkeys, so
  // removal has to take the tree.
  auto key = FindCommunityRegObjects(Path(TCommunityHive::CurrentUser, app + "\\Recent"));
  ASSERT_EQ(key.size(), 1u);
  EXPECT_TRUE(RemoveCommunityRegObject(key[0], why)) << why;
  EXPECT_FALSE(KeyIn(HKEY_CURRENT_USER, app + "\\Recent", 0));
  EXPECT_TRUE(ValueIn(HKEY_CURRENT_USER, app, "Keep", 0));
  // Gone already: nothing left to do, and that is success.
  EXPECT_TRUE(RemoveCommunityRegObject(key[0], why)) << why;
  // This differs from the call above: App still exists and only its value is missing, while there
  // the key itself was gone.
  EXPECT_TRUE(RemoveCommunityRegObject(value[0], why)) << why;
}

TEST_F(CommunityRegistry, RemovalInOneViewLeavesTheOther) {
  const std::string both = std::string(kMachineKey) + "\\Both";
  // Making Sub also makes Both in the 64-bit view, so the key to be removed there is not empty.
  CreateKey(HKEY_LOCAL_MACHINE, both + "\\Sub", KEY_WOW64_64KEY);
  CreateKey(HKEY_LOCAL_MACHINE, both, KEY_WOW64_32KEY);
  const auto found = FindCommunityRegObjects(Path(TCommunityHive::LocalMachine, both));
  ASSERT_EQ(found.size(), 2u);
  std::string why;
  // Relies on the 64-bit object coming first in the result; the two checks below fail if the order
  // changes.
  ASSERT_TRUE(RemoveCommunityRegObject(found[0], why)) << why;
  EXPECT_FALSE(KeyIn(HKEY_LOCAL_MACHINE, both, KEY_WOW64_64KEY));
  EXPECT_TRUE(KeyIn(HKEY_LOCAL_MACHINE, both, KEY_WOW64_32KEY));
}

TEST(CommunityRegObjectText, RoundTripsAndRefusesOtherText) {
  TCommunityRegObject value;
  value.Hive = TCommunityHive::LocalMachine;
  value.Key = "Software\\Vendor\\App";
  value.HasValue = true;
  // The bar is also what separates key and value in the displayed name, so the encoded text must
  // not be split at it.
  value.Value = "Last|Run";
  value.View = KEY_WOW64_32KEY;
  TCommunityRegObject key;
  key.Key = "Software\\Vendor";
  key.View = KEY_WOW64_64KEY;
  for (const TCommunityRegObject& o : {value, key}) {
    TCommunityRegObject back;
    ASSERT_TRUE(DecodeCommunityRegObject(EncodeCommunityRegObject(o), back));
    // Equal names cover hive, key and value together.
    EXPECT_EQ(CommunityRegObjectName(back), CommunityRegObjectName(o));
    EXPECT_EQ(back.View, o.View);
  }
  TCommunityRegObject ignored;
  // Lengths are given because the texts contain NULs, at which a plain literal would end. Refused
  // are empty text, the displayed form, the hive HKCR, the view 16, an empty key, and a NUL after
  // the key with nothing following.
  for (const std::string& bad : {std::string(), std::string("HKCU\\x"), std::string("64\0HKCR\0x", 9),
                                 std::string("16\0HKCU\0x", 9), std::string("64\0HKCU\0", 8),
                                 std::string("64\0HKCU\0x\0", 10)})
    EXPECT_FALSE(DecodeCommunityRegObject(bad, ignored)) << bad;
}

// HKCR is the merged view: a key in either Software\Classes counts for detection and is found
// where it is; HKU is HKEY_USERS as it is. A registry exclusion keeps a key and a value inside
// a key that is removed: its other values and subkeys are the objects instead.
TEST_F(CommunityRegistry, ClassesUsersAndExclusions) {
  const std::string classes = "Software\\Classes\\TnxCommunityTest";
  const std::string users = ".DEFAULT\\Software\\TnxCommunityTest";
  // These keys lie outside what the fixture's TearDown deletes. A destructor also runs when a
  // failed ASSERT leaves the test early.
  struct TCleanup {
    std::string classes, users;
    ~TCleanup() {
      for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
          TRegKey k;
          if (::RegOpenKeyExW(hive, Widen(classes).c_str(), 0, KEY_ALL_ACCESS | view, k.Put()) != ERROR_SUCCESS) continue;
          ::RegDeleteTreeW(k.Get(), nullptr);
          // With a null subkey the tree deletion empties the key but leaves the key itself. The
          // handle is closed first because Windows keeps a deleted key until its last handle is
          // closed.
          k.Reset();
          ::RegDeleteKeyExW(hive, Widen(classes).c_str(), view, 0);
        }
      }
      ::RegDeleteTreeW(HKEY_USERS, Widen(users).c_str());
      ::RegDeleteKeyW(HKEY_USERS, Widen(users).c_str());
    }
  } cleanup{classes, users};
  CreateKey(HKEY_LOCAL_MACHINE, classes + "\\MachineOnly", KEY_WOW64_64KEY, "v");
  CreateKey(HKEY_CURRENT_USER, classes + "\\Both", KEY_WOW64_64KEY);
  CreateKey(HKEY_LOCAL_MACHINE, classes + "\\Both", KEY_WOW64_64KEY);
  CreateKey(HKEY_USERS, users + "\\Key", KEY_WOW64_64KEY);

  EXPECT_TRUE(CommunityRegKeyExists(TCommunityHive::ClassesRoot, "TnxCommunityTest\\MachineOnly"));
  EXPECT_FALSE(CommunityRegKeyExists(TCommunityHive::ClassesRoot, "TnxCommunityTest\\Neither"));
  EXPECT_TRUE(CommunityRegKeyExists(TCommunityHive::Users, users + "\\Key"));

  const auto machine = FindCommunityRegObjects(Path(TCommunityHive::ClassesRoot, "TnxCommunityTest\\MachineOnly", "v"));
  ASSERT_EQ(machine.size(), 1u);
  // The search went through HKCR, but the object names the real hive, so removal acts on the key
  // that was found.
  EXPECT_EQ(CommunityRegObjectName(machine[0]), "HKLM\\" + classes + "\\MachineOnly|v");
  const auto both = FindCommunityRegObjects(Path(TCommunityHive::ClassesRoot, "TnxCommunityTest\\Both"));
  ASSERT_EQ(both.size(), 2u);
  // One object for each hive holding the key, the user's before the machine's.
  EXPECT_EQ(CommunityRegObjectName(both[0]), "HKCU\\" + classes + "\\Both");
  EXPECT_EQ(CommunityRegObjectName(both[1]), "HKLM\\" + classes + "\\Both");
  const auto user = FindCommunityRegObjects(Path(TCommunityHive::Users, users + "\\Key"));
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(CommunityRegObjectName(user[0]), "HKU\\" + users + "\\Key");
  // The found object goes through the record's text and is removed where it was found.
  TCommunityRegObject back;
  ASSERT_TRUE(DecodeCommunityRegObject(EncodeCommunityRegObject(user[0]), back));
  std::string why;
  EXPECT_TRUE(RemoveCommunityRegObject(back, why)) << why;
  EXPECT_FALSE(KeyIn(HKEY_USERS, users + "\\Key", KEY_WOW64_64KEY));

  // Exclusions inside a key: a subkey and a value kept, the rest found one by one.
  const std::string bags = std::string(kUserKey) + "\\Bags";
  CreateKey(HKEY_CURRENT_USER, bags, KEY_WOW64_64KEY, "Keep");
  CreateKey(HKEY_CURRENT_USER, bags, KEY_WOW64_64KEY, "Drop");
  CreateKey(HKEY_CURRENT_USER, bags + "\\1\\Shell", KEY_WOW64_64KEY);
  CreateKey(HKEY_CURRENT_USER, bags + "\\AllFolders\\Shell", KEY_WOW64_64KEY, "x");
  CreateKey(HKEY_CURRENT_USER, bags + "\\AllFolders\\Other", KEY_WOW64_64KEY);
  // One exclusion lies two levels below Bags, the other is a value directly in it, so the search
  // must both descend and split up the values.
  const std::vector<TCommunityRegPath> keep = {Path(TCommunityHive::CurrentUser, bags + "\\AllFolders\\Shell"),
                                               Path(TCommunityHive::CurrentUser, bags, "Keep")};
  std::vector<std::string> names;
  for (const TCommunityRegObject& o : FindCommunityRegObjects(Path(TCommunityHive::CurrentUser, bags), keep))
    names.push_back(CommunityRegObjectName(o));
  std::sort(names.begin(), names.end());
  const std::string k = "HKCU\\" + bags;
  // Subkey 1 holds nothing kept and is found whole, without its Shell listed. AllFolders holds a
  // kept key, so only Other is found in it. Bags and AllFolders are not objects themselves, as
  // removing either would take the kept Shell along.
  EXPECT_EQ(names, (std::vector<std::string>{k + "\\1", k + "\\AllFolders\\Other", k + "|Drop"}));
  // A key that is kept, or lies inside one that is, finds nothing.
  EXPECT_TRUE(FindCommunityRegObjects(Path(TCommunityHive::CurrentUser, bags + "\\AllFolders\\Shell"), keep).empty());
  EXPECT_TRUE(FindCommunityRegObjects(Path(TCommunityHive::CurrentUser, bags, "Keep"), keep).empty());
}

}  // namespace
}  // namespace tnx
