// For the clean's tests: the engine fixture with found-object records made the way a scan makes
// them, and a clean run that checks what the protocol promises: exactly the checked records are
// freed, the WM_CORE_CLEANED sums equal the removed records, and the end message comes last.
#pragma once

#include <map>

#include "uCoreTest.h"
#include "uUnicode.h"

namespace tnx {
namespace test {

class CleanTest : public CoreTest {
 protected:
  // Records made by hand have no WM_CORE_FOUND behind them: the scan's check does not apply.
  void TearDown() override { FoundObjects.Clear(); }

  // A record as the walk makes it (Count 1, the entry's size), checked unless said otherwise.
  TFileRec* AddRec(int32_t type, const std::string& path, const std::string& root, bool checked = true) {
    auto* r = new TFileRec;
    r->Type = type;
    r->Path = path;
    r->Root = LowerAZ(root);
    r->Checked = checked;
    r->Count = 1;
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &a)) {
      r->Attributes = a.dwFileAttributes;
      r->Size = static_cast<int64_t>((static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
    }
    FoundObjects.Add(r);
    return r;
  }
  // A record of an object that is no file (mail folders, histories).
  TFileRec* AddOther(int32_t type, const std::string& name, int64_t count, int64_t size) {
    auto* r = new TFileRec;
    r->Type = type;
    r->Name = name;
    r->Count = count;
    r->Size = size;
    r->Checked = true;
    FoundObjects.Add(r);
    return r;
  }

  // Runs a clean as the worker does and checks the protocol. Returns the result of Run.
  bool RunClean() {
    sink_.Drain();
    sink_.Clear();
    struct TBefore {
      const TFileRec* rec;
      bool checked;
      int64_t count, size;
    };
    std::vector<TBefore> before;
    for (const TFileRec* r : FoundObjects)
      before.push_back({r, r && r->Checked, r ? EffectiveCount(r->Count) : 0, r ? r->Size : 0});
    core_.Operation = OPTYPE_CLEAN;
    const bool result = core_.Run();
    sink_.Drain();
    EXPECT_EQ(FoundObjects.Count(), before.size()) << "a clean never adds or drops a slot";
    int64_t count = 0, size = 0;
    for (size_t i = 0; i < before.size() && i < FoundObjects.Count(); ++i) {
      if (!before[i].rec) {
        EXPECT_EQ(FoundObjects[i], nullptr);
        continue;
      }
      if (!before[i].checked) {
        EXPECT_EQ(FoundObjects[i], before[i].rec) << "an unchecked record is left alone";
      }
      if (FoundObjects[i]) continue;
      count += before[i].count;
      size += before[i].size;
    }
    EXPECT_EQ(sink_.SumCount(WM_CORE_CLEANED), count);
    EXPECT_EQ(sink_.SumSize(WM_CORE_CLEANED), size);
    EXPECT_EQ(sink_.Last().Message, WM_CORE_CLEANEND);
    EXPECT_EQ(sink_.CountOf(WM_CORE_CLEANEND), 1u);
    return result;
  }

  // The removed records: the slots emptied.
  size_t Removed() const {
    size_t n = 0;
    for (const TFileRec* r : FoundObjects)
      if (!r) ++n;
    return n;
  }
};

}  // namespace test
}  // namespace tnx
