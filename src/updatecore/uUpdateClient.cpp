// The update dialog's work without its window: check, rows, install pass.
#include "uUpdateClient.h"

#include <exception>

#include "uFileReplace.h"
#include "uStrUtils.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateVerify.h"

namespace tnx {

// Runs the update dialog's check and install pass as a state machine driven by download messages.
// StartCheck or StartUpdate sets phase_ and starts one download; its end arrives in
// HandleDownloadDone, which lets CatalogueDone or ArchiveDone start the next download or finish. A
// check fetches the catalogue, then its signature, and fills rows_; a pass fetches the files of
// the ticked rows before InstallAll installs the first one. phase_ doubles as the lock: while it
// is not Idle, callers cannot change the list or the ticks, and it returns to Idle before the view
// hears of the end.
const char* CheckResultName(TCheckResult result) {
  switch (result) {
    case TCheckResult::Listed: return "listed";
    case TCheckResult::NoUpdates: return "no updates";
    case TCheckResult::NoServer: return "no server";
    case TCheckResult::DownloadFailed: return "download failed";
    case TCheckResult::BadSignature: return "bad signature";
    case TCheckResult::BadFormat: return "bad format";
    case TCheckResult::ReadError: return "read error";
    case TCheckResult::Cancelled: return "cancelled";
  }
  return "unknown";
}

// Leaves room for content that barely compresses: a size of 1000000 gives 1000000 + 3906 + 4096 =
// 1008002 bytes. A negative size counts as 0 and gives 4096. DOWNLOAD_HARD_LIMIT caps the result,
// so a huge size in the catalogue cannot raise it further.
uint64_t ArchiveDownloadLimit(int64_t size) {
  const uint64_t s = size > 0 ? static_cast<uint64_t>(size) : 0;
  const uint64_t limit = s + s / 256 + 4096;
  return limit < DOWNLOAD_HARD_LIMIT ? limit : DOWNLOAD_HARD_LIMIT;
}

TUpdateClient::TUpdateClient(const TUpdateClientSetup& setup, IUpdateClientView& view) : setup_(setup), view_(view) {
  setup_.ProgramFolder = IncludeTrailingBackslash(setup_.ProgramFolder);
  setup_.DownloadFolder = IncludeTrailingBackslash(setup_.DownloadFolder);
}

TUpdateClient::~TUpdateClient() {
  // A download still running is cancelled and waited for (the downloader joins its thread). Its
  // end may still be posted to the window, which must take over (and so free) the record, and
  // the next check or pass removes whatever file it left.
  download_.reset();
}

// Refused during a pass because filesTotal_ was counted from the ticks and the later walks test
// them again; a change would make them disagree.
void TUpdateClient::SetTicked(size_t row, bool ticked) {
  if (row < rows_.size() && !Busy()) rows_[row].Ticked = ticked;
}

void TUpdateClient::TickAll() {
  if (Busy()) return;
  for (TUpdateRow& r : rows_) r.Ticked = true;
}

void TUpdateClient::EndWithoutInstall() {
  if (!Busy()) RemoveCatalogueFiles();
}

void TUpdateClient::ClearList() {
  if (Busy()) return;
  rows_.clear();
  view_.RowsCleared();
}

void TUpdateClient::SetImage(size_t row, int image) {
  if (row >= rows_.size()) return;
  rows_[row].Image = image;
  view_.RowImageChanged(row);
}

// Only asks for the stop: phase_ stays as it is until the end of the download arrives, so Busy
// stays true. cancelled_ is set as well because the download may complete before it notices.
// During InstallAll cancel_ is empty, so an install under way is not interrupted.
void TUpdateClient::Cancel() {
  if (!Busy() || !cancel_) return;
  cancelled_ = true;
  cancel_->Cancel();
}

void TUpdateClient::RemoveCatalogueFiles() {
  RemoveFileIfPresent(setup_.DownloadFolder + CATALOGUE_NAME);
  RemoveFileIfPresent(setup_.DownloadFolder + CATALOGUE_SIGNATURE_NAME);
  RemoveFileIfPresent(setup_.DownloadFolder + SECOND_CATALOGUE_NAME);
  RemoveFileIfPresent(setup_.DownloadFolder + SECOND_CATALOGUE_SIGNATURE_NAME);
}

bool TUpdateClient::InCataloguePhase() const {
  return phase_ == TPhase::Catalogue || phase_ == TPhase::CatalogueSignature || phase_ == TPhase::SecondCatalogue ||
         phase_ == TPhase::SecondCatalogueSignature;
}

void TUpdateClient::StartDownload(const std::string& remoteName, const std::string& shownName, uint64_t maxBytes) {
  auto d = std::make_unique<TDownloader>();
  d->RemoteName = remoteName;
  d->BaseUrl = setup_.BaseUrl;
  d->DestFolder = setup_.DownloadFolder;
  d->MaxBytes = maxBytes;
  d->Window = setup_.Window;
  d->ProgressIntervalMs = setup_.ProgressIntervalMs;
  cancel_ = d->CancelToken();
  expectedRemote_ = remoteName;
  view_.DownloadStarted(shownName);
  // The download before has posted its end: its thread is at its end, and is joined here.
  download_ = std::move(d);
  download_->Resume();
}

bool TUpdateClient::StartCheck() {
  if (Busy()) return false;
  restartNeeded_ = false;
  cancelled_ = false;
  // Must come before phase_ is set, because ClearList does nothing while busy.
  ClearList();
  if (setup_.BaseUrl.empty()) {
    view_.Trace("Update check: no update server is configured");
    view_.CheckFinished(TCheckResult::NoServer, "No update server is configured");
    return true;
  }
  RemoveCatalogueFiles();
  phase_ = TPhase::Catalogue;
  StartDownload(CATALOGUE_NAME, CATALOGUE_NAME, CATALOGUE_MAX_SIZE);
  return true;
}

void TUpdateClient::HandleDownloadProgress(WPARAM wParam, LPARAM lParam) {
  if (phase_ == TPhase::Idle) return;
  TTransferProgress p;
  p.Bytes = static_cast<uint64_t>(wParam);
  p.Announced = static_cast<uint64_t>(lParam);
  if (phase_ == TPhase::Archive || phase_ == TPhase::ArchiveSignature) {
    p.FileName = UpdateFiles[rows_[currentRow_].Entry.FileId].FileName;
    p.FilesDone = filesDone_;
    p.FilesTotal = filesTotal_;
  } else {
    p.FileName = phase_ == TPhase::SecondCatalogue || phase_ == TPhase::SecondCatalogueSignature ? SECOND_CATALOGUE_NAME
                                                                                                 : CATALOGUE_NAME;
  }
  view_.DownloadProgress(p);
}

void TUpdateClient::HandleDownloadDone(WPARAM, LPARAM lParam) {
  std::unique_ptr<TDownloadResult> r = TakeDownloadResult(lParam);
  // Only the end of the download this client waits for moves it on; anything else (the end of
  // a download a destroyed client started) is dropped.
  if (!r || phase_ == TPhase::Idle || r->RemoteName != expectedRemote_) return;
  expectedRemote_.clear();
  cancel_.reset();
  if (!r->Ok())
    view_.Trace(StrFormat("Download of %s failed (%s): %s", r->RemoteName.c_str(), DownloadOutcomeName(r->Outcome),
                          r->Reason.c_str()));
  if (phase_ == TPhase::SecondCatalogue || phase_ == TPhase::SecondCatalogueSignature)
    SecondCatalogueDone(*r);
  else if (InCataloguePhase())
    CatalogueDone(*r);
  else
    ArchiveDone(*r);
}

void TUpdateClient::FinishCheck(TCheckResult result, const std::string& reason, bool removeCatalogue) {
  // Idle comes first so that the view can start a new check or pass from CheckFinished. The files
  // are removed before that call too; removing them after it could delete those of a check started
  // there.
  phase_ = TPhase::Idle;
  if (removeCatalogue) RemoveCatalogueFiles();
  view_.Trace(StrFormat("Update check: %s%s%s", CheckResultName(result), reason.empty() ? "" : ": ", reason.c_str()));
  view_.CheckFinished(result, reason);
}

// Runs twice in a good check: phase Catalogue leads to the signature download, phase
// CatalogueSignature to ProcessCatalogue.
void TUpdateClient::CatalogueDone(const TDownloadResult& r) {
  if (cancelled_ || r.Outcome == TDownloadOutcome::Cancelled) {
    FinishCheck(TCheckResult::Cancelled, std::string(), true);
    return;
  }
  if (phase_ == TPhase::Catalogue) {
    if (!r.Ok()) {
      FinishCheck(TCheckResult::DownloadFailed,
                  StrFormat("%s: %s", DownloadOutcomeName(r.Outcome), r.Reason.c_str()), true);
      return;
    }
    phase_ = TPhase::CatalogueSignature;
    StartDownload(CATALOGUE_SIGNATURE_NAME, CATALOGUE_NAME, SIGNATURE_DOWNLOAD_LIMIT);
    return;
  }
  if (!r.Ok()) {
    // A catalogue without its signature is not the publisher's, whatever it lists.
    if (r.Outcome == TDownloadOutcome::NotFound)
      FinishCheck(TCheckResult::BadSignature, "The catalogue has no signature", true);
    else
      FinishCheck(TCheckResult::DownloadFailed,
                  StrFormat("%s: %s", DownloadOutcomeName(r.Outcome), r.Reason.c_str()), true);
    return;
  }
  ProcessCatalogue();
}

void TUpdateClient::ProcessCatalogue() {
  std::string reason;
  TCatalogueResult result;
  try {
    result = ReadSignedCatalogue(setup_.DownloadFolder + CATALOGUE_NAME, setup_.DownloadFolder + CATALOGUE_SIGNATURE_NAME,
                                 setup_.ProgramFolder, setup_.KeyText, stamp_,
                                 [&](TUpdateRecordEx&& entry) {
                                   TUpdateRow row;
                                   row.Entry = std::move(entry);
                                   rows_.push_back(std::move(row));
                                   view_.RowAdded(rows_.size() - 1);
                                 },
                                 &reason, [&](int64_t id) {
                                   view_.Trace(StrFormat("Update catalogue %s: file id %lld is not known to this version, skipped",
                                                         CATALOGUE_NAME, static_cast<long long>(id)));
                                 });
  } catch (const std::exception& e) {
    // The rows found before the error stay, and so does the catalogue they came from; the
    // check as such did not succeed.
    FinishCheck(TCheckResult::ReadError, e.what(), rows_.empty());
    return;
  }
  switch (result) {
    case TCatalogueResult::BadSignature: FinishCheck(TCheckResult::BadSignature, reason, true); return;
    case TCatalogueResult::BadFormat: FinishCheck(TCheckResult::BadFormat, reason, true); return;
    case TCatalogueResult::Ok: break;
  }
  catalogueChecked_ = true;
  // The files beyond the first table are listed apart, in a catalogue the clients of that
  // table never ask for (they would stop at its first row).
  phase_ = TPhase::SecondCatalogue;
  StartDownload(SECOND_CATALOGUE_NAME, SECOND_CATALOGUE_NAME, CATALOGUE_MAX_SIZE);
}

void TUpdateClient::FinishListed() {
  if (rows_.empty())
    FinishCheck(TCheckResult::NoUpdates, std::string(), true);
  else
    FinishCheck(TCheckResult::Listed, StrFormat("%u newer files", static_cast<unsigned>(rows_.size())), false);
}

// The second catalogue only adds rows: a server without one (published before it existed), a
// failed download or a catalogue that does not verify leaves the first one's rows as they are.
void TUpdateClient::SecondCatalogueDone(const TDownloadResult& r) {
  if (cancelled_ || r.Outcome == TDownloadOutcome::Cancelled) {
    FinishCheck(TCheckResult::Cancelled, std::string(), true);
    return;
  }
  if (phase_ == TPhase::SecondCatalogue) {
    if (!r.Ok()) {
      view_.Trace(r.Outcome == TDownloadOutcome::NotFound ? std::string("Update check: the server has no second catalogue")
                                                          : "Update check: the second catalogue was not read");
      FinishListed();
      return;
    }
    phase_ = TPhase::SecondCatalogueSignature;
    StartDownload(SECOND_CATALOGUE_SIGNATURE_NAME, SECOND_CATALOGUE_NAME, SIGNATURE_DOWNLOAD_LIMIT);
    return;
  }
  if (!r.Ok()) {
    view_.Trace("Update check: the second catalogue has no signature, its files are not offered");
    FinishListed();
    return;
  }
  ProcessSecondCatalogue();
}

void TUpdateClient::ProcessSecondCatalogue() {
  std::string reason, stamp;
  try {
    const TCatalogueResult result = ReadSignedCatalogue(
        setup_.DownloadFolder + SECOND_CATALOGUE_NAME, setup_.DownloadFolder + SECOND_CATALOGUE_SIGNATURE_NAME,
        setup_.ProgramFolder, setup_.KeyText, stamp,
        [&](TUpdateRecordEx&& entry) {
          // A file of the first table in the second catalogue would be a second row for it.
          if (entry.FileId <= FIRST_TABLE_FILE_COUNT) {
            view_.Trace(StrFormat("Update catalogue %s: file id %lld belongs to the first catalogue, skipped",
                                  SECOND_CATALOGUE_NAME, static_cast<long long>(entry.FileId)));
            return;
          }
          TUpdateRow row;
          row.Entry = std::move(entry);
          rows_.push_back(std::move(row));
          view_.RowAdded(rows_.size() - 1);
        },
        &reason,
        [&](int64_t id) {
          view_.Trace(StrFormat("Update catalogue %s: file id %lld is not known to this version, skipped",
                                SECOND_CATALOGUE_NAME, static_cast<long long>(id)));
        });
    if (result != TCatalogueResult::Ok)
      view_.Trace("Update check: the second catalogue is refused, its files are not offered: " + reason);
  } catch (const std::exception& e) {
    view_.Trace(std::string("Update check: the second catalogue cannot be read: ") + e.what());
  }
  FinishListed();
}

bool TUpdateClient::StartUpdate() {
  if (Busy()) return false;
  filesTotal_ = 0;
  for (const TUpdateRow& r : rows_)
    if (r.Ticked) ++filesTotal_;
  if (filesTotal_ == 0) return false;
  cancelled_ = false;
  restartNeeded_ = false;
  filesDone_ = 0;
  downloaded_.assign(rows_.size(), false);
  currentRow_ = rows_.size();  // before the first row
  phase_ = TPhase::Archive;
  // When no ticked row could start a download, the pass still ends through InstallAll, and
  // PassFinished then comes before this method returns.
  if (!StartNextRowDownload()) InstallAll();
  return true;
}

// Walks forward from currentRow_, where rows_.size() means no row yet. With three rows and ticks
// on 0 and 2, currentRow_ goes 3, 0, 2 and the next call returns false. A row with an invalid id
// counts as done, keeps downloaded_ false, and the search goes on by recursion.
bool TUpdateClient::StartNextRowDownload() {
  size_t next = currentRow_ == rows_.size() ? 0 : currentRow_ + 1;
  while (next < rows_.size() && !rows_[next].Ticked) ++next;
  if (next >= rows_.size()) return false;
  currentRow_ = next;
  SetImage(next, imgDownloading);
  phase_ = TPhase::Archive;
  const int id = static_cast<int>(rows_[next].Entry.FileId);
  if (!IsValidFileId(id)) {  // cannot come from a catalogue that was read, but never index past the table
    SetImage(next, imgFailed);
    ++filesDone_;
    return StartNextRowDownload();
  }
  StartDownload(UpdateFiles[id].ArchiveName, UpdateFiles[id].FileName, ArchiveDownloadLimit(rows_[next].Entry.Size));
  return true;
}

// One failed file does not stop the pass: the row keeps downloaded_ false and the next row starts.
// An archive that arrived leads first to its signature, so downloaded_ turns true only when both
// came.
void TUpdateClient::ArchiveDone(const TDownloadResult& r) {
  if (cancelled_ || r.Outcome == TDownloadOutcome::Cancelled) {
    FinishPassCancelled();
    return;
  }
  const int id = static_cast<int>(rows_[currentRow_].Entry.FileId);
  if (phase_ == TPhase::Archive && r.Ok()) {
    phase_ = TPhase::ArchiveSignature;
    StartDownload(SignatureName(id), UpdateFiles[id].FileName, SIGNATURE_DOWNLOAD_LIMIT);
    return;
  }
  downloaded_[currentRow_] = r.Ok();
  SetImage(currentRow_, r.Ok() ? imgDone : imgFailed);
  ++filesDone_;
  if (StartNextRowDownload()) return;
  InstallAll();
}

void TUpdateClient::FinishPassCancelled() {
  // Nothing of a stopped pass is installed or left behind, not even what was fetched already.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].Ticked) continue;
    if (rows_[i].Image == imgDownloading || rows_[i].Image == imgDone) SetImage(i, imgNone);
    RemoveEntryFiles(setup_.DownloadFolder, static_cast<int>(rows_[i].Entry.FileId), false);
  }
  // The rows hold what a later pass needs; the catalogue they came from goes as after an install.
  RemoveCatalogueFiles();
  phase_ = TPhase::Idle;
  TPassResult result;
  result.Cancelled = true;
  view_.Trace("Update pass cancelled");
  view_.PassFinished(result);
}

