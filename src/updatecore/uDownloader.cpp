// The update downloads over WinHTTP in asynchronous mode: every wait is on an event that the
// completion callback or a cancel sets, so a stalled server never holds a cancel up.
#include "uDownloader.h"

#include <winhttp.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "uArchive.h"
#include "uFileReplace.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUpdateSettings.h"

namespace tnx {

namespace {

// Fetches one file over HTTP or HTTPS into a folder and describes the outcome in a
// TDownloadResult. DownloadFile checks the request, then takes a TRequest through Open,
// SendAndReceive and repeated Read calls; each asynchronous step is armed, started and waited for,
// and OnStatus signals its end through the shared TAsyncState. The body goes to a part file that
// gets its final name only when complete. TDownloader runs this on a detached thread, posts
// progress and the result to a window, and registers its cancel token so that StopAll can cancel
// and wait.
constexpr DWORD RESOLVE_TIMEOUT_MS = 15000, CONNECT_TIMEOUT_MS = 15000, SEND_TIMEOUT_MS = 30000,
                RECEIVE_TIMEOUT_MS = 30000;
// WinHTTP enforces the timeouts above; this only guards against a completion that never comes.
constexpr DWORD OPERATION_WAIT_MS = 2 * RECEIVE_TIMEOUT_MS + 5000;
// Size of the read buffer in TAsyncState, and so the upper limit of a single read.
constexpr DWORD READ_CHUNK = 65536;

struct TInternetTraits {
  static HINTERNET Invalid() { return nullptr; }
  static bool IsValid(HINTERNET h) { return h != nullptr; }
  static void Close(HINTERNET h) { ::WinHttpCloseHandle(h); }
};
using TInternet = TUniqueHandle<HINTERNET, TInternetTraits>;

// What the completion callback hands the download thread. It lives on the heap with two
// owners, the download thread and WinHTTP (until its HANDLE_CLOSING, the last callback for the
// request): whoever lets go last frees it, so a cancelled request whose pending operation
// completes late still writes into live memory, and the thread never waits for that. The read
// buffer is part of it for the same reason.
struct TAsyncState {
  // An auto-reset event: the wait that sees a completion also clears it, so the next operation
  // starts unsignalled.
  THandle completed{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  std::atomic<int> owners{2};
  // The callback writes error and value before it sets the event, and the download thread reads
  // them after its wait. That order is what makes plain fields enough here.
  DWORD error = 0;
  DWORD value = 0;
  std::vector<char> buffer = std::vector<char>(READ_CHUNK);

  void Release() {
    // fetch_sub returns the count before the subtraction, so the owner that sees 1 is the last.
    // Neither owner may touch the state after its own Release.
    if (owners.fetch_sub(1) == 1) delete this;
  }
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  TAsyncState* s = reinterpret_cast<TAsyncState*>(context);
  // Only the request handle is given a context. Notifications for the session and connection
  // handles, and those sent before the context is set, arrive with 0 and stop here.
  if (!s) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      ::SetEvent(s->completed.Get());
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      // Here info points to the number of bytes waiting, while a completed read reports its count
      // in length. Both end up in value, which Read picks up.
      s->value = info ? *static_cast<DWORD*>(info) : 0;
      ::SetEvent(s->completed.Get());
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      s->value = length;
      ::SetEvent(s->completed.Get());
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      // The fallback is not zero, because Wait recognises a failed operation by a non-zero error.
      s->error = info ? static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError : ERROR_WINHTTP_INTERNAL_ERROR;
      ::SetEvent(s->completed.Get());
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      // This must be the last use of s: Release may have freed it.
      s->Release();
      break;
    default:
      break;
  }
}

std::string WinHttpErrorText(DWORD err) {
  switch (err) {
    case ERROR_WINHTTP_TIMEOUT: return "the server did not answer in time";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server name does not resolve";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "no connection to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection was reset";
    case ERROR_WINHTTP_SECURE_FAILURE: return "the server's certificate is not valid";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "the server's response is not HTTP";
    case ERROR_WINHTTP_REDIRECT_FAILED: return "a redirect could not be followed";
    default: return StrFormat("WinHTTP error %lu", static_cast<unsigned long>(err));
  }
}

// One request on its way: the handles, the shared state, the wait with cancel.
class TRequest {
 public:
  TRequest(TDownloadCancel& cancel, TDownloadResult& result) : cancel_(cancel), result_(result) {}
  ~TRequest() { CloseRequest(); }
  TRequest(const TRequest&) = delete;
  TRequest& operator=(const TRequest&) = delete;

