// TFormMain of update.bin: the small message window that stays on top while the updater closes
// the cleaner, copies the waiting files and starts the cleaner again. It shows the title in its
// group box's caption band, the current step's text beside the globe, and, when files could not
// be copied, their names under the step with a warning sign in place of the globe. The worker
// thread (UpdateWorker) does the work and only posts to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "GroupBoxEx.h"
#include "ImageEx.h"
#include "uForm.h"
#include "uStdControls.h"
#include "uUpdaterCore.h"

namespace tnx {
namespace updater {

constexpr int MESSAGE_WINDOW_WIDTH = 247;
constexpr int MESSAGE_WINDOW_HEIGHT = 96;
// The pictures stored with the window: the globe, and the sign shown after a failed copy.
extern const wchar_t* const GLOBE_BITMAP;    // "UPDGLOBE", 48 x 47 on white
extern const wchar_t* const WARNING_BITMAP;  // "UPDWARN", 48 x 47 on white

class TFormMain : public TForm {
 public:
  TGroupBoxEx gbMessage;
  TLabel lbMessage;
  TImageEx imgUpdate;

  std::string TitleText;
  std::string ClosingText;
  std::string CopyingText;
  std::string RestartingText;
  std::string ProgramFolder;  // of update.bin, with trailing backslash
  int32_t MainWindow = 0;
  TThreadParams Params;

  TFormMain() = default;
  ~TFormMain() override;

  // FormCreate: keeps the arguments (the program's own name first); with a fifth that names an
  // existing window the message window is made and shown with the title. Otherwise it writes
  // "Invalid hWndExt!! Terminate..." and returns false, having shown nothing and touched no file.
  bool FormCreate(const std::vector<std::string>& argv);
  // Starts the worker thread with `options` (the trusted key, the pauses).
  void StartWorker(const TWorkerOptions& options);

  // The decimal value of a text, else the default.
  int32_t StrToIntDef(const std::string& text, int32_t fallback) const;

  // What the window shows now.
  std::string MessageText() const { return lbMessage.Text(); }
  const std::vector<std::string>& FailedFiles() const { return failed_; }
  bool ShowsWarning() const { return warning_; }
  bool WorkerRunning() const { return WorkerThread.joinable(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool CanClose() override;

 private:
  bool MakeWindow();
  void ShowStep(const std::string& text);
  void ShowPicture(const wchar_t* name);

  std::thread WorkerThread;
  std::string step_;
  std::vector<std::string> failed_;
  bool warning_ = false;
};

}  // namespace updater
}  // namespace tnx
