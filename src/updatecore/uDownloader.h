// The update downloads: one file from the update server into the download folder over HTTP or
// HTTPS (WinHTTP), on a thread of its own that reports to the update dialog by posting.
//
// Protocol with the owning window (every message is posted, never sent):
//   WM_DOWNLOAD_DONE (0x407)      WParam 1 when the file was downloaded, 0 when not. LParam is a
//                                 TDownloadResult* that the receiver takes over with
//                                 TakeDownloadResult and frees; when the post fails the thread
//                                 frees it. Posted exactly once per download.
//   WM_DOWNLOAD_PROGRESS (0x408)  WParam the bytes received so far (at most 4 GB, which no
//                                 download reaches under its cap), LParam the size the server
//                                 announced (0 when it announced none). No record. At most one
//                                 per progress interval, so a fast download cannot flood the
//                                 window; the done message carries the final count.
//
// A download succeeds only with HTTP status 200 and, when the server announced a length, with
// exactly that many bytes. It is written under a temporary name ("english_lng.zip.part") and
// renamed into place only then; any file of the final name is deleted before the download
// starts, so a failed or cancelled one never leaves an older or partial file behind. More than
// the cap is cut off and reported, never written to the end.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "uHandles.h"

namespace tnx {

constexpr UINT WM_DOWNLOAD_DONE = WM_USER + 7;
constexpr UINT WM_DOWNLOAD_PROGRESS = WM_USER + 8;

// No download of the update client is larger than this, whatever its own cap says.
constexpr uint64_t DOWNLOAD_HARD_LIMIT = 128ull * 1024 * 1024;
// Suffix of the file a download writes until it is complete.
constexpr const char* DOWNLOAD_PART_SUFFIX = ".part";

enum class TDownloadOutcome {
  Downloaded,
  BadRequest,     // not a usable address or file name; nothing was fetched
  ConnectFailed,  // no connection, a name that does not resolve, a TLS failure, a timeout
  NotFound,       // HTTP 404 or 410: the file is missing on the server
  HttpError,      // any other status than 200
  Interrupted,    // the connection ended before the announced length
  TooLarge,       // the announced length or the bytes received passed the cap
  Cancelled,
  WriteFailed,    // the file could not be written into the download folder
};

// English name of an outcome, for the trace log ("not found").
const char* DownloadOutcomeName(TDownloadOutcome outcome);

struct TDownloadRequest {
  std::string BaseUrl;     // http:// or https:// address ending in "/"
  std::string RemoteName;  // a plain file name, fetched from BaseUrl + RemoteName
  std::string DestFolder;  // receives DestFolder + RemoteName
  uint64_t MaxBytes = DOWNLOAD_HARD_LIMIT;
};

struct TDownloadResult {
  TDownloadOutcome Outcome = TDownloadOutcome::BadRequest;
  std::string RemoteName;
  std::string Url;
  std::string LocalPath;     // where the file is when Outcome is Downloaded
  unsigned HttpStatus = 0;   // 0 when no response came
  uint64_t Bytes = 0;        // bytes received
  uint64_t Announced = 0;    // Content-Length, 0 when none was sent
  std::string Reason;        // English, for the trace log
  bool Ok() const { return Outcome == TDownloadOutcome::Downloaded; }
};

// Takes over the record a WM_DOWNLOAD_DONE carries.
std::unique_ptr<TDownloadResult> TakeDownloadResult(LPARAM lParam);

// Shared by a download and whoever may stop it; cancelling wakes a download that waits on the
// network at once.
class TDownloadCancel {
 public:
  TDownloadCancel();
  TDownloadCancel(const TDownloadCancel&) = delete;
  TDownloadCancel& operator=(const TDownloadCancel&) = delete;
  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }
  HANDLE Event() const { return event_.Get(); }

 private:
  std::atomic<bool> cancelled_{false};
  THandle event_;  // manual reset: every wait after the cancel returns at once
};

// Called with the bytes received so far and the announced size (0 when unknown), after every
// piece that arrives.
using TDownloadProgressFn = std::function<void(uint64_t bytes, uint64_t announced)>;

// The download itself, on the calling thread. Never raises.
TDownloadResult DownloadFile(const TDownloadRequest& request, TDownloadCancel& cancel,
                             const TDownloadProgressFn& progress = nullptr);

// Lets a call through at most once per interval: the first at once, then the first one at
// least `intervalMs` after the last one let through. The clock is injectable for tests.
class TProgressThrottle {
 public:
  using TClock = std::function<uint64_t()>;  // milliseconds
  explicit TProgressThrottle(unsigned intervalMs, TClock clock = nullptr);
  bool Due();

 private:
  unsigned interval_;
  TClock clock_;
  bool first_ = true;
  uint64_t last_ = 0;
};

// The download thread. Set the fields, then Resume: the thread posts WM_DOWNLOAD_DONE to Window
// once and ends. The object owns its thread and outlives it: destroying the object cancels the
// download and joins the thread, which a cancel ends within one read (every wait of a download
// also waits on the cancel's event).
class TDownloader {
 public:
  static constexpr unsigned DEFAULT_PROGRESS_INTERVAL_MS = 100;

  std::string RemoteName;
  std::string BaseUrl;
  std::string DestFolder;
  uint64_t MaxBytes = DOWNLOAD_HARD_LIMIT;
  HWND Window = nullptr;
  unsigned ProgressIntervalMs = DEFAULT_PROGRESS_INTERVAL_MS;

  TDownloader();
  ~TDownloader();
  TDownloader(const TDownloader&) = delete;
  TDownloader& operator=(const TDownloader&) = delete;

  std::shared_ptr<TDownloadCancel> CancelToken() const { return cancel_; }

  // Starts the thread, once. When no thread can be started the failure is posted all the same,
  // so the window always gets its done message.
  void Resume();

  // Cancels every download thread that runs and waits until all of them have ended (each removes
  // its partial file and posts its end first). The main window calls it before it closes, so no
  // download outlives the program's windows.
  static void StopAll();
  static size_t RunningCount();

 private:
  void Run();

  std::shared_ptr<TDownloadCancel> cancel_;
  std::thread thread_;
};

}  // namespace tnx
