// A stand-in for lng.dll that misbehaves on purpose, for the tests of TLanguage: it fills whole
// buffers and reports counts of its own choosing. Built once complete and once per export left
// out (FAKE_OMIT_<export>).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

// Path words that choose a behaviour: "broken" fails to open, "negative" reports -1 for the
// name, file and version, "default" is the default language.
std::map<uint32_t, std::string> gPaths;
[[maybe_unused]] uint32_t gNext = 100;
int32_t gCloses = 0;

bool Has(uint32_t h, const char* word) {
  auto it = gPaths.find(h);
  return it != gPaths.end() && it->second.find(word) != std::string::npos;
}

std::string FileNameOf(uint32_t h) {
  auto it = gPaths.find(h);
  if (it == gPaths.end()) return std::string();
  size_t slash = it->second.find_last_of("\\/");
  return slash == std::string::npos ? it->second : it->second.substr(slash + 1);
}

int32_t Fill(char* buffer, size_t size, char c, const std::string& text) {
  std::memset(buffer, c, size);
  std::memcpy(buffer, text.data(), text.size() < size ? text.size() : size);
  return static_cast<int32_t>(text.size());
}

}  // namespace

#define FAKE_EXPORT extern "C" __declspec(dllexport)

#ifndef FAKE_OMIT_LngOpen
FAKE_EXPORT uint32_t __stdcall LngOpen(const char* path) {
  std::string p(path ? path : "");
  if (p.find("broken") != std::string::npos) return 0;
  gPaths[++gNext] = p;
  return gNext;
}
#endif

#ifndef FAKE_OMIT_LngClose
FAKE_EXPORT void __stdcall LngClose(uint32_t* handle) {
  ++gCloses;
  gPaths.erase(*handle);
  *handle = 0;
}
#endif

#ifndef FAKE_OMIT_LngGetString
// The key decides the count: "count5" 5, "negative" -1, "huge" 5000; otherwise the key itself.
// The whole 1024-byte buffer is always filled with 'X' first.
FAKE_EXPORT int32_t __stdcall LngGetString(uint32_t, const char* key, char* buffer) {
  std::string k(key);
  std::memset(buffer, 'X', 1024);
  if (k == "count5") return 5;
  if (k == "negative") return -1;
  if (k == "huge") return 5000;
  std::memcpy(buffer, k.data(), k.size());
  return static_cast<int32_t>(k.size());
}
#endif

#ifndef FAKE_OMIT_LngGetName
FAKE_EXPORT int32_t __stdcall LngGetName(uint32_t h, char* buffer) {
  if (Has(h, "negative")) return -1;
  return Fill(buffer, 64, 'N', "Name of " + FileNameOf(h));
}
#endif

#ifndef FAKE_OMIT_LngGetFile
FAKE_EXPORT int32_t __stdcall LngGetFile(uint32_t h, char* buffer) {
  if (Has(h, "negative")) return -1;
  return Fill(buffer, 128, 'F', FileNameOf(h));
}
#endif

#ifndef FAKE_OMIT_LngGetVersion
FAKE_EXPORT int32_t __stdcall LngGetVersion(uint32_t h, char* buffer) {
  if (Has(h, "negative")) return -1;
  return Fill(buffer, 64, 'V', "1.2.3");
}
#endif

#ifndef FAKE_OMIT_LngGetDefault
FAKE_EXPORT int32_t __stdcall LngGetDefault(uint32_t h) { return Has(h, "default") ? 1 : 0; }
#endif

// For the tests: how many times LngClose was called.
FAKE_EXPORT int32_t __stdcall FakeCloseCount() { return gCloses; }
