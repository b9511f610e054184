// For the engine's tests: a fixture with an engine bound to misc.dll, a trace log of the test's
// own and a message sink, plus helpers to build folder items and to read what a scan found.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "uCore.h"
#include "uCoreFixture.h"
#include "uMessageSink.h"
#include "uStrUtils.h"
#include "uSysUtils.h"

namespace tnx {
namespace test {

inline std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class CoreTest : public ::testing::Test {
 protected:
  CoreTest() : trace_(CurrentTestName()) {}

  void SetUp() override {
    ASSERT_TRUE(BindMisc()) << "misc.dll beside the test program";
    FoundObjects.Clear();
    core_.Init.Trace = trace_.Get();
    core_.Init.Wnd = sink_.Wnd();
    core_.Init.Options.Main.ProgramFolder = ProgramFolder();
    core_.Operation = OPTYPE_SCAN;
  }

  // Whatever a test checked, the WM_CORE_FOUND counts it received add up to its records.
  void TearDown() override {
    ExpectFoundSumsMatch();
    FoundObjects.Clear();
  }

  // A folder item as a builder makes it (folder lower-cased, Nested true).
  TFolderItem* AddItem(const std::string& folder, int32_t type, const std::string& include, bool subFolders = false,
                       const std::string& extExclude = std::string(), const std::string& folderExclude = std::string()) {
    auto item = std::make_unique<TFolderItem>();
    item->Folder = item->Root = LowerAZ(folder);
    item->Type = type;
    item->Nested = true;
    item->SubFolders = subFolders;
    item->ExtInclude = std::make_unique<TStringList>(ParseDelimited(include, '|'));
    if (!extExclude.empty()) item->ExtExclude = std::make_unique<TStringList>(ParseDelimited(extExclude, '|'));
    if (!folderExclude.empty())
      item->FolderExclude = std::make_unique<TStringList>(ParseDelimited(folderExclude, '|'));
    core_.Items.push_back(std::move(item));
    return core_.Items.back().get();
  }

  // Stages 3 and 4 over the items added.
  void Walk() {
    ASSERT_TRUE(core_.CompileRoots());
    ASSERT_TRUE(core_.ProcessRoots());
    sink_.Drain();
  }

  static std::vector<std::string> Names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& p : paths) names.push_back(ExtractFileName(p));
    return names;
  }

  // The paths found below `prefix` (compared without regard to case), in list order.
  std::vector<std::string> FoundBelow(const std::string& prefix) const {
    std::vector<std::string> paths;
    for (const TFileRec* r : FoundObjects)
      if (r && StartsWith(LowerAZ(r->Path), LowerAZ(prefix))) paths.push_back(r->Path);
    return paths;
  }
  const TFileRec* FoundPath(const std::string& path) const {
    for (const TFileRec* r : FoundObjects)
      if (r && SameTextAZ(r->Path, path)) return r;
    return nullptr;
  }

  // The WM_CORE_FOUND counts sum up to the records added, and their sizes too.
  void ExpectFoundSumsMatch() {
    sink_.Drain();
    int64_t count = 0, size = 0;
    for (const TFileRec* r : FoundObjects) {
      if (!r) continue;
      count += EffectiveCount(r->Count);
      size += r->Size;
    }
    EXPECT_EQ(sink_.SumCount(WM_CORE_FOUND), count);
    EXPECT_EQ(sink_.SumSize(WM_CORE_FOUND), size);
  }

  TTestTrace trace_;
  TMessageSink sink_;
  TCore core_;
};

}  // namespace test
}  // namespace tnx
