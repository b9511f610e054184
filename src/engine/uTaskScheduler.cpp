// The automatic clean's task through the Task Scheduler's COM interface.
#include "uTaskScheduler.h"

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

#include "uComPtr.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

std::string HrText(const char* what, HRESULT hr) {
  std::string msg = SysErrorMessage(static_cast<DWORD>(hr));
  return StrFormat("%s failed (0x%08lX)%s%s", what, static_cast<unsigned long>(hr), msg.empty() ? "" : ": ", msg.c_str());
}

VARIANT Empty() {
  VARIANT v;
  ::VariantInit(&v);
  return v;
}

// The connected scheduler on this machine, as the calling user, in the caller's COM scope.
bool Connect(const TComInit& com, TComPtr<ITaskService>& service, std::string& error) {
  if (!com.Ok()) {
    error = "COM cannot be started";
    return false;
  }
  HRESULT hr = ::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService, service.PutVoid());
  if (FAILED(hr)) {
    error = HrText("Starting the Task Scheduler", hr);
    return false;
  }
  hr = service->Connect(Empty(), Empty(), Empty(), Empty());
  if (FAILED(hr)) {
    error = HrText("Connecting to the Task Scheduler", hr);
    return false;
  }
  return true;
}

bool GetFolder(ITaskService* service, const char* path, TComPtr<ITaskFolder>& folder) {
  TBstr name(Widen(path));
  return SUCCEEDED(service->GetFolder(name.Get(), folder.Put())) && folder;
}

}  // namespace

bool RegisterScheduleTask(const std::string& xml, std::string& error) {
  TComInit com;
  TComPtr<ITaskService> service;
  if (!Connect(com, service, error)) return false;
  TComPtr<ITaskFolder> folder;
  if (!GetFolder(service.Get(), SCHEDULE_TASK_FOLDER, folder)) {
    TComPtr<ITaskFolder> root;
    if (!GetFolder(service.Get(), "\\", root)) {
      error = "The Task Scheduler's library cannot be opened";
      return false;
    }
    TBstr name(Widen(SCHEDULE_TASK_FOLDER));
    const HRESULT hr = root->CreateFolder(name.Get(), Empty(), folder.Put());
    if (FAILED(hr) && !GetFolder(service.Get(), SCHEDULE_TASK_FOLDER, folder)) {
      error = HrText("Creating the task folder", hr);
      return false;
    }
  }
  TBstr name(Widen(SCHEDULE_TASK_NAME)), text(Widen(xml));
  TComPtr<IRegisteredTask> task;
  // The interactive user's own token: the clean runs on the profile of the user who set it.
  const HRESULT hr = folder->RegisterTask(name.Get(), text.Get(), TASK_CREATE_OR_UPDATE, Empty(), Empty(),
                                          TASK_LOGON_INTERACTIVE_TOKEN, Empty(), task.Put());
  if (FAILED(hr)) {
    error = HrText("Registering the task", hr);
    return false;
  }
  return true;
}

bool RemoveScheduleTask(std::string& error) {
  TComInit com;
  TComPtr<ITaskService> service;
  if (!Connect(com, service, error)) return false;
  TComPtr<ITaskFolder> folder;
  if (!GetFolder(service.Get(), SCHEDULE_TASK_FOLDER, folder)) return true;
  TBstr name(Widen(SCHEDULE_TASK_NAME));
  TComPtr<IRegisteredTask> task;
  if (SUCCEEDED(folder->GetTask(name.Get(), task.Put())) && task) {
    task.Reset();
    const HRESULT hr = folder->DeleteTask(name.Get(), 0);
    if (FAILED(hr)) {
      error = HrText("Removing the task", hr);
      return false;
    }
  }
  // The folder goes once nothing else is in it: the scheduler refuses to remove a folder that
  // holds another task, which then stays with it. (Its task collection cannot be counted on every
  // platform.)
  folder.Reset();
  TComPtr<ITaskFolder> root;
  if (GetFolder(service.Get(), "\\", root)) {
    TBstr path(Widen(SCHEDULE_TASK_FOLDER));
    root->DeleteFolder(path.Get(), 0);
  }
  return true;
}

bool FindScheduleTask(TScheduledTask& result, std::string& error) {
  result = TScheduledTask();
  TComInit com;
  TComPtr<ITaskService> service;
  if (!Connect(com, service, error)) return false;
  TComPtr<ITaskFolder> folder;
  if (!GetFolder(service.Get(), SCHEDULE_TASK_FOLDER, folder)) return true;
  TBstr name(Widen(SCHEDULE_TASK_NAME));
  TComPtr<IRegisteredTask> task;
  if (FAILED(folder->GetTask(name.Get(), task.Put())) || !task) return true;
  result.Present = true;
  TBstr xml;
  if (SUCCEEDED(task->get_Xml(xml.Put()))) result.Xml = xml.Utf8();
  TComPtr<ITaskDefinition> def;
  TComPtr<IRegistrationInfo> info;
  TBstr description;
  if (SUCCEEDED(task->get_Definition(def.Put())) && def && SUCCEEDED(def->get_RegistrationInfo(info.Put())) && info &&
      SUCCEEDED(info->get_Description(description.Put())))
    result.Known = ScheduleFromDescription(description.Utf8(), result.Schedule);
  return true;
}

bool ApplySchedule(const TSchedule& s, const std::string& programFolder, std::string& error) {
  if (s.Kind == TScheduleKind::Never) return RemoveScheduleTask(error);
  return RegisterScheduleTask(BuildScheduleTaskXml(s, programFolder, TodayForTrigger()), error);
}

std::string TodayForTrigger() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  return StrFormat("%04u-%02u-%02u", st.wYear, st.wMonth, st.wDay);
}

}  // namespace tnx