// Shows the current frame, then steps to the next, going from imgUnpackLast back to
// imgUnpackFirst. The row comes from currentRow_, which InstallAll sets before each extraction.
void TUpdateClient::OnUnpackProgress(TCompression&, void* context) {
  TUpdateClient* self = static_cast<TUpdateClient*>(context);
  self->SetImage(self->currentRow_, self->animationFrame_);
  self->animationFrame_ = self->animationFrame_ == imgUnpackLast ? imgUnpackFirst : self->animationFrame_ + 1;
  self->view_.Unpacking();
}

// phase_ is not Idle throughout the loop, so messages processed in Unpacking cannot clear rows_
// while entry refers into it. A failed row is counted and the loop goes on to the next.
void TUpdateClient::InstallAll() {
  TPassResult result;
  TCompression extractor;
  if (setup_.AnimateUnpacking) extractor.SetOnProgress(&TUpdateClient::OnUnpackProgress, this);
  const TInstallFolders folders{setup_.ProgramFolder, setup_.DownloadFolder, setup_.KeyText};
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].Ticked) continue;
    currentRow_ = i;
    animationFrame_ = imgUnpackFirst;
    const TUpdateRecordEx& entry = rows_[i].Entry;
    TInstallOutcome out;
    if (!downloaded_[i]) {
      out.Reason = "its download failed";
      RemoveEntryFiles(setup_.DownloadFolder, static_cast<int>(entry.FileId), false);
    } else {
      out = InstallEntry(folders, entry, extractor);
    }
    SetImage(i, out.Image);
    const char* name = IsValidFileId(entry.FileId) ? UpdateFiles[entry.FileId].FileName : "?";
    if (out.Failed) {
      result.InstallFailed = true;
      ++result.Failed;
      view_.Trace(StrFormat("Update of %s failed: %s", name, out.Reason.c_str()));
    } else if (out.RestartNeeded) {
      result.RestartNeeded = true;
      ++result.Staged;
      view_.Trace(StrFormat("Update of %s waits for the updater", name));
    } else {
      ++result.Installed;
      view_.Trace(StrFormat("Update of %s installed", name));
    }
  }
  RemoveCatalogueFiles();
  restartNeeded_ = result.RestartNeeded;
  phase_ = TPhase::Idle;
  view_.PassFinished(result);
}

}  // namespace tnx
