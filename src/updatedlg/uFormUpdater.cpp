// The update dialog: its layout, its handlers and what it shows of the update client's work.
#include "uFormUpdater.h"

#include <shlwapi.h>

#include <exception>
#include <stdexcept>

#include "uDelimited.h"
#include "uDialogs.h"
#include "uImageList.h"
#include "uStrUtils.h"
#include "uUnicode.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateSettings.h"

namespace tnx {

// Shows the work of one TUpdateClient and passes the user's clicks on to it. A check or an update
// pass starts in the client, download messages posted to this window go back to the client through
// HandleMessage, and the client answers through the IUpdateClientView methods, which fill the
// rows, the status line and the buttons. A list item and the client's row share one index. A close
// asked for during work only sets closePending_ and cancels the client; CheckFinished or
// PassFinished then ends the dialog. Each check builds a new client with settings read afresh.
const wchar_t* const UPDATE_ROWS_BITMAP = L"UPDROWS";

namespace {

// Posted to itself by Execute, so the first check starts once the dialog shows.
constexpr UINT WM_UPDATER_SHOWN = WM_APP + 40;

// VersionText raises for a text stamp whose low 32 bits are 2^31 or more; catching it here keeps
// one odd catalogue entry from breaking off RowAdded halfway through its row.
std::string VersionColumn(const TVersionStamp& stamp) {
  try {
    return VersionText(stamp);
  } catch (const std::exception&) {
    // A text version whose third part does not fit: shown as no version, as the kind is unknown.
    return std::string();
  }
}

}  // namespace

// English texts that hold until ApplyTexts or a setter replaces them. DownloadProgress fills
// TextProgress with bytes so far, announced bytes, current file and file count, in that order, and
// TextProgressNoSize with the same less the announced bytes, so a translation has to keep the
// placeholders in this order.
TFormUpdater::TFormUpdater()
    : TextRestartNeeded("Some of the updated files are in use. The program will now close, install them and start again."),
      TextDownloadFile("Downloading"),
      TextErrorList("The list of updates could not be downloaded."),
      TextErrorUpdating("Some updates could not be installed."),
      TextNoUpdates("There are no new updates."),
      TextCheckSiteUpdates("This version cannot read the list of updates."),
      TextAppUpdated("The updates were installed."),
      TextNoServer("No update server is configured."),
      TextBadSignature("The list of updates is not signed by the publisher and was rejected."),
      TextProgress("%s of %s, file %d of %d"),
      TextProgressNoSize("%s, file %d of %d"),
      TextCancelled("The download was stopped."),
      TextErrorCaption("Error") {}

// The client holds this dialog as its view, so it is dropped here, while the controls and texts
// its calls could reach still exist.
TFormUpdater::~TFormUpdater() {
  // A download still running ends by itself and posts to a window that is gone; its record is
  // then freed by its thread.
  client_.reset();
}

bool TFormUpdater::Make(HWND owner) {
  TFormStyle style;
  style.border = TFormBorder::Dialog;
  style.minimizeBox = true;
  style.color = UPDATER_DIALOG_COLOR;
  if (!CreateForm(owner, "Update", UPDATER_DIALOG_WIDTH, UPDATER_DIALOG_HEIGHT, style)) return false;
  lvUpdates.SetCheckBoxes(true);
  lvUpdates.SetGridLines(true);
  lvUpdates.SetRowSelect(true);
  lvUpdates.SetHeaderClicks(false);
  const bool ok = Build({
      {&lvUpdates, nullptr, 0, 0, 505, 110, "lvUpdates"},
      {&lbNews, nullptr, 8, 112, 489, 15, "lbNews", "What is new:"},
      {&lbChanges, nullptr, 8, 128, 489, 56, "lbChanges"},
      {&lbDownload, nullptr, 24, 186, 473, 15, "lbDownload", ""},
      {&btnCheck, nullptr, 8, 204, 75, 25, "btnCheck", "Check"},
      {&btnUpdate, nullptr, 89, 204, 75, 25, "btnUpdate", "Update"},
      {&btnSelAll, nullptr, 186, 204, 103, 25, "btnSelAll", "Select all"},
      {&btnClose, nullptr, 422, 204, 75, 25, "btnClose", "Close"},
  });
  if (!ok) return false;
  // A date with its long time does not fit 120 pixels: the Date column takes 30 of them from the
  // Name and Version columns, which need far less, so that no row's date is cut.
  lvUpdates.AddColumn({"Name", 145, LVCFMT_LEFT, 100});
  lvUpdates.AddColumn({"Version", 75});
  lvUpdates.AddColumn({"Date", 150});
  lvUpdates.AddColumn({"Size", 100});
  lvUpdates.FillLastColumn();
  // The strip is compiled into the program that shows the dialog, at the scale of its DPI.
  const int scale = PictureScale(Dpi());
  ilUpdates.Create(ScaledPixels(16, scale), ScaledPixels(16, scale));
  TBitmap strip(LoadScaledBitmap(::GetModuleHandleW(nullptr), UPDATE_ROWS_BITMAP, scale));
  if (strip) ilUpdates.Add(strip.Get());
  lvUpdates.SetSmallImages(&ilUpdates);
  lvUpdates.OnItemChecked = [this](int row) { ItemChecked(row); };
  lvUpdates.OnSelect = [this](int row) { lvUpdatesSelectItem(row); };
  btnCheck.OnClick = [this] { btnCheckClick(); };
  btnUpdate.OnClick = [this] { btnUpdateClick(); };
  btnSelAll.OnClick = [this] { btnSelAllClick(); };
  btnClose.OnClick = [this] { btnCloseClick(); };
  btnUpdate.SetEnabled(false);
  btnSelAll.SetEnabled(false);
  // FormCreate's flags.
  restartRequested_ = false;
  catalogueChecked_ = false;
  shownOnce_ = false;
  return true;
}

// May be called again before each showing, with rows already listed: it changes captions and
// stored texts and leaves the rows alone. A status already shown stays in its old language until
// the next one is set.
void TFormUpdater::ApplyTexts(const TTextLookup& text) {
  SetText(text("FormUpdater.Caption"));
  btnCheck.SetText(text("FormUpdater.btnCheck"));
  btnUpdate.SetText(text("FormUpdater.btnUpdate"));
  btnSelAll.SetText(text("FormUpdater.btnSelAll"));
  btnClose.SetText(text("FormUpdater.btnClose"));
  // The initial status line, until a check shows a status of its own.
  if (!statusSet_) lbDownload.SetText(text("FormUpdater.lbDownload"));
  lbNews.SetText(text("FormUpdater.lbNews"));
  lvUpdates.SetColumnCaption(0, text("FormUpdater.lvUpdates.Name"));
  lvUpdates.SetColumnCaption(1, text("FormUpdater.lvUpdates.Version"));
  lvUpdates.SetColumnCaption(2, text("FormUpdater.lvUpdates.Date"));
  lvUpdates.SetColumnCaption(3, text("FormUpdater.lvUpdates.Size"));
  SetTextRestartNeeded(text("FormUpdater.RestartNeeded"));
  SetTextDownloadFile(text("FormUpdater.DownloadFile"));
  SetTextErrorList(text("FormUpdater.ErrorList"));
  SetTextNoUpdates(text("FormUpdater.NoUpdates"));
  SetTextCheckSiteUpdates(text("FormUpdater.CheckSiteUpdates"));
  SetTextErrorUpdating(text("FormUpdater.ErrorUpdating"));
  SetTextAppUpdated(text("FormUpdater.AppUpdated"));
  TextNoServer = text(KEY_NO_SERVER);
  TextBadSignature = text(KEY_BAD_SIGNATURE);
  TextProgress = text(KEY_PROGRESS);
  TextProgressNoSize = text(KEY_PROGRESS_NO_SIZE);
  TextCancelled = text(KEY_CANCELLED);
  TextErrorCaption = text("capError");
}

// Before the first check there is no client, and the static empty vector gives the reference
// something to refer to. Do not keep the reference across a check: btnCheckClick replaces the
// client that owns the rows.
const std::vector<TUpdateRow>& TFormUpdater::Rows() const {
  static const std::vector<TUpdateRow> none;
  return client_ ? client_->Rows() : none;
}

// Returns mrNone without showing anything when Make has not succeeded.
int TFormUpdater::Execute() {
  if (!Exists()) return mrNone;
  CenterOn(::GetWindow(Handle(), GW_OWNER));
  ::PostMessageW(Handle(), WM_UPDATER_SHOWN, 0, 0);
  return ShowModal();
}

void TFormUpdater::FormShow() {
  if (shownOnce_) return;
  // Set before the check, so a first check that fails is not repeated by the next showing; the
  // user then presses Check.
  shownOnce_ = true;
  btnCheckClick();
}

// Starts a check with a new client. Busy() is tested first because replacing the client during a
// download would take away the object that handles its messages.
void TFormUpdater::btnCheckClick() {
  if (Busy()) return;
  restartRequested_ = false;
  // Whatever is thrown up to StartCheck ends in the handler below, which enables Check again;
  // otherwise the user could not retry.
  try {
    btnCheck.SetEnabled(false);
    if (client_) client_->ClearList();
    lvUpdates.Clear();
    lbChanges.Clear();
    btnUpdate.SetEnabled(false);
    btnSelAll.SetEnabled(false);
    if (CatalogueName != CATALOGUE_NAME)
      throw std::runtime_error("The update catalogue \"" + CatalogueName + "\" is not one this program reads");
    // The settings are read for every check, so a changed server or key applies at once.
    TUpdateClientSetup setup;
    setup.ProgramFolder = ProgramFolder;
    setup.DownloadFolder = DownloadFolder;
    std::string reason;
    // Without a usable address the check still goes on, with an empty BaseUrl; the reason is
    // written to the trace log.
    if (!UpdateBaseUrl(setup.BaseUrl, reason)) {
      setup.BaseUrl.clear();
      Trace("Update server: " + reason);
    }
    setup.KeyText = UpdateKeyText();
    setup.Window = Handle();
    // client_ must be assigned before StartCheck, because the view methods the client calls read
    // Rows() and client_.
    client_ = std::make_unique<TUpdateClient>(setup, static_cast<IUpdateClientView&>(*this));
    client_->StartCheck();
  } catch (const std::exception& e) {
    btnCheck.SetEnabled(true);
    ErrorBox(e.what());
  }
}

// Starts a pass over the ticked rows. After a successful start all three buttons stay disabled
// until PassFinished calls SetIdleButtons.
void TFormUpdater::btnUpdateClick() {
  btnUpdate.SetEnabled(false);
  if (!client_ || !client_->StartUpdate()) {
    // Nothing is ticked.
    btnUpdate.SetEnabled(true);
    return;
  }
  // The list stays as it is while the pass runs.
  btnCheck.SetEnabled(false);
  btnSelAll.SetEnabled(false);
}

void TFormUpdater::btnSelAllClick() {
  if (!client_ || Busy()) return;
  client_->TickAll();
  // While this flag is set ItemChecked returns at once, so marks set by the loop are not reported
  // back to the client, which TickAll has already brought up to date.
  syncingTicks_ = true;
  for (int i = 0; i < lvUpdates.Count(); ++i) lvUpdates.SetChecked(i, true);
  syncingTicks_ = false;
}

void TFormUpdater::btnCloseClick() {
  if (Busy()) {
    closePending_ = true;
    closeClears_ = true;
    client_->Cancel();
    return;
  }
  if (client_) {
    client_->ClearList();
    client_->EndWithoutInstall();
  }
  lvUpdates.Clear();
  lbChanges.Clear();
  btnUpdate.SetEnabled(false);
  btnSelAll.SetEnabled(false);
  EndModal(mrCancel);
}

bool TFormUpdater::CanClose() {
  if (!Busy()) {
    if (client_) client_->EndWithoutInstall();
    return true;
  }
  // The close box keeps the list; the running download stops first.
  closePending_ = true;
  client_->Cancel();
  return false;
}

bool TFormUpdater::FinishPendingClose() {
  if (!closePending_) return false;
  closePending_ = false;
  const bool clear = closeClears_;
  closeClears_ = false;
  if (clear) {
    if (client_) client_->ClearList();
    lvUpdates.Clear();
    lbChanges.Clear();
    btnUpdate.SetEnabled(false);
    btnSelAll.SetEnabled(false);
  }
  if (client_) client_->EndWithoutInstall();
  EndModal(mrCancel);
  return true;
}

void TFormUpdater::lvUpdatesSelectItem(int row) {
  // Cleared before the range test, so a row of -1 leaves the notes empty instead of showing those
  // of the previous row.
  lbChanges.Clear();
  if (row < 0 || static_cast<size_t>(row) >= Rows().size()) return;
  // The notes are the publisher's 8-bit text: UTF-8, or the ANSI code page.
  for (const std::string& item : ParseDelimited(Rows()[static_cast<size_t>(row)].Entry.Changes, LIST_SEP_FIXED))
    lbChanges.Add(TextFileToUtf8(item));
}

// Carries a user's tick to the client, whose Ticked value decides; the list's check mark is its
// picture.
void TFormUpdater::ItemChecked(int row) {
  if (syncingTicks_ || !client_ || row < 0 || static_cast<size_t>(row) >= Rows().size()) return;
  if (Busy()) {
    // The pass works on the ticks it started with: the mark goes back.
    syncingTicks_ = true;
    lvUpdates.SetChecked(row, Rows()[static_cast<size_t>(row)].Ticked);
    syncingTicks_ = false;
    return;
  }
  client_->SetTicked(static_cast<size_t>(row), lvUpdates.Checked(row));
}

LRESULT TFormUpdater::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_DOWNLOAD_DONE:
      if (client_)
        client_->HandleDownloadDone(wp, lp);
      else
        TakeDownloadResult(lp);
      return 0;
    case WM_DOWNLOAD_PROGRESS:
      if (client_) client_->HandleDownloadProgress(wp, lp);
      return 0;
    case WM_UPDATER_SHOWN:
      FormShow();
      return 0;
    case WM_COMMAND:
      // Escape does what the close box does: the list stays, a running download stops first.
      if (lp == 0 && LOWORD(wp) == IDCANCEL) {
        Close();
        return 0;
      }
      return TForm::HandleMessage(msg, wp, lp);
    default:
      return TForm::HandleMessage(msg, wp, lp);
  }
}

