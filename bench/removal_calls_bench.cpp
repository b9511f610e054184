// What each call of a checked removal costs on this system: 50,000 files in 1,000 folders, each
// call timed alone over all of them (the open and close around it taken off), against the bare
// DeleteFileW loop. Prints microseconds per file.
//   removal_calls_bench [files per folder]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "uBenchSupport.h"
#include "uCheckedOpen.h"

namespace {

using namespace tnx;
using namespace tnx::bench;

// Folder d uses removal way d % 4 in the last part, so 1000 folders give each of the four ways
// 250.
constexpr int kFolders = 1000;

// The root keeps its trailing backslash, so names are appended to it directly; Make and Unmake cut
// it off where the root folder itself is meant. The paths lie folder by folder, perFolder of them
// in a row, and the removal loop finds its files by that order.
struct TFiles {
  std::wstring root;
  int perFolder;
  std::vector<std::wstring> paths;  // long form
};

// Gives the folder without a trailing backslash. Adding 1000 keeps every name four digits wide: d
// = 0 gives 1000, d = 999 gives 1999.
std::wstring Folder(const TFiles& f, int d) { return f.root + std::to_wstring(1000 + d); }

// Results of creating folders are ignored, since one may be there already; a folder that is really
// absent shows up as a failed file below. Stops at the first file that cannot be made.
bool Make(const TFiles& f) {
  ::CreateDirectoryW(f.root.substr(0, f.root.size() - 1).c_str(), nullptr);
  for (int d = 0; d < kFolders; ++d) ::CreateDirectoryW(Folder(f, d).c_str(), nullptr);
  for (const std::wstring& p : f.paths) {
    // CREATE_ALWAYS also accepts a file left from an earlier run and cuts it to nothing, so each
    // file ends up one byte long.
    HANDLE h = ::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD w;
    ::WriteFile(h, "x", 1, &w, nullptr);
    ::CloseHandle(h);
  }
  return true;
}

// Files go before folders because RemoveDirectoryW takes only empty ones. Files that the timed
// removals already took make DeleteFileW fail, which does no harm here.
void Unmake(const TFiles& f) {
  for (const std::wstring& p : f.paths) ::DeleteFileW(p.c_str());
  for (int d = 0; d < kFolders; ++d) ::RemoveDirectoryW(Folder(f, d).c_str());
  ::RemoveDirectoryW(f.root.substr(0, f.root.size() - 1).c_str());
}

// Seconds for `call` over every file, each through a handle opened as the clean opens it.
double Through(const TFiles& f, const std::function<void(HANDLE, const std::wstring&)>& call) {
  double spent = 0;
  for (const std::wstring& p : f.paths) {
    HANDLE h = ::CreateFileW(p.c_str(), REMOVE_ACCESS | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    // The clock is read inside the loop, so the open and close stay out of the sum, while the
    // indirect call through std::function stays in it.
    const double t0 = Seconds();
    call(h, p);
    spent += Seconds() - t0;
    ::CloseHandle(h);
  }
  return spent;
}

// For calls that take a path and need no handle. One pair of clock readings spans the whole loop,
// so the cost of looping is part of the result.
double Plain(const TFiles& f, const std::function<void(const std::wstring&)>& call) {
  const double t0 = Seconds();
  for (const std::wstring& p : f.paths) call(p);
  return Seconds() - t0;
}

}  // namespace

// The order matters: the query rows and the sequence need all files in place, so the removals,
// which use them up, come last.
int main(int argc, char** argv) {
  TFiles f;
  f.root = L"\\\\?\\C:\\tnx-calls-bench\\";
  // Text that is no number reads as 0 and is raised to 1, so there is at least one file per
  // folder.
  f.perFolder = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  // File i of folder d lands at index d * perFolder + i. With 50 per folder, index 103 is file 3
  // of folder 2: 1002\file103.tmp.
  for (int d = 0; d < kFolders; ++d)
    for (int i = 0; i < f.perFolder; ++i) f.paths.push_back(Folder(f, d) + L"\\file" + std::to_wstring(100 + i) + L".tmp");
  const double n = static_cast<double>(f.paths.size());
  if (!Make(f)) {
    std::printf("cannot make the files\n");
    return 2;
  }
  // One buffer serves all the queries; each overwrites it and nothing reads the answers, as only
  // the time counts.
  std::vector<wchar_t> buf(32768 + 64);
  QueryFile(nullptr, nullptr, 0, 0);  // looks the function up
  // Turns total seconds into microseconds per file: 2.5 s over 50,000 files prints as 50.0.
  auto row = [n](const char* what, double s) { std::printf("%-58s %8.1f us\n", what, s * 1e6 / n); };
  std::printf("files: %.0f in %d folders\n", n, kFolders);
  row("GetFileAttributesW (\\\\?\\ path)", Plain(f, [](const std::wstring& p) { ::GetFileAttributesW(p.c_str()); }));
  // This is the open and close pair that the handle rows below leave out, so it has to be added to
  // one of them to get the cost of a query on a fresh handle.
  row("CreateFileW + CloseHandle (the clean's open)", Plain(f, [](const std::wstring& p) {
        HANDLE h = ::CreateFileW(p.c_str(), REMOVE_ACCESS | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        ::CloseHandle(h);
      }));
  row("GetFinalPathNameByHandleW (NORMALIZED | VOLUME_NAME_DOS)", Through(f, [&](HANDLE h, const std::wstring&) {
        ::GetFinalPathNameByHandleW(h, buf.data(), 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      }));
  row("GetFinalPathNameByHandleW (NORMALIZED | VOLUME_NAME_NT)", Through(f, [&](HANDLE h, const std::wstring&) {
        ::GetFinalPathNameByHandleW(h, buf.data(), 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
      }));
  row("GetFinalPathNameByHandleW (NORMALIZED | VOLUME_NAME_NONE)", Through(f, [&](HANDLE h, const std::wstring&) {
        ::GetFinalPathNameByHandleW(h, buf.data(), 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE);
      }));
  row("GetFileInformationByHandleEx (FileNameInfo)", Through(f, [&](HANDLE h, const std::wstring&) {
        ::GetFileInformationByHandleEx(h, FileNameInfo, buf.data(), static_cast<DWORD>(buf.size() * sizeof(wchar_t)));
      }));
  row("NtQueryInformationFile (FileNameInformation)", Through(f, [&](HANDLE h, const std::wstring&) {
        QueryFile(h, buf.data(), static_cast<ULONG>(buf.size() * sizeof(wchar_t)), 9);
      }));
  row("NtQueryInformationFile (FileInternalInformation)", Through(f, [&](HANDLE h, const std::wstring&) {
        LARGE_INTEGER i;
        QueryFile(h, &i, sizeof i, 6);
      }));
  // The answer has a fixed size of 56 bytes: four times, two sizes and the attributes, padded to a
  // multiple of eight.
  row("NtQueryInformationFile (FileNetworkOpenInformation)", Through(f, [&](HANDLE h, const std::wstring&) {
        QueryFile(h, buf.data(), 56, 34);
      }));
  // The answer ends with the file's name, so its length varies and the whole buffer is offered.
  // The native call numbers its classes differently from GetFileInformationByHandleEx: 18 means
  // something else in the next row.
  row("NtQueryInformationFile (FileAllInformation)", Through(f, [&](HANDLE h, const std::wstring&) {
        QueryFile(h, buf.data(), static_cast<ULONG>(buf.size() * sizeof(wchar_t)), 18);
      }));
  row("GetFileInformationByHandleEx (FileIdInfo)", Through(f, [&](HANDLE h, const std::wstring&) {
        // FileIdInfo (18): the volume serial and the 128-bit index; newer than the headers' target.
        unsigned char i[24];
        ::GetFileInformationByHandleEx(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(18), i, sizeof i);
      }));
  row("GetFileInformationByHandleEx (FileBasicInfo)", Through(f, [&](HANDLE h, const std::wstring&) {
        FILE_BASIC_INFO i;
        ::GetFileInformationByHandleEx(h, FileBasicInfo, &i, sizeof i);
      }));
  row("GetFileInformationByHandle (with the volume)", Through(f, [&](HANDLE h, const std::wstring&) {
        BY_HANDLE_FILE_INFORMATION i;
        ::GetFileInformationByHandle(h, &i);
      }));
  // The same calls in the order the check makes them, on one handle per file: the first query
  // that needs the file's descriptor fetches it from the server, the ones after it do not.
  {
    double spent[5] = {};
    for (const std::wstring& p : f.paths) {
      // t and u take turns: each reading ends one step and starts the next, so the five sums
      // together cover the sequence without gaps.
      double t = Seconds();
      HANDLE h = ::CreateFileW(p.c_str(), REMOVE_ACCESS | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      double u = Seconds();
      spent[0] += u - t;
      ::GetFinalPathNameByHandleW(h, buf.data(), 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      t = Seconds();
      spent[1] += t - u;
      LARGE_INTEGER i;
      QueryFile(h, &i, sizeof i, 6);
      u = Seconds();
      spent[2] += u - t;
      QueryFile(h, buf.data(), 56, 34);
      t = Seconds();
      spent[3] += t - u;
      ::CloseHandle(h);
      spent[4] += Seconds() - t;
    }
    row("in sequence: open", spent[0]);
    row("in sequence: final path (DOS)", spent[1]);
    row("in sequence: FileInternalInformation (fetches the descriptor)", spent[2]);
    row("in sequence: FileNetworkOpenInformation", spent[3]);
    row("in sequence: close", spent[4]);
  }
  // The removals, folder by folder in turn, so that a machine's drift meets each alike.
  {
    constexpr int kWays = 4;
    const char* names[kWays] = {"DeleteFileW", "open + FileDispositionInfo + close",
                                "OpenChecked (identity unknown) + RemoveThrough + close",
                                "OpenChecked (with identity, volume not asked) + RemoveThrough"};
    // Each way sees only its own quarter of the folders, so it keeps its own file count and is not
    // divided by n as the rows above are.
    double spent[kWays] = {};
    double count[kWays] = {};
    for (int d = 0; d < kFolders; ++d) {
      const int way = d % kWays;
      for (int i = 0; i < f.perFolder; ++i) {
        const std::wstring& p = f.paths[static_cast<size_t>(d * f.perFolder + i)];
        TObjectId id;
        // The identity is gathered before the clock starts, and its handle is closed again, so
        // this way is charged only for the check and the removal.
        if (way == 3) {
          WIN32_FILE_ATTRIBUTE_DATA a;
          HANDLE q = ::CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
          LARGE_INTEGER ix;
          QueryFile(q, &ix, sizeof ix, 6);
          ::CloseHandle(q);
          ::GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &a);
          id.Index = static_cast<uint64_t>(ix.QuadPart);
          // Only the low 32 bits of size and write time are kept; for these one-byte files the
          // size is 1.
          id.Size = a.nFileSizeLow;
          id.WrittenLow = a.ftLastWriteTime.dwLowDateTime;
          id.Known = true;
        }
        const double t0 = Seconds();
        if (way == 0) {
          ::DeleteFileW(p.c_str());
        } else if (way == 1) {
          HANDLE h = ::CreateFileW(p.c_str(), REMOVE_ACCESS | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
          // This only marks the file for deletion; it goes when the last handle closes, so the
          // close belongs inside the timed span.
          FILE_DISPOSITION_INFO di{TRUE};
          ::SetFileInformationByHandle(h, FileDispositionInfo, &di, sizeof di);
          ::CloseHandle(h);
        } else {
          // Declared inside this branch so that its destructor runs before the clock is read
          // below.
          THandle h;
          // A file whose check gives anything but Same is not removed here, though its time still
          // counts; Unmake deletes it later.
          if (OpenChecked(p.c_str(), way == 3 ? &id : nullptr, false, REMOVE_ACCESS, h, false) == TCheck::Same)
            RemoveThrough(h.Get());
        }
        spent[way] += Seconds() - t0;
        count[way] += 1;
      }
    }
    for (int w = 0; w < kWays; ++w)
      std::printf("%-58s %8.1f us\n", names[w], count[w] > 0 ? spent[w] * 1e6 / count[w] : 0.0);
  }
  // Clears the emptied folders and whatever files the timed removals left.
  Unmake(f);
  return 0;
}
