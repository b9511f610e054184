// The update dialog connected to the main window's update command.
#include "uUpdateDialogHook.h"

#include "uManagedInstall.h"
#include "uMiscWrapper.h"
#include "uUnicode.h"
#include "uTrace.h"

namespace tnx {

TUpdateDialogHook::~TUpdateDialogHook() = default;

void TUpdateDialogHook::Connect(TFormMain& form) {
  form.Hooks().ShowUpdateDialog = [this](TFormMain& f, const TUpdateDialogRequest& request) {
    return Show(f, request);
  };
}

TUpdateDialogResult TUpdateDialogHook::Show(TFormMain& form, const TUpdateDialogRequest& request) {
  TUpdateDialogResult result;
  // An installation of the MSI package takes its next version from the administrator's next
  // package: the updater would change files Windows Installer owns.
  if (SelfUpdateOff()) {
    if (Trace) Trace->Log(LVL_NOTICE, "Update: off, the installation is managed by its MSI package");
    ::MessageBoxW(form.Handle(), Widen(form.Lng("Message.ManagedUpdates")).c_str(), L"Tarnix Pro",
                  MB_OK | MB_ICONINFORMATION);
    return result;
  }
  if (!dialog_) {
    auto dialog = std::make_unique<TFormUpdater>();
    if (!dialog->Make(form.Handle())) {
      if (Trace) Trace->Log(LVL_ERROR, "Update: the update dialog could not be made");
      return result;
    }
    dialog->SizeText = [](int64_t bytes) { return misc::FormatSize(bytes); };
    dialog->OnTrace = [](const std::string& line) {
      if (Trace) Trace->Log(LVL_INFO, line);
    };
    dialog_ = std::move(dialog);
  }
  dialog_->ApplyTexts([&form](const std::string& key) { return form.Lng(key); });
  dialog_->CatalogueName = request.CatalogueName;
  dialog_->DownloadFolder = request.DownloadFolder;
  dialog_->ProgramFolder = request.ProgramFolder;
  dialog_->Execute();
  result.CatalogueChecked = dialog_->CatalogueChecked();
  result.RestartRequested = dialog_->RestartRequested();
  return result;
}

}  // namespace tnx