// ---- what the client tells

void TFormUpdater::RowAdded(size_t row) {
  // The client must have the row in Rows() before this call. Items are appended in the client's
  // order and header clicks are off; sorting the list would break the shared index the other
  // handlers rely on.
  const TUpdateRecordEx& e = Rows()[row].Entry;
  // The id is tested before it indexes UpdateFiles; one outside the table gives a row with an
  // empty name.
  const std::string name = IsValidFileId(e.FileId) ? UpdateFiles[e.FileId].FileName : std::string();
  const int item = lvUpdates.AddItem(name, static_cast<LPARAM>(row));
  lvUpdates.SetItemText(item, 1, VersionColumn(e.Version));
  lvUpdates.SetItemText(item, 2, FormatFileDate(e.Date));
  lvUpdates.SetItemText(item, 3, Size(e.Size));
  lvUpdates.SetItemImage(item, imgNone);
}

void TFormUpdater::RowsCleared() {
  lvUpdates.Clear();
  lbChanges.Clear();
}

void TFormUpdater::RowImageChanged(size_t row) {
  if (row < static_cast<size_t>(lvUpdates.Count())) lvUpdates.SetItemImage(static_cast<int>(row), Rows()[row].Image);
}

void TFormUpdater::DownloadStarted(const std::string& shownName) {
  // Kept apart from the label so that each progress report appends its figures to this same start
  // and not to the previous report's text.
  downloadLine_ = TextDownloadFile + " " + shownName + "...";
  SetStatus(downloadLine_);
}

