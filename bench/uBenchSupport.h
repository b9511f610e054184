// What the benchmark programs share: a wall clock, a message-only window that takes the
// engine's messages off the queue and frees their records, the generated trees of files and their
// removal, and the bare walk every scan is measured against.
#pragma once

#include <windows.h>

#include <string>

#include "uCore.h"
#include "uHandles.h"
#include "uRemoveTree.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx::bench {

inline double Seconds() {
  LARGE_INTEGER f, c;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

class TSink {
 public:
  TSink() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TnxBenchSink";
    ::RegisterClassA(&wc);
    wnd_ = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  ~TSink() { ::DestroyWindow(wnd_); }
  TSink(const TSink&) = delete;
  TSink& operator=(const TSink&) = delete;
  HWND Wnd() const { return wnd_; }

  // Frees every engine record queued and returns the number of engine messages; the counts of
  // the messages `counted` are added to `sum`.
  long long Drain(UINT counted, long long& sum) {
    long long n = 0;
    MSG msg;
    while (::PeekMessageA(&msg, wnd_, 0, 0, PM_REMOVE)) {
      if (msg.message < WM_CORE_SCANEND || msg.message > WM_CORE_CLEANED) continue;
      auto* item = reinterpret_cast<TUpdateItem*>(msg.wParam);
      if (msg.message == counted) sum += item->Count;
      delete item;
      ++n;
    }
    return n;
  }

 private:
  HWND wnd_ = nullptr;
};

using test::RemoveTree;  // never enters a link

// A generated tree: `parents` folders of `folders` folders of `files` files each, the files named
// "file0000.e00" with the extension running through `masks` values. Made once and kept between
// runs; a marker beside the tree says that it is whole.
struct TTree {
  std::string Root;  // with its backslash
  int Parents;
  int Folders;
  int Files;
  int Masks;
  bool Empty;  // files of no bytes: only their names take room on the disk

  std::string Folder(int p, int f) const { return Root + StrFormat("p%.2d\\f%.3d\\", p, f); }
  std::string FileName(int i) const { return StrFormat("file%.4d.e%.2d", i, i % Masks); }
  long long Count() const { return static_cast<long long>(Parents) * Folders * Files; }
  std::string Marker() const { return ExcludeTrailingBackslash(Root) + ".complete"; }
  // The masks that take every file.
  TStringList AllMasks() const {
    TStringList m;
    for (int i = 0; i < Masks; ++i) m.push_back(StrFormat("*.e%.2d", i));
    return m;
  }

  bool Build() const {
    if (FileExists(Marker())) return true;
    std::printf("building %lld files in %s ...\n", Count(), Root.c_str());
    ::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(Root)).c_str(), nullptr);
    for (int p = 0; p < Parents; ++p) {
      ::CreateDirectoryW(WidePath(Root + StrFormat("p%.2d", p)).c_str(), nullptr);
      for (int f = 0; f < Folders; ++f) {
        const std::string dir = Folder(p, f);
        ::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(dir)).c_str(), nullptr);
        for (int i = 0; i < Files; ++i) {
          HANDLE h = ::CreateFileW(WidePath(dir + FileName(i)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
          if (h == INVALID_HANDLE_VALUE) return false;
          DWORD w;
          if (!Empty) ::WriteFile(h, "x", 1, &w, nullptr);
          ::CloseHandle(h);
        }
      }
    }
    HANDLE h = ::CreateFileW(WidePath(Marker()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ::CloseHandle(h);
    return true;
  }

  void Remove() const {
    ::DeleteFileW(WidePath(Marker()).c_str());
    RemoveTree(Root);
  }
};

// The scan tree: 100,000 one-byte files in 2,000 folders, 20 extensions.
inline const TTree kScanTree{"C:\\tnx-bench\\", 40, 50, 50, 20, false};

// The reference: one listing of every folder, one thread, nothing else. Returns the files.
inline long long BareWalk(const std::wstring& dir) {
  long long files = 0;
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const wchar_t* n = fd.cFileName;
    if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) files += BareWalk(dir + n + L"\\");
    else ++files;
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  return files;
}

}  // namespace tnx::bench
