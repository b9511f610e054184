// A small HTTP server on 127.0.0.1 for the update tests.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "uHttpTestServer.h"

#include "uFileIO.h"
#include "uHandles.h"
#include "uUnicode.h"

namespace tnx::test {

namespace {

// Runs an accept thread that starts one worker thread per connection; the worker reads a GET,
// picks a route or a file of the folder, sends the answer and closes the socket. The lock guards
// the routes, the request log, the worker list and the open sockets, which test, accept and worker
// threads share. Two events coordinate held bodies: one tells the test that a body is held, the
// other lets it end. Stopping closes the listener first, then wakes and joins the workers. This
// type keeps Winsock started while the process uses it.
struct TWinsock {
  TWinsock() {
    WSADATA d;
    ::WSAStartup(MAKEWORD(2, 2), &d);
  }
  ~TWinsock() { ::WSACleanup(); }
};

bool SendAll(SOCKET s, const char* data, size_t size) {
  while (size) {
    // send may take fewer bytes than offered, so the loop advances by what was really sent, in
    // pieces of at most 64 KB.
    int n = ::send(s, data, static_cast<int>(size > 65536 ? 65536 : size), 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

THttpTestServer::THttpTestServer(const std::string& folder, const std::string& prefix)
    : folder_(folder), prefix_(prefix), release_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      holding_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  // Started by the first server and shared by later ones until the process exits.
  static TWinsock winsock;
  listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // On failure the port stays 0, which is how Started() reports it.
  if (listener_ == INVALID_SOCKET) return;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;  // a free port
  int len = sizeof(a);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::closesocket(listener_);
    listener_ = INVALID_SOCKET;
    return;
  }
  // Set before the accept thread starts; getsockname has replaced the 0 with the port the system
  // chose.
  port_ = ntohs(a.sin_port);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

THttpTestServer::~THttpTestServer() {
  Stop();
  ::CloseHandle(release_);
  ::CloseHandle(holding_);
}

std::string THttpTestServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + prefix_; }

void THttpTestServer::Route(const std::string& path, const TRoute& route) {
  std::lock_guard<std::mutex> g(lock_);
  routes_[path] = route;
}

void THttpTestServer::ClearRoutes() {
  std::lock_guard<std::mutex> g(lock_);
  routes_.clear();
}

// The event is manual reset and is not reset here, so bodies held later pass at once.
void THttpTestServer::Release() { ::SetEvent(release_); }

// This event stays set too: after the first held body, further waits succeed immediately.
bool THttpTestServer::WaitHolding(DWORD timeoutMs) { return ::WaitForSingleObject(holding_, timeoutMs) == WAIT_OBJECT_0; }

std::vector<std::string> THttpTestServer::Requests() const {
  std::lock_guard<std::mutex> g(lock_);
  return requests_;
}

void THttpTestServer::Stop() {
  // The exchange lets one caller do the work, so the destructor can follow an explicit Stop.
  if (stopping_.exchange(true)) return;
  ::SetEvent(release_);
  // Closing the listener makes the blocked accept fail, which ends the accept thread. It is joined
  // before the workers are collected, so none can be added afterwards.
  if (listener_ != INVALID_SOCKET) ::closesocket(listener_);
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Shutdown wakes workers blocked in recv or send; closing the socket is left to the worker.
    for (SOCKET s : open_) ::shutdown(s, SD_BOTH);
    // The threads are moved out and joined without the lock, because each worker needs it in Close
    // before it can finish.
    workers.swap(workers_);
  }
  for (std::thread& t : workers) t.join();
}

void THttpTestServer::AcceptLoop() {
  for (;;) {
    SOCKET s = ::accept(listener_, nullptr, nullptr);
    if (s == INVALID_SOCKET) return;  // the listener was closed
    std::lock_guard<std::mutex> g(lock_);
    if (stopping_) {
      ::closesocket(s);
      return;
    }
    // Socket and thread are recorded under one lock, so Stop finds both or neither.
    open_.push_back(s);
    workers_.emplace_back([this, s] { Serve(s); });
  }
}

void THttpTestServer::Serve(TSocket s) {
  std::string request;
  char buf[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    int n = ::recv(s, buf, sizeof(buf), 0);
    if (n <= 0) break;
    request.append(buf, static_cast<size_t>(n));
    // Not HTTP (a TLS handshake): no answer, the connection is closed, as a plain server does.
    if (request.size() >= 4 && request.compare(0, 4, "GET ") != 0) break;
  }
  if (request.compare(0, 4, "GET ") != 0) {
    Close(s);
    return;
  }
  std::string path;
  size_t sp1 = request.find(' ');
  size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
  if (sp2 != std::string::npos) path = request.substr(sp1 + 1, sp2 - sp1 - 1);

  TRoute route;
  bool routed = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    requests_.push_back(path);
    auto it = routes_.find(path);
    if (it != routes_.end()) {
      // Copied, so the lock is not held while sending and the test may change the routes
      // meanwhile.
      route = it->second;
      routed = true;
    }
  }
  if (!routed) {
    // With prefix /v1/, the path /v1/a.txt gives a.txt; a path outside the prefix gives an empty
    // name and so a 404.
    std::string name = path.compare(0, prefix_.size(), prefix_) == 0 ? path.substr(prefix_.size()) : std::string();
    // Separators, colons and double dots are refused, so a request can only name a file directly
    // in the folder.
    bool plain = !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
    DWORD error = ERROR_SUCCESS;
    if (!plain || !ReadWholeFile(folder_ + name, MAX_READ_FILE_BYTES, route.Body, error)) {
      route.Status = 404;
      route.Body = "<html><body><h1>404 Not Found</h1></body></html>";
    }
  }

  std::string head = "HTTP/1.1 " + std::to_string(route.Status) + " " + StatusText(route.Status) + "\r\n";
  // Without a length the client has to read until the connection closes, which is what keeps an
  // endless body going.
  if (route.Mode != TMode::Endless) head += "Content-Length: " + std::to_string(route.Body.size()) + "\r\n";
  head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
  bool ok = SendAll(s, head.data(), head.size());
  switch (route.Mode) {
    case TMode::Whole:
      if (ok) SendAll(s, route.Body.data(), route.Body.size());
      break;
    case TMode::DropAfter:
      // The header has already announced the full size: with a body of 100 and a limit of 10, the
      // client gets 10 bytes and then a close.
      if (ok) SendAll(s, route.Body.data(), route.Limit < route.Body.size() ? route.Limit : route.Body.size());
      break;
    case TMode::Endless: {
      std::string chunk(65536, 'z');
      while (ok && !stopping_) ok = SendAll(s, chunk.data(), chunk.size());
      break;
    }
    case TMode::HoldAfter: {
      // At least the last byte is held back: a body sent whole would let the download end and
      // the test race it.
      const size_t held = route.Body.empty() ? 0 : route.Body.size() - 1;
      // With a body of 5 bytes and a limit of 5, held is 4 and 4 bytes go out. The event is set
      // only after they were sent.
      if (ok && SendAll(s, route.Body.data(), route.Limit < held ? route.Limit : held)) {
        ::SetEvent(holding_);
        ::WaitForSingleObject(release_, INFINITE);
      }
      break;
    }
  }
  Close(s);
}

void THttpTestServer::Close(TSocket s) {
  ::shutdown(s, SD_BOTH);
  {
    // Out of the list before it is closed, so Stop never touches a socket number reused since.
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = open_.begin(); it != open_.end(); ++it)
      if (*it == s) {
        open_.erase(it);
        break;
      }
  }
  ::closesocket(s);
}

}  // namespace tnx::test