void TFormUpdater::DownloadProgress(const TTransferProgress& p) {
  // The catalogue is small: its line shows no figures.
  if (p.FilesTotal == 0) return;
  // FilesDone counts finished files, so the current one is the next, capped at the total: with
  // three files, 0 done shows 1, 2 done shows 3, and 3 done still shows 3.
  const std::string current = std::to_string(p.FilesDone < p.FilesTotal ? p.FilesDone + 1 : p.FilesTotal);
  const std::string total = std::to_string(p.FilesTotal);
  // Announced is 0 when the total size is not known; the text without a total is then used.
  const std::string figures =
      p.Announced ? FillText(TextProgress, {Size(static_cast<int64_t>(p.Bytes)), Size(static_cast<int64_t>(p.Announced)),
                                            current, total})
                  : FillText(TextProgressNoSize, {Size(static_cast<int64_t>(p.Bytes)), current, total});
  SetStatus(downloadLine_ + " " + figures);
}

void TFormUpdater::CheckFinished(TCheckResult result, const std::string& reason) {
  // Stays true once a check has read a catalogue; a later check that fails does not take it back.
  catalogueChecked_ = catalogueChecked_ || client_->CatalogueChecked();
  SetIdleButtons();
  switch (result) {
    case TCheckResult::Listed: SetStatus(std::string()); break;
    case TCheckResult::NoUpdates: SetStatus(TextNoUpdates); break;
    case TCheckResult::NoServer: SetStatus(TextNoServer); break;
    case TCheckResult::DownloadFailed: SetStatus(TextErrorList); break;
    case TCheckResult::BadSignature: SetStatus(TextBadSignature); break;
    case TCheckResult::BadFormat: SetStatus(TextCheckSiteUpdates); break;
    case TCheckResult::Cancelled: SetStatus(TextCancelled); break;
    case TCheckResult::ReadError: SetStatus(std::string()); break;
  }
  // A pending close goes first, so no error box appears over a dialog the user has already asked
  // to close.
  if (FinishPendingClose()) return;
  if (result == TCheckResult::ReadError) ErrorBox(reason);
}

