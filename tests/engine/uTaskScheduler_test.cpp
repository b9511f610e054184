// The automatic clean's task in the test prefix's Task Scheduler: it appears in the product's
// folder, is replaced rather than doubled, and goes with its folder. The platform stores a task
// without its triggers and actions (README.md of the engine), so what is checked of a stored
// definition is what it keeps.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

#include <string>

#include "uComPtr.h"
#include "uSysUtils.h"
#include "uTaskScheduler.h"
#include "uUnicode.h"

using namespace tnx;

namespace {

enum class TFound { NoScheduler, NoFolder, EmptyFolder, Task };

// What the scheduler's library holds at the product's folder, asked of it directly.
TFound InProductFolder() {
  TComInit com;
  TComPtr<ITaskService> service;
  if (FAILED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService, service.PutVoid())))
    return TFound::NoScheduler;
  VARIANT e;
  ::VariantInit(&e);
  if (FAILED(service->Connect(e, e, e, e))) return TFound::NoScheduler;
  TComPtr<ITaskFolder> folder;
  BSTR path = ::SysAllocString(Widen(SCHEDULE_TASK_FOLDER).c_str());
  HRESULT hr = service->GetFolder(path, folder.Put());
  ::SysFreeString(path);
  if (FAILED(hr) || !folder) return TFound::NoFolder;
  TComPtr<IRegisteredTask> task;
  BSTR name = ::SysAllocString(Widen(SCHEDULE_TASK_NAME).c_str());
  hr = folder->GetTask(name, task.Put());
  ::SysFreeString(name);
  return SUCCEEDED(hr) && task ? TFound::Task : TFound::EmptyFolder;
}

class ScheduleTask : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(RemoveScheduleTask(error)) << error;
  }
  void TearDown() override {
    std::string error;
    RemoveScheduleTask(error);
  }
};

TEST_F(ScheduleTask, ASettingRegistersOneTaskInTheProductFolderAndNeverRemovesItWithTheFolder) {
  EXPECT_EQ(InProductFolder(), TFound::NoFolder);
  TScheduledTask found;
  std::string error;
  ASSERT_TRUE(FindScheduleTask(found, error)) << error;
  EXPECT_FALSE(found.Present);

  const struct {
    TScheduleKind kind;
    bool idle, mains;
  } settings[] = {
      {TScheduleKind::Daily, false, false},
      {TScheduleKind::Weekly, true, false},
      {TScheduleKind::Logon, false, true},
  };
  for (const auto& c : settings) {
    TSchedule s;
    s.Kind = c.kind;
    s.IdleOnly = c.idle;
    s.MainsOnly = c.mains;
    SCOPED_TRACE(ScheduleText(s));
    ASSERT_TRUE(ApplySchedule(s, ProgramFolder(), error)) << error;
    // Each setting replaces the task of the one before under the same name.
    EXPECT_EQ(InProductFolder(), TFound::Task);
    ASSERT_TRUE(FindScheduleTask(found, error)) << error;
    EXPECT_TRUE(found.Present);
    // The description is kept with the task: the setting reads back from the scheduler.
    EXPECT_TRUE(found.Known);
    EXPECT_TRUE(found.Schedule == s) << ScheduleText(found.Schedule);
    // The conditions are kept with the task; where the platform keeps the action too, it is the
    // console clean of this program folder.
    const auto has = [&](const std::string& t) { return found.Xml.find(t) != std::string::npos; };
    EXPECT_TRUE(has(std::string("<DisallowStartIfOnBatteries>") + (c.mains ? "true" : "false"))) << found.Xml;
    EXPECT_TRUE(has(std::string("<RunOnlyIfIdle>") + (c.idle ? "true" : "false"))) << found.Xml;
    if (has("<Command>")) {
      EXPECT_TRUE(has(ProgramFolder() + "tarnixc.exe</Command>")) << found.Xml;
    }
    if (has("<RunLevel>")) {
      EXPECT_TRUE(has("<RunLevel>HighestAvailable</RunLevel>")) << found.Xml;
    }
  }

  TSchedule never;
  ASSERT_TRUE(ApplySchedule(never, ProgramFolder(), error)) << error;
  EXPECT_EQ(InProductFolder(), TFound::NoFolder);
  ASSERT_TRUE(FindScheduleTask(found, error)) << error;
  EXPECT_FALSE(found.Present);
  // Removing what is not there is no failure.
  EXPECT_TRUE(RemoveScheduleTask(error)) << error;
}

}  // namespace
