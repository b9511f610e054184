// A small HTTP server on 127.0.0.1 for the update tests: serves the files of a folder under a
// path prefix, and routes that answer with another status, end the connection part way, send
// without end, or hold the body until released. One request per connection.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tnx::test {

class THttpTestServer {
 public:
  enum class TMode {
    Whole,      // the body, with its length
    DropAfter,  // the full length announced, the connection closed after Limit bytes
    Endless,    // no length announced, bytes until the client goes away
    HoldAfter,  // the full length announced, Limit bytes (never the last one), then nothing until Release()
  };
  struct TRoute {
    int Status = 200;
    std::string Body;
    TMode Mode = TMode::Whole;
    size_t Limit = 0;
  };

  // Serves folder + name for every GET of prefix + name (prefix with its slashes, "/v1/").
  THttpTestServer(const std::string& folder, const std::string& prefix);
  ~THttpTestServer();
  THttpTestServer(const THttpTestServer&) = delete;
  THttpTestServer& operator=(const THttpTestServer&) = delete;

  bool Started() const { return port_ != 0; }
  unsigned Port() const { return port_; }
  // "http://127.0.0.1:PORT" + prefix
  std::string BaseUrl() const;

  // A route overrides the folder for one path (the full path, prefix included).
  void Route(const std::string& path, const TRoute& route);
  void ClearRoutes();
  // Ends every held body (the connections are closed) and lets later ones pass.
  void Release();
  // Waits until a HoldAfter body is being held; false after timeoutMs.
  bool WaitHolding(DWORD timeoutMs);
  // Closes the listener and every connection; the destructor does it too.
  void Stop();

  // The paths requested so far, in order.
  std::vector<std::string> Requests() const;

 private:
  void AcceptLoop();
  using TSocket = uintptr_t;  // a SOCKET; winsock2.h stays out of this header, which windows.h may precede
  void Serve(TSocket s);
  void Close(TSocket s);

  std::string folder_, prefix_;
  TSocket listener_ = ~TSocket(0);
  unsigned port_ = 0;
  std::thread acceptThread_;
  mutable std::mutex lock_;
  std::map<std::string, TRoute> routes_;
  std::vector<std::string> requests_;
  std::vector<std::thread> workers_;
  std::vector<TSocket> open_;
  HANDLE release_;   // manual reset: held bodies end
  HANDLE holding_;   // manual reset: a body is being held
  std::atomic<bool> stopping_{false};
};

}  // namespace tnx::test