void TFormUpdater::PassFinished(const TPassResult& result) {
  SetIdleButtons();
  if (result.Cancelled)
    SetStatus(TextCancelled);
  else
    SetStatus(result.InstallFailed ? TextErrorUpdating : TextAppUpdated);
  // A restart uses the pending close to end the dialog: the caller reads RestartRequested() after
  // Execute returns. closeClears_ is not set here, so the rows stay unless the Close button was
  // pressed.
  if (!result.Cancelled && result.RestartNeeded) {
    MessageBoxUtf8(Handle(), TextRestartNeeded, Text(), MB_OK | MB_ICONEXCLAMATION);
    restartRequested_ = true;
    closePending_ = true;
  }
  FinishPendingClose();
}

void TFormUpdater::Unpacking() {
  // Paints the row's new frame now; input waits until the unpacking is over.
  ::RedrawWindow(lvUpdates.Handle(), nullptr, nullptr, RDW_UPDATENOW);
}

void TFormUpdater::Trace(const std::string& line) {
  if (OnTrace) OnTrace(line);
}

// ---- helpers

void TFormUpdater::SetIdleButtons() {
  // Update and Select all need at least one row; Check is always offered again when work ends.
  const bool rows = !Rows().empty();
  btnCheck.SetEnabled(true);
  btnUpdate.SetEnabled(rows);
  btnSelAll.SetEnabled(rows);
}

void TFormUpdater::SetStatus(const std::string& text) {
  // Even an empty status counts, so ApplyTexts no longer puts the initial text back.
  statusSet_ = true;
  lbDownload.SetText(text);
  lbDownload.Update();
}

// Uses the SizeText callback when set, otherwise the Windows shell's format, where 1536 bytes read
// as "1.50 KB" in English. Empty when that call fails.
std::string TFormUpdater::Size(int64_t bytes) const {
  if (SizeText) return SizeText(bytes);
  wchar_t buf[64] = {};
  if (!::StrFormatByteSizeW(bytes, buf, 64)) return std::string();
  return Narrow(buf);
}

void TFormUpdater::ErrorBox(const std::string& message) {
  MessageBoxUtf8(Exists() ? Handle() : nullptr, message, TextErrorCaption, MB_OK | MB_ICONERROR);
}

}  // namespace tnx
