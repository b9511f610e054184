// The update dialog's work without its window: the catalogue check (catalogue and signature
// downloaded, checked, the newer entries listed), the rows and their ticks, and the install pass
// (each ticked row's archive and signature downloaded one after the other, then every row
// extracted, checked and installed at once or left for the updater). The dialog owns one
// TUpdateClient, forwards WM_DOWNLOAD_DONE and WM_DOWNLOAD_PROGRESS to it, and shows what the
// view callbacks tell it; everything runs on the dialog's thread but the downloads.
//
// What the dialog shows for each end of a check:
//   Listed          rows were added; btnUpdate and btnSelAll usable
//   NoUpdates       TextNoUpdates
//   NoServer        no update server is configured (nothing was fetched)
//   DownloadFailed  TextErrorList
//   BadSignature    the catalogue is not the publisher's (missing or wrong signature); no row
//   BadFormat       TextCheckSiteUpdates
//   ReadError       the reason in a message box; the rows added before it stay
//   Cancelled       the check was stopped (the dialog was closed)
// and for the end of an install pass: TextErrorUpdating when InstallFailed, else
// TextAppUpdated; the restart question when RestartNeeded.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uCatalogue.h"
#include "uDownloader.h"
#include "uUpdateInstall.h"

namespace tnx {

enum class TCheckResult { Listed, NoUpdates, NoServer, DownloadFailed, BadSignature, BadFormat, ReadError, Cancelled };
const char* CheckResultName(TCheckResult result);

struct TUpdateRow {
  TUpdateRecordEx Entry;
  bool Ticked = false;
  int Image = imgNone;
};

// The current file's bytes, and how many of the ticked files are done.
struct TTransferProgress {
  std::string FileName;   // the table file whose archive or signature is coming
  uint64_t Bytes = 0;
  uint64_t Announced = 0;  // 0 when the server announced no size
  size_t FilesDone = 0;
  size_t FilesTotal = 0;
};

struct TPassResult {
  bool InstallFailed = false;
  bool RestartNeeded = false;
  bool Cancelled = false;  // stopped before the install step: nothing was installed
  size_t Installed = 0;    // rows installed at once
  size_t Staged = 0;       // rows left for the updater
  size_t Failed = 0;
};

// What the client tells its window. Every call comes on the window's thread.
class IUpdateClientView {
 public:
  virtual ~IUpdateClientView() = default;
  virtual void RowAdded(size_t /*row*/) {}
  virtual void RowsCleared() {}
  virtual void RowImageChanged(size_t /*row*/) {}
  // A download starts: the status line shows TextDownloadFile + " " + shownName + "...".
  virtual void DownloadStarted(const std::string& /*shownName*/) {}
  virtual void DownloadProgress(const TTransferProgress& /*progress*/) {}
  virtual void CheckFinished(TCheckResult /*result*/, const std::string& /*reason*/) {}
  virtual void PassFinished(const TPassResult& /*result*/) {}
  // Between the stages of an extraction, after the row's animation frame changed: the dialog
  // processes its pending messages here so it keeps painting.
  virtual void Unpacking() {}
  // One line for the trace log (English).
  virtual void Trace(const std::string& /*line*/) {}
};

struct TUpdateClientSetup {
  std::string ProgramFolder;   // with trailing backslash
  std::string DownloadFolder;  // program folder + "updates\", with trailing backslash; must exist
  std::string BaseUrl;         // empty: no update server configured
  std::string KeyText;         // the publisher key the signatures are checked against
  HWND Window = nullptr;       // receives the download messages
  unsigned ProgressIntervalMs = TDownloader::DEFAULT_PROGRESS_INTERVAL_MS;
  bool AnimateUnpacking = true;  // the extraction's progress pauses, which pace the animation
};

// The most an archive download may bring for an entry of `size` bytes: the size compressed
// badly, with the header.
uint64_t ArchiveDownloadLimit(int64_t size);
constexpr uint64_t SIGNATURE_DOWNLOAD_LIMIT = 1024;

class TUpdateClient {
 public:
  TUpdateClient(const TUpdateClientSetup& setup, IUpdateClientView& view);
  ~TUpdateClient();
  TUpdateClient(const TUpdateClient&) = delete;
  TUpdateClient& operator=(const TUpdateClient&) = delete;

  // Starts a check: clears the list and fetches the catalogue and its signature. Ends with
  // CheckFinished (at once for NoServer). False, doing nothing, while a check or pass runs.
  bool StartCheck();
  // Starts an install pass over the ticked rows. False, doing nothing, when no row is ticked
  // or a check or pass runs. Ends with PassFinished.
  bool StartUpdate();
  // Stops the running download; the check or pass then ends as cancelled, and what it fetched
  // is removed. Nothing happens when none runs.
  void Cancel();

  // The download messages, as the window receives them.
  void HandleDownloadDone(WPARAM wParam, LPARAM lParam);
  void HandleDownloadProgress(WPARAM wParam, LPARAM lParam);

  const std::vector<TUpdateRow>& Rows() const { return rows_; }
  void SetTicked(size_t row, bool ticked);
  void TickAll();
  // Frees the rows (not while a check or pass runs).
  void ClearList();
  // The dialog closes without an install pass (closed, nothing chosen): "updates\" is left as the
  // check found it, without the catalogue and its signature. Nothing while a download runs.
  void EndWithoutInstall();

  bool Busy() const { return phase_ != TPhase::Idle; }
  bool CatalogueChecked() const { return catalogueChecked_; }  // a catalogue has been read in this run
  bool RestartNeeded() const { return restartNeeded_; }        // the last pass left files for the updater
  const std::string& CatalogueStamp() const { return stamp_; }

 private:
  // The second catalogue (the files beyond the first table) follows the first one's check.
  enum class TPhase {
    Idle, Catalogue, CatalogueSignature, SecondCatalogue, SecondCatalogueSignature, Archive, ArchiveSignature
  };

  void StartDownload(const std::string& remoteName, const std::string& shownName, uint64_t maxBytes);
  void CatalogueDone(const TDownloadResult& r);
  void ProcessCatalogue();
  void SecondCatalogueDone(const TDownloadResult& r);
  void ProcessSecondCatalogue();
  void FinishListed();
  bool InCataloguePhase() const;
  void FinishCheck(TCheckResult result, const std::string& reason, bool removeCatalogue);
  void ArchiveDone(const TDownloadResult& r);
  bool StartNextRowDownload();
  void InstallAll();
  void FinishPassCancelled();
  void RemoveCatalogueFiles();
  void SetImage(size_t row, int image);
  static void OnUnpackProgress(TCompression& sender, void* context);

  TUpdateClientSetup setup_;
  IUpdateClientView& view_;
  std::vector<TUpdateRow> rows_;
  std::vector<bool> downloaded_;  // per row of the running pass: archive and signature arrived
  TPhase phase_ = TPhase::Idle;
  std::string expectedRemote_;    // the download whose end is awaited
  std::shared_ptr<TDownloadCancel> cancel_;
  std::unique_ptr<TDownloader> download_;  // the one running or the last one
  bool cancelled_ = false;
  size_t currentRow_ = 0;
  size_t filesDone_ = 0, filesTotal_ = 0;
  int animationFrame_ = imgUnpackFirst;
  bool catalogueChecked_ = false;
  bool restartNeeded_ = false;
  std::string stamp_;
};

}  // namespace tnx
