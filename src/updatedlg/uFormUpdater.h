// TFormUpdater: the cleaner's update dialog. It shows what TUpdateClient does: the catalogue
// check, the newer files as rows with their version, date, size and change notes, the ticks,
// the download of each ticked file with its progress, the row states while the files are
// unpacked and installed, and the end of each check and pass in the status line. The main window
// creates it once, sets its folders and texts, and shows it modally whenever the user asks for
// updates; between showings it keeps its rows.
//
// Closing while a download runs stops it: the dialog closes once the download has ended and
// removed what it fetched. Closing while files are unpacked waits for the unpacking to end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "uForm.h"
#include "uImageList.h"
#include "uListView.h"
#include "uStdControls.h"
#include "uUpdateClient.h"
#include "uUpdateDefines.h"
#include "uUpdateTexts.h"

namespace tnx {

// The dialog's client area, in pixels at 96 DPI, and its background.
constexpr int UPDATER_DIALOG_WIDTH = 505;
constexpr int UPDATER_DIALOG_HEIGHT = 233;
constexpr TColor UPDATER_DIALOG_COLOR = OwnColor(0xD1D1D1, COLOR_BTNFACE);
// The row state pictures (TUpdateImage order), a 128 x 16 strip in the program's resources.
extern const wchar_t* const UPDATE_ROWS_BITMAP;  // "UPDROWS"

class TFormUpdater : public TForm, private IUpdateClientView {
 public:
  TListView lvUpdates;
  TLabel lbNews;
  TListBox lbChanges;
  TLabel lbDownload;
  TButton btnCheck;
  TButton btnUpdate;
  TButton btnSelAll;
  TButton btnClose;
  TImageList ilUpdates;

  TFormUpdater();
  ~TFormUpdater() override;

  // FormCreate: the hidden dialog, owned by the main window.
  bool Make(HWND owner);

  // Set by the main window before each showing. Only "_tnxwul_dat.zip" is a catalogue the
  // publisher signs.
  std::string CatalogueName = CATALOGUE_NAME;
  std::string DownloadFolder;  // program folder + "updates\", with trailing backslash; exists
  std::string ProgramFolder;   // with trailing backslash

  // The status texts, set by the main window's text binding.
  void SetTextRestartNeeded(const std::string& text) { TextRestartNeeded = text; }
  void SetTextDownloadFile(const std::string& text) { TextDownloadFile = text; }
  void SetTextErrorList(const std::string& text) { TextErrorList = text; }
  void SetTextErrorUpdating(const std::string& text) { TextErrorUpdating = text; }
  void SetTextNoUpdates(const std::string& text) { TextNoUpdates = text; }
  void SetTextCheckSiteUpdates(const std::string& text) { TextCheckSiteUpdates = text; }
  void SetTextAppUpdated(const std::string& text) { TextAppUpdated = text; }
  // The caption, the controls' captions, the columns and every status text from the language.
  void ApplyTexts(const TTextLookup& text);

  // The Size column's text of a byte count (the system-services library's FormatSize); without
  // it the sizes are shown by a plain formatter of this dialog.
  std::function<std::string(int64_t bytes)> SizeText;
  // One English line for the program's trace log.
  std::function<void(const std::string& line)> OnTrace;

  // Centred on the owner, shown modally; the first showing of a run starts a check.
  int Execute();

  bool CatalogueChecked() const { return catalogueChecked_; }
  bool RestartRequested() const { return restartRequested_; }
  bool RestartNeeded() const { return client_ && client_->RestartNeeded(); }
  bool ShownOnce() const { return shownOnce_; }
  // A check or an install pass runs.
  bool Busy() const { return client_ && client_->Busy(); }
  // The rows as the client holds them (empty before the first check).
  const std::vector<TUpdateRow>& Rows() const;

  // The handlers of the dialog's events.
  void FormShow();
  void btnCheckClick();
  void btnUpdateClick();
  void btnSelAllClick();
  void btnCloseClick();
  void lvUpdatesSelectItem(int row);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool CanClose() override;

 private:
  // IUpdateClientView
  void RowAdded(size_t row) override;
  void RowsCleared() override;
  void RowImageChanged(size_t row) override;
  void DownloadStarted(const std::string& shownName) override;
  void DownloadProgress(const TTransferProgress& progress) override;
  void CheckFinished(TCheckResult result, const std::string& reason) override;
  void PassFinished(const TPassResult& result) override;
  void Unpacking() override;
  void Trace(const std::string& line) override;

  void ItemChecked(int row);
  void SetIdleButtons();
  void SetStatus(const std::string& text);
  std::string Size(int64_t bytes) const;
  // A close asked for while the dialog was busy happens now; true when it did.
  bool FinishPendingClose();
  void ErrorBox(const std::string& message);

  std::string TextRestartNeeded, TextDownloadFile, TextErrorList, TextErrorUpdating, TextNoUpdates,
      TextCheckSiteUpdates, TextAppUpdated;
  // Texts of this client's own states.
  std::string TextNoServer, TextBadSignature, TextProgress, TextProgressNoSize, TextCancelled, TextErrorCaption;

  std::unique_ptr<TUpdateClient> client_;
  std::string downloadLine_;  // the status line of the running download, before its progress
  bool catalogueChecked_ = false;
  bool restartRequested_ = false;
  bool shownOnce_ = false;
  bool statusSet_ = false;     // the status line shows more than its first text
  bool syncingTicks_ = false;  // the dialog itself sets check marks
  // Close was asked for while busy: true for the Close button (which also clears the list).
  bool closePending_ = false;
  bool closeClears_ = false;
};

}  // namespace tnx
