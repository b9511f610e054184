// The updater's message window: its layout, its arguments and the worker's messages.
#include "uUpdaterForm.h"

#include "uImageList.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUpdaterCommand.h"

namespace tnx {
namespace updater {

const wchar_t* const GLOBE_BITMAP = L"UPDGLOBE";
const wchar_t* const WARNING_BITMAP = L"UPDWARN";

TFormMain::~TFormMain() {
  // The worker ends by itself (its waits are bounded); it must not outlive the window it posts to.
  if (WorkerThread.joinable()) WorkerThread.join();
  DestroyHandle();
}

int32_t TFormMain::StrToIntDef(const std::string& text, int32_t fallback) const {
  return tnx::StrToIntDef(text, fallback);
}

bool TFormMain::FormCreate(const std::vector<std::string>& argv) {
  TUpdaterArgs args;
  const bool parsed = ParseUpdaterArgs(argv, args);
  TitleText = args.Title;
  ClosingText = args.ClosingText;
  CopyingText = args.CopyingText;
  RestartingText = args.RestartingText;
  MainWindow = parsed ? args.MainWindow : 0;  // StrToIntDef of the fifth, 0 when it is no number
  HWND main = reinterpret_cast<HWND>(static_cast<intptr_t>(MainWindow));
  if (MainWindow == 0 || !::IsWindow(main)) {
    DebugLine("Invalid hWndExt!! Terminate...");
    return false;
  }
  ProgramFolder = ExtractFilePath(ModuleFileName());
  if (!MakeWindow()) return false;
  gbMessage.SetText(TitleText);
  return true;
}

bool TFormMain::MakeWindow() {
  TFormStyle style;
  style.border = TFormBorder::None;
  style.topMost = true;
  style.color = OwnColor(clWhite, COLOR_WINDOW);
  if (!CreateForm(nullptr, TitleText, MESSAGE_WINDOW_WIDTH, MESSAGE_WINDOW_HEIGHT, style)) return false;
  SetMainForm(true);
  gbMessage.SetBorderColor(clBtnShadow);
  gbMessage.SetCaptionColor(clBtnHighlight);
  gbMessage.SetCaptionHeight(22);
  gbMessage.SetCaptionGradient(cgVertical);
  gbMessage.SetStyle(gbsCustom);
  gbMessage.SetColor(OwnColor(clWhite, COLOR_WINDOW));
  lbMessage.SetFontColor(OwnColor(clBlack, COLOR_WINDOWTEXT));
  imgUpdate.SetTransparent(true);
  const bool ok = Build({
      {&gbMessage, nullptr, 0, 0, MESSAGE_WINDOW_WIDTH, MESSAGE_WINDOW_HEIGHT, "gbMessage"},
      {&lbMessage, &gbMessage, 70, 40, 169, 50, "lbMessage", ""},
      {&imgUpdate, &gbMessage, 8, 32, 48, 48, "imgUpdate"},
  });
  if (!ok) return false;
  ShowPicture(GLOBE_BITMAP);
  // No image list: index 0 keeps the stored picture.
  imgUpdate.SetImageIndex(0);
  CenterOnScreen();
  Show();
  return true;
}

void TFormMain::ShowPicture(const wchar_t* name) {
  TBitmap picture(LoadScaledBitmap(::GetModuleHandleW(nullptr), name, PictureScale(Dpi())));
  if (picture) imgUpdate.SetPicture(picture.Get());
}

void TFormMain::StartWorker(const TWorkerOptions& options) {
  DebugLine("Starting thread...");
  Params.OwnWindow = Handle();
  Params.MainWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(MainWindow));
  Params.Folder = ProgramFolder;
  // Params lives in the window, which outlives the worker (the destructor joins it).
  WorkerThread = std::thread([this, options] { UpdateWorker(Params, options); });
  DebugLine("Started!!");
}

void TFormMain::ShowStep(const std::string& text) {
  step_ = text;
  std::string shown = step_;
  if (!failed_.empty()) {
    std::string names;
    for (const std::string& n : failed_) names += (names.empty() ? "" : ", ") + n;
    shown += "\r\n" + names;
  }
  lbMessage.SetText(shown);
}

bool TFormMain::CanClose() {
  // Until the worker has said it is finished, closing would leave the cleaner closed and the
  // files half copied.
  return !WorkerThread.joinable();
}

LRESULT TFormMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_UPDATER_CLOSING:
      ShowStep(ClosingText);
      return 0;
    case WM_UPDATER_COPYING:
      ShowStep(CopyingText);
      return 0;
    case WM_UPDATER_RESTARTING:
      ShowStep(RestartingText);
      return 0;
    case WM_UPDATER_FAILED: {
      std::unique_ptr<TUpdaterFailures> failures = TakeUpdaterFailures(lp);
      if (failures) failed_ = failures->FileNames;
      warning_ = true;
      ShowPicture(WARNING_BITMAP);
      ShowStep(step_);
      return 0;
    }
    case WM_UPDATER_FINISHED:
      // The worker posts this last and returns at once.
      if (WorkerThread.joinable()) WorkerThread.join();
      ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
      return 0;
    default:
      return TForm::HandleMessage(msg, wp, lp);
  }
}

}  // namespace updater
}  // namespace tnx