  bool Open(const std::wstring& url) {
    URL_COMPONENTS uc{};
    uc.dwStructSize = sizeof(uc);
    wchar_t host[256] = {}, path[4096] = {};
    uc.lpszHostName = host;
    uc.dwHostNameLength = 256;
    uc.lpszUrlPath = path;
    uc.dwUrlPathLength = 4096;
    // The host and path are copied into the buffers above, so an address whose parts do not fit
    // fails here and becomes BadRequest.
    if (!::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &uc) ||
        (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS) || !host[0])
      return Fail(TDownloadOutcome::BadRequest, "not an http or https address");
    session_.Reset(::WinHttpOpen(L"Tarnix Pro update", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session_) return FailSys(TDownloadOutcome::ConnectFailed, "WinHTTP is not available");
    ::WinHttpSetTimeouts(session_.Get(), RESOLVE_TIMEOUT_MS, CONNECT_TIMEOUT_MS, SEND_TIMEOUT_MS, RECEIVE_TIMEOUT_MS);
    // The callback is set on the session before the connection and request exist, because they
    // inherit it when they are created.
    if (::WinHttpSetStatusCallback(session_.Get(), OnStatus,
                                   WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                   0) == WINHTTP_INVALID_STATUS_CALLBACK)
      return FailSys(TDownloadOutcome::ConnectFailed, "WinHTTP refuses the callback");
    connect_.Reset(::WinHttpConnect(session_.Get(), host, uc.nPort, 0));
    if (!connect_) return FailSys(TDownloadOutcome::ConnectFailed, "cannot address the server");
    TAsyncState* state = new TAsyncState();
    request_ = ::WinHttpOpenRequest(connect_.Get(), L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES,
                                    WINHTTP_FLAG_REFRESH | (uc.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    // With no request handle there will be no HANDLE_CLOSING, so the second owner would never let
    // go; the state is deleted directly instead of released.
    if (!request_) {
      delete state;
      return FailSys(TDownloadOutcome::ConnectFailed, "cannot open the request");
    }
    state_ = state;
    // The context from the start, so that even a request closed before it is sent reports its
    // closing to this state.
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(state_);
    ::WinHttpSetOption(request_, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context));
    return true;
  }

  bool SendAndReceive() {
    Arm();
    if (!::WinHttpSendRequest(request_, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                              reinterpret_cast<DWORD_PTR>(state_)))
      return FailSys(TDownloadOutcome::ConnectFailed, "cannot send the request");
    if (!Wait()) return false;
    Arm();
    if (!::WinHttpReceiveResponse(request_, nullptr)) return FailSys(TDownloadOutcome::ConnectFailed, "no response");
    if (!Wait()) return false;
    DWORD status = 0, size = sizeof(status);
    if (!::WinHttpQueryHeaders(request_, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
      return Fail(TDownloadOutcome::ConnectFailed, "the response has no status");
    result_.HttpStatus = status;
    wchar_t length[32] = {};
    DWORD lengthSize = sizeof(length);
    // A response without a length is accepted: announced_ stays false, and only the running byte
    // count is held to the limit.
    if (::WinHttpQueryHeaders(request_, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length,
                              &lengthSize, WINHTTP_NO_HEADER_INDEX)) {
      uint64_t v = 0;
      bool digits = length[0] != 0;
      for (const wchar_t* p = length; *p && digits; ++p) {
        // The limit is tested before multiplying, so v * 10 plus a digit cannot overflow. "1500"
        // builds up as 1, 15, 150, 1500, while a blank or a sign anywhere makes the length
        // invalid.
        if (*p < L'0' || *p > L'9' || v > (UINT64_MAX - 9) / 10) digits = false;
        else v = v * 10 + static_cast<uint64_t>(*p - L'0');
      }
      if (!digits) return Fail(TDownloadOutcome::ConnectFailed, "the response's length is not a number");
      result_.Announced = v;
      announced_ = true;
    }
    return true;
  }

  bool Announced() const { return announced_; }

  // The next piece of the body: false on failure; `got` 0 at the end of the body.
  bool Read(const char*& data, DWORD& got) {
    got = 0;
    Arm();
    if (!::WinHttpQueryDataAvailable(request_, nullptr)) return FailSys(TDownloadOutcome::Interrupted, "read failed");
    if (!Wait()) return false;
    // Taken out now, because the next Arm sets value back to 0.
    DWORD available = state_->value;
    if (available == 0) return true;
    Arm();
    // Whatever exceeds the buffer is left for later calls: with 100000 bytes available, this asks
    // for 65536 and the remaining 34464 are still to be read.
    if (!::WinHttpReadData(request_, state_->buffer.data(), available < READ_CHUNK ? available : READ_CHUNK, nullptr))
      return FailSys(TDownloadOutcome::Interrupted, "read failed");
    if (!Wait()) return false;
    got = state_->value;
    // The pointer leads into the shared buffer, so the data is good only until the next Read or
    // until the request closes.
    data = state_->buffer.data();
    return true;
  }

  // The result is constantly false, so a caller can record the failure and return it, or assign it
  // to its own flag, in one statement.
  bool Fail(TDownloadOutcome outcome, const std::string& why) {
    result_.Outcome = outcome;
    result_.Reason = why;
    return false;
  }

 private:
  // Has to run before the operation starts, not after: the callback may report from another thread
  // before the starting call returns, and a late reset would wipe out its result.
  void Arm() {
    state_->error = 0;
    state_->value = 0;
  }
  bool FailSys(TDownloadOutcome outcome, const std::string& why) {
    return Fail(outcome, why + ": " + WinHttpErrorText(::GetLastError()));
  }
  // Waits for the operation under way, or for a cancel. An operation that failed or was
  // cancelled leaves the request closed.
  bool Wait() {
    HANDLE events[2] = {state_->completed.Get(), cancel_.Event()};
    DWORD w = ::WaitForMultipleObjects(2, events, FALSE, OPERATION_WAIT_MS);
    // When both events are signalled the wait reports the lower index, the completion. Asking the
    // token as well lets a cancel win in that case.
    if (w == WAIT_OBJECT_0 + 1 || cancel_.Cancelled()) {
      CloseRequest();
      return Fail(TDownloadOutcome::Cancelled, "cancelled");
    }
    // Reached after 65000 ms without a completion, or when the wait itself fails; both are
    // reported as a timeout.
    if (w != WAIT_OBJECT_0) {
      CloseRequest();
      return Fail(TDownloadOutcome::ConnectFailed, WinHttpErrorText(ERROR_WINHTTP_TIMEOUT));
    }
    if (state_->error) {
      // Copied first, because CloseRequest lets go of the state and clears the pointer.
      DWORD err = state_->error;
      CloseRequest();
      // HttpStatus is filled in once the headers are there, so a non-zero value means the transfer
      // broke off during the body rather than before a response.
      const bool midBody = result_.HttpStatus != 0;
      return Fail(midBody ? TDownloadOutcome::Interrupted : TDownloadOutcome::ConnectFailed, WinHttpErrorText(err));
    }
    return true;
  }
  // Can be called repeatedly: after a failed wait has closed the request, the destructor finds it
  // null and does nothing. Closing the handle leads to the callback that drops WinHTTP's share,
  // and the Release here drops the thread's.
  void CloseRequest() {
    if (!request_) return;
    ::WinHttpCloseHandle(request_);
    request_ = nullptr;
    state_->Release();
    state_ = nullptr;
  }

  TDownloadCancel& cancel_;
  TDownloadResult& result_;
  // Handles close from the inside out: the destructor's body closes the request, then connect_ and
  // session_ go in reverse order of declaration.
  TInternet session_, connect_;
  HINTERNET request_ = nullptr;
  TAsyncState* state_ = nullptr;
  bool announced_ = false;
};

}  // namespace

const char* DownloadOutcomeName(TDownloadOutcome outcome) {
  switch (outcome) {
    case TDownloadOutcome::Downloaded: return "downloaded";
    case TDownloadOutcome::BadRequest: return "not a usable request";
    case TDownloadOutcome::ConnectFailed: return "no connection";
    case TDownloadOutcome::NotFound: return "not found";
    case TDownloadOutcome::HttpError: return "HTTP error";
    case TDownloadOutcome::Interrupted: return "interrupted";
    case TDownloadOutcome::TooLarge: return "too large";
    case TDownloadOutcome::Cancelled: return "cancelled";
    case TDownloadOutcome::WriteFailed: return "not written";
  }
  return "unknown";
}

std::unique_ptr<TDownloadResult> TakeDownloadResult(LPARAM lParam) {
  // Ownership moves to the caller, so the lParam of a message may be taken only once; a second
  // call would free the result twice.
  return std::unique_ptr<TDownloadResult>(reinterpret_cast<TDownloadResult*>(lParam));
}

TDownloadCancel::TDownloadCancel() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
void TDownloadCancel::Cancel() {
  cancelled_.store(true);
  ::SetEvent(event_.Get());
}

TProgressThrottle::TProgressThrottle(unsigned intervalMs, TClock clock)
    : interval_(intervalMs), clock_(clock ? std::move(clock) : TClock([] { return ::GetTickCount64(); })) {}

bool TProgressThrottle::Due() {
  const uint64_t now = clock_();
  // Time counts from the last call that was due, not from the last call. With an interval of 100,
  // calls at 0, 60 and 110 give true, false, true, and the next is due from 210. The first is due
  // whatever the clock says.
  if (!first_ && now - last_ < interval_) return false;
  first_ = false;
  last_ = now;
  return true;
}

TDownloadResult DownloadFile(const TDownloadRequest& request, TDownloadCancel& cancel,
                             const TDownloadProgressFn& progress) {
  TDownloadResult r;
  r.RemoteName = request.RemoteName;
  std::string base;
  // The plain-name test matters for the disk as well as the address: the name is appended to
  // DestFolder below, and it must not lead out of that folder.
  if (!NormaliseBaseUrl(request.BaseUrl, base) || !IsPlainFileName(request.RemoteName) || request.DestFolder.empty()) {
    r.Reason = "not a usable address, file name or folder";
    return r;
  }
  r.Url = base + request.RemoteName;
  // A caller can lower the limit with MaxBytes but not raise it above DOWNLOAD_HARD_LIMIT.
  const uint64_t cap = request.MaxBytes < DOWNLOAD_HARD_LIMIT ? request.MaxBytes : DOWNLOAD_HARD_LIMIT;
  const std::string finalPath = IncludeTrailingBackslash(request.DestFolder) + request.RemoteName;
  const std::string partPath = finalPath + DOWNLOAD_PART_SUFFIX;
  // Whatever an earlier run left under these names must not stand in for this download.
  if (!RemoveFileIfPresent(finalPath) || !RemoveFileIfPresent(partPath)) {
    r.Outcome = TDownloadOutcome::WriteFailed;
    r.Reason = "cannot remove the old " + finalPath + ". " + SysErrorMessage(::GetLastError());
    return r;
  }

  {
    // The request holds a reference to r and writes the outcome and reason into it, which is why
    // the failure paths below simply return r.
    TRequest http(cancel, r);
    if (!http.Open(Widen(r.Url)) || !http.SendAndReceive()) return r;
    // Only status 200 goes on to the body. 404 and 410 become NotFound, anything else, such as
    // 503, HttpError; no file has been created yet.
    if (r.HttpStatus != HTTP_STATUS_OK) {
      http.Fail(r.HttpStatus == HTTP_STATUS_NOT_FOUND || r.HttpStatus == HTTP_STATUS_GONE ? TDownloadOutcome::NotFound
                                                                                         : TDownloadOutcome::HttpError,
                StrFormat("HTTP status %u", r.HttpStatus));
      return r;
    }
    // Refuses an oversized file before creating anything. The loop below counts again, since the
    // length may be absent or differ from what arrives.
    if (http.Announced() && r.Announced > cap) {
      http.Fail(TDownloadOutcome::TooLarge, StrFormat("the server announced %llu bytes, more than the %llu allowed",
                                                      static_cast<unsigned long long>(r.Announced),
                                                      static_cast<unsigned long long>(cap)));
      return r;
    }

    THandle out(::CreateFileW(WidePath(partPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) {
      http.Fail(TDownloadOutcome::WriteFailed, "cannot create " + partPath + ". " + SysErrorMessage(::GetLastError()));
      return r;
    }
    bool ok = true;
    for (;;) {
      const char* data = nullptr;
      DWORD got = 0;
      if (!http.Read(data, got)) {
        ok = false;
        break;
      }
      if (got == 0) break;
      // Tested before writing, so the part file never exceeds the limit. With a cap of 100000, a
      // second piece of 65536 would make 131072 and is refused with 65536 bytes on disk.
      if (r.Bytes + got > cap) {
        ok = http.Fail(TDownloadOutcome::TooLarge, StrFormat("more than the %llu bytes allowed",
                                                             static_cast<unsigned long long>(cap)));
        break;
      }
      DWORD written = 0;
      if (!::WriteFile(out.Get(), data, got, &written, nullptr) || written != got) {
        ok = http.Fail(TDownloadOutcome::WriteFailed, "cannot write " + partPath + ". " +
                                                         SysErrorMessage(::GetLastError()));
        break;
      }
      r.Bytes += got;
      if (progress) progress(r.Bytes, r.Announced);
    }
    // A body that stops early can look like a normal end to Read, so the total is compared with
    // the announced length when there is one.
    if (ok && http.Announced() && r.Bytes != r.Announced)
      ok = http.Fail(TDownloadOutcome::Interrupted,
                     StrFormat("the connection ended after %llu of %llu bytes", static_cast<unsigned long long>(r.Bytes),
                               static_cast<unsigned long long>(r.Announced)));
    // The data is flushed before the rename, so the final name does not appear ahead of the
    // contents.
    if (ok && !::FlushFileBuffers(out.Get()))
      ok = http.Fail(TDownloadOutcome::WriteFailed, "cannot write " + partPath + ". " + SysErrorMessage(::GetLastError()));
    // The file was opened without sharing, so it must be closed before it can be renamed, or
    // deleted after a failure.
    out.Reset();
    if (ok && !::MoveFileExW(WidePath(partPath).c_str(), WidePath(finalPath).c_str(), MOVEFILE_REPLACE_EXISTING))
      ok = http.Fail(TDownloadOutcome::WriteFailed, "cannot rename " + partPath + ". " + SysErrorMessage(::GetLastError()));
    if (!ok) {
      RemoveFileIfPresent(partPath);
      return r;
    }
  }
  r.Outcome = TDownloadOutcome::Downloaded;
  r.LocalPath = finalPath;
  r.Reason.clear();
  return r;
}

// Every download thread that runs, so the program can stop them all before it closes.
namespace {

struct TRunningDownloads {
  std::mutex lock;
  std::condition_variable changed;
  // The set shares ownership of the tokens, so StopAll can signal one without depending on the
  // lifetime of its TDownloader.
  std::set<std::shared_ptr<TDownloadCancel>> tokens;
};

TRunningDownloads& Running() {
  static TRunningDownloads* running = new TRunningDownloads();  // outlives every thread
  return *running;
}

}  // namespace

TDownloader::TDownloader() : cancel_(std::make_shared<TDownloadCancel>()) {}

TDownloader::~TDownloader() {
  if (!thread_.joinable()) return;
  cancel_->Cancel();
  thread_.join();
}

void TDownloader::Resume() {
  if (thread_.joinable()) return;
  TRunningDownloads& running = Running();
  {
    std::lock_guard<std::mutex> g(running.lock);
    running.tokens.insert(cancel_);
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::exception& e) {
    {
      std::lock_guard<std::mutex> g(running.lock);
      running.tokens.erase(cancel_);
    }
    running.changed.notify_all();
    TDownloadResult* r = new TDownloadResult();
    r->RemoteName = RemoteName;
    r->Outcome = TDownloadOutcome::ConnectFailed;
    r->Reason = std::string("cannot start the download thread: ") + e.what();
    if (!Window || !::PostMessageW(Window, WM_DOWNLOAD_DONE, 0, reinterpret_cast<LPARAM>(r))) delete r;
  }
}

void TDownloader::Run() {
  TDownloadRequest request{BaseUrl, RemoteName, DestFolder, MaxBytes};
  TProgressThrottle throttle(ProgressIntervalMs);
  const HWND window = Window;
  TDownloadResult* r = new TDownloadResult(DownloadFile(request, *cancel_, [&](uint64_t bytes, uint64_t announced) {
    // Only progress is throttled; the final result is posted regardless. The counts are clamped to
    // fit 32-bit message parameters, so an announced 3221225472 bytes is posted as 2147483647.
    if (window && throttle.Due())
      ::PostMessageW(window, WM_DOWNLOAD_PROGRESS, static_cast<WPARAM>(bytes > 0xFFFFFFFFull ? 0xFFFFFFFFull : bytes),
                     static_cast<LPARAM>(announced > 0x7FFFFFFFull ? 0x7FFFFFFF : announced));
  }));
  // The result is posted before the token is erased, so once StopAll returns true, the results of
  // the downloads it waited for have been posted or freed.
  if (!window || !::PostMessageW(window, WM_DOWNLOAD_DONE, r->Ok() ? 1 : 0, reinterpret_cast<LPARAM>(r))) delete r;
  TRunningDownloads& running = Running();
  {
    std::lock_guard<std::mutex> g(running.lock);
    running.tokens.erase(cancel_);
  }
  running.changed.notify_all();
}

void TDownloader::StopAll() {
  TRunningDownloads& running = Running();
  std::unique_lock<std::mutex> g(running.lock);
  for (const auto& token : running.tokens) token->Cancel();
  running.changed.wait(g, [&] { return running.tokens.empty(); });
}

size_t TDownloader::RunningCount() {
  TRunningDownloads& running = Running();
  std::lock_guard<std::mutex> g(running.lock);
  // A snapshot: the number can change as soon as the lock is released.
  return running.tokens.size();
}

}  // namespace tnx
