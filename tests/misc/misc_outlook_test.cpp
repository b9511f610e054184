// misc.dll through its table: Outlook through its automation interface, against the test double
// registered as "Outlook.Application" in the test prefix, and without any Outlook.
#include <gtest/gtest.h>

#include "MiscTestSupport.h"
#include "uSysUtils.h"

using namespace tnx;
using namespace tnx::test;

namespace {

const char kClsid[] = "{5441524E-4958-4F4C-8B00-444F55424C45}";

using TFill = void(__stdcall*)(LONG, LONG, LONG);
using TCount = LONG(__stdcall*)(LONG);
using TObjects = LONG(__stdcall*)();

// Registers the double under HKLM\Software\Classes for the test's length (Wine's class lookup
// does not read the per-user classes); the test loads the same DLL to fill and read its folders.
class OutlookDouble : public ::testing::Test {
 protected:
  void SetUp() override {
    dll_ = ProgramFolder() + "outlook_double.dll";
    SetRegString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Outlook.Application\\CLSID", "", kClsid);
    std::string server = std::string("Software\\Classes\\CLSID\\") + kClsid + "\\InprocServer32";
    SetRegString(HKEY_LOCAL_MACHINE, server, "", dll_);
    SetRegString(HKEY_LOCAL_MACHINE, server, "ThreadingModel", "Apartment");
    module_ = ::LoadLibraryA(dll_.c_str());
    ASSERT_NE(module_, nullptr);
    fill_ = reinterpret_cast<TFill>(reinterpret_cast<void*>(::GetProcAddress(module_, "OutlookDoubleFill")));
    count_ = reinterpret_cast<TCount>(reinterpret_cast<void*>(::GetProcAddress(module_, "OutlookDoubleCount")));
    objects_ = reinterpret_cast<TObjects>(reinterpret_cast<void*>(::GetProcAddress(module_, "OutlookDoubleObjects")));
    ASSERT_TRUE(fill_ && count_ && objects_);
  }
  void TearDown() override {
    Unregister();
    if (module_) ::FreeLibrary(module_);
  }
  static void Unregister() {
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\Outlook.Application");
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Classes\\Outlook.Application");
    std::string clsid = std::string("Software\\Classes\\CLSID\\") + kClsid;
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, clsid.c_str());
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, clsid.c_str());
  }

  std::string dll_;
  HMODULE module_ = nullptr;
  TFill fill_ = nullptr;
  TCount count_ = nullptr;
  TObjects objects_ = nullptr;
};

TEST_F(OutlookDouble, IsAvailableWhenItsClassIsRegistered) { EXPECT_TRUE(Misc().OutlookAvailable()); }

TEST_F(OutlookDouble, CountsItemsAndTheirSizes) {
  fill_(3, 4, 1000);
  fill_(23, 2, 70);
  int64_t count = -1, size = -1;
  ASSERT_TRUE(Misc().OutlookFolderCount(3, &count, &size));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(size, 4000);
  ASSERT_TRUE(Misc().OutlookFolderCount(23, &count, &size));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(size, 140);
  fill_(3, 0, 0);
  ASSERT_TRUE(Misc().OutlookFolderCount(3, &count, &size));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(objects_(), 0) << "every automation object is released";
}

TEST_F(OutlookDouble, EmptiesOnlyTheFolderAsked) {
  fill_(3, 5, 10);
  fill_(23, 3, 10);
  EXPECT_TRUE(Misc().OutlookEmptyFolder(3));
  EXPECT_EQ(count_(3), 0);
  EXPECT_EQ(count_(23), 3);
  // Junk items go the way Outlook deletes them: into the deleted items.
  EXPECT_TRUE(Misc().OutlookEmptyFolder(23));
  EXPECT_EQ(count_(23), 0);
  EXPECT_EQ(count_(3), 3);
  EXPECT_EQ(objects_(), 0);
}

TEST_F(OutlookDouble, RefusesOtherFolders) {
  int64_t count = -1, size = -1;
  EXPECT_FALSE(Misc().OutlookFolderCount(6, &count, &size));  // the inbox is never touched
  EXPECT_FALSE(Misc().OutlookEmptyFolder(6));
  EXPECT_EQ(count, 0);
}

TEST(OutlookMissing, IsUnavailableAndFails) {
  // No class registered (the double's test removes its registration at the end).
  ASSERT_FALSE(Misc().OutlookAvailable());
  int64_t count = -1, size = -1;
  EXPECT_FALSE(Misc().OutlookFolderCount(3, &count, &size));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(Misc().OutlookEmptyFolder(23));
}

}  // namespace
