// The update dialog in the cleaner's main window: the window's update command shows it through
// its ShowUpdateDialog hook; the dialog is made on first use, owned by the main window, and takes
// the window's current language before every showing, so a language switched meanwhile applies.
#pragma once

#include <memory>

#include "uFormUpdater.h"
#include "uMain.h"

namespace tnx {

class TUpdateDialogHook {
 public:
  TUpdateDialogHook() = default;
  ~TUpdateDialogHook();
  TUpdateDialogHook(const TUpdateDialogHook&) = delete;
  TUpdateDialogHook& operator=(const TUpdateDialogHook&) = delete;

  // Sets form.Hooks().ShowUpdateDialog. This object must outlive the form's use of the hook.
  void Connect(TFormMain& form);
  // The dialog once it was shown (null before).
  TFormUpdater* Dialog() const { return dialog_.get(); }

  // The hook's work: the dialog shown modally over `form` with the request's folders.
  TUpdateDialogResult Show(TFormMain& form, const TUpdateDialogRequest& request);

 private:
  std::unique_ptr<TFormUpdater> dialog_;
};

}  // namespace tnx
