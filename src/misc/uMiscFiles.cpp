// File work of misc.dll. The tree walks work on wide paths: a name is taken as the system lists
// it, and only names Windows could hold are ever handed to a deletion.
#include "uMiscFiles.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "uCheckedOpen.h"
#include "uHandles.h"
#include "uMiscCommon.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace mlib {

namespace {

uint64_t EntrySize(const WIN32_FIND_DATAW& fd) {
  return (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
}

std::wstring WideFolder(const std::string& folder) {
  std::wstring w = WidePath(IncludeTrailingBackslash(folder));
  if (w.empty() || w.back() != L'\\') w += L'\\';
  return w;
}

// A listed name that may be put after a folder and handed to a file call: one that Windows could
// hold. A name made on another system ("a:b", "x?") would name something else, an alternate
// stream or a pattern.
bool UsableName(const wchar_t* name) {
  std::string utf8;
  return ListedName(name, utf8);
}

// A path past the classic limit needs the long form, which a folder path built up here from a
// long one already has; a short one keeps its form.
std::wstring Long(const std::wstring& path) {
  if (path.size() < CLASSIC_PATH_LIMIT || path.compare(0, 4, L"\\\\?\\") == 0) return path;
  std::string utf8;
  if (!TryNarrow(path.data(), path.size(), utf8)) return path;
  return WidePath(utf8);
}

// Walks a tree depth-first with an explicit list of pending folders: the depth of a tree never
// costs stack, and links are never put on the list.
void AddTreeSize(const std::string& root, int64_t& size, int64_t& count) {
  std::vector<std::wstring> pending{WideFolder(root)};
  while (!pending.empty()) {
    std::wstring dir = std::move(pending.back());
    pending.pop_back();
    WIN32_FIND_DATAW fd;
    TFindHandle h(::FindFirstFileW(Long(dir + L"*").c_str(), &fd));
    if (!h) continue;
    do {
      if (IsDots(fd.cFileName)) continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && UsableName(fd.cFileName))
          pending.push_back(dir + fd.cFileName + L"\\");
      } else {
        size += static_cast<int64_t>(EntrySize(fd));
        ++count;
      }
    } while (::FindNextFileW(h.Get(), &fd));
  }
}

// A link to a folder: RemoveDirectory removes the link on Windows. Under Wine a Unix symlink to a
// folder cannot be removed through Win32 at all (RemoveDirectory looks at the target and fails
// with 145, DeleteFile fails with 5); it then stays, and so does its parent.
bool RemoveLink(const std::wstring& path) {
  if (::RemoveDirectoryW(Long(path).c_str())) return true;
  return ::DeleteFileW(Long(path).c_str()) != FALSE;
}

// The "\\?\" form at any length: a name such as "AUX.tmp" is the file, never the device.
std::wstring AlwaysLong(const std::wstring& path) {
  std::string utf8;
  if (!TryNarrow(path.data(), path.size(), utf8)) return std::wstring();
  return LongPath(utf8);
}

// A file goes through a handle opened without following links, and only while that handle's
// final path is the path asked for: under Wine a file link made from the Unix side looks like
// its target, and DeleteFile would delete the target. A link Windows can tell (a reparse point)
// is removed itself: DeleteFile never follows it.
bool RemovePlainFile(const std::wstring& path, DWORD attr) {
  const std::wstring p = AlwaysLong(path);
  if (p.empty()) return false;
  if (attr & FILE_ATTRIBUTE_REPARSE_POINT) return ::DeleteFileW(p.c_str()) != FALSE;
  THandle h;
  if (OpenChecked(p.c_str(), nullptr, false, REMOVE_ACCESS, h) != TCheck::Same) return false;
  return RemoveThrough(h.Get());
}

// Removes what lies below `dir` (with its backslash), then `dir` itself. An entry whose name is
// no plain name stays, and with it the folder.
bool RemoveTreeBelow(const std::wstring& dir, int depth) {
  if (depth > 512) return false;
  {
    WIN32_FIND_DATAW fd;
    TFindHandle h(::FindFirstFileW(Long(dir + L"*").c_str(), &fd));
    if (h) {
      do {
        if (IsDots(fd.cFileName) || !UsableName(fd.cFileName)) continue;
        const std::wstring path = dir + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveLink(path);
          else
            RemovePlainFile(path, fd.dwFileAttributes);
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTreeBelow(path + L"\\", depth + 1);
        } else {
          RemovePlainFile(path, fd.dwFileAttributes);
        }
      } while (::FindNextFileW(h.Get(), &fd));
    }
  }
  const std::wstring self = Long(dir.substr(0, dir.size() - 1));
  DWORD attr = ::GetFileAttributesW(self.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
    ::SetFileAttributesW(self.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
  return ::RemoveDirectoryW(self.c_str()) != FALSE;
}

// The path of a file or folder to remove, without its trailing backslash (a drive root keeps
// it); false for anything but a full path of plain names.
bool TargetPath(const std::string& path, std::string& p) {
  p = path.size() > 3 ? ExcludeTrailingBackslash(path) : path;
  return IsPlainFullPath(p);
}

}  // namespace

bool TreeSize(const std::string& folder, int64_t& size, int64_t& fileCount) {
  size = fileCount = 0;
  if (folder.empty()) return false;
  DWORD attr = PathAttributes(folder);
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (IsLinkAttr(attr)) return true;  // the folder is a link: nothing of it is ours to count
  AddTreeSize(folder, size, fileCount);
  return true;
}

bool DeleteOneFile(const std::string& path) {
  std::string p;
  if (!TargetPath(path, p)) return false;
  DWORD attr = PathAttributes(p);
  if (attr == INVALID_FILE_ATTRIBUTES) return false;
  if (attr & FILE_ATTRIBUTE_DIRECTORY) return IsLinkAttr(attr) && RemoveLink(Widen(p));
  return RemovePlainFile(Widen(p), attr);
}

// Whether the process runs under Wine, whose shell differs from Windows' where noted.
static bool RunsUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool RecycleOne(const std::string& path) {
  std::string p;
  if (!TargetPath(path, p) || p.size() <= 3 || !PathExists(p)) return false;
  // The shell's file operation takes no "\\?\" path: an object past the classic limit cannot go
  // to the Recycle Bin, and is never deleted for good in its place.
  if (NeedsLongPath(p)) return false;
  // The shell opens the device of a device name; a path through a link or a short name is not
  // the object asked for (the same check as for a removal, just before the move).
  if (NamesDevice(ExtractFileName(p))) return false;
  {
    const DWORD attr = PathAttributes(p);
    THandle h;
    const bool folder = attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
    if (OpenChecked(LongPath(p).c_str(), nullptr, folder, FILE_READ_ATTRIBUTES, h) != TCheck::Same) return false;
  }
  // A bin that cannot take the object would have the shell delete it for good instead: the bin
  // of the object's drive is asked first, and an unusable one keeps the object.
  const std::wstring root = Widen(p.substr(0, 3));
  SHQUERYRBINFO info{};
  info.cbSize = sizeof info;
  if (FAILED(::SHQueryRecycleBinW(root.c_str(), &info))) return false;
  // pFrom is a list ending in two NULs.
  std::wstring from = Widen(p);
  from.push_back(L'\0');
  from.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.data();
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
  // A bin that works may still refuse one object (larger than the bin holds): Windows then asks
  // before it deletes for good, and without an answer keeps the object. Wine asks that question
  // for every object, the bin working or not, in a window that waits for an answer no unattended
  // clean gives; there the bin's answer above stands alone.
  if (!RunsUnderWine()) op.fFlags |= FOF_WANTNUKEWARNING;
  int r = ::SHFileOperationW(&op);
  return r == 0 && !op.fAnyOperationsAborted && !PathExists(p);
}

bool DeleteTree(const std::string& folder) {
  std::string self;
  if (!TargetPath(folder, self) || self.size() <= 3) return false;  // never a drive root
  DWORD attr = PathAttributes(self);
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (IsLinkAttr(attr)) return RemoveLink(Widen(self));
  RemoveTreeBelow(Widen(self) + L"\\", 0);
  return !PathExists(self);
}

bool FileVersionText(const std::string& file, std::string& text) {
  DWORD dummy = 0;
  const std::wstring wide = WidePath(file);
  DWORD size = ::GetFileVersionInfoSizeW(wide.c_str(), &dummy);
  if (size == 0) return false;
  std::vector<char> data(size);
  if (!::GetFileVersionInfoW(wide.c_str(), 0, size, data.data())) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info || len < sizeof *info)
    return false;
  text = StrFormat("%u.%u.%u.%u", static_cast<unsigned>(HIWORD(info->dwFileVersionMS)),
                   static_cast<unsigned>(LOWORD(info->dwFileVersionMS)),
                   static_cast<unsigned>(HIWORD(info->dwFileVersionLS)),
                   static_cast<unsigned>(LOWORD(info->dwFileVersionLS)));
  return true;
}

bool SizeText(int64_t bytes, std::string& text) {
  wchar_t buf[64] = {};
  if (!::StrFormatByteSizeW(bytes, buf, 64)) return false;
  text = Narrow(buf);
  return true;
}

}  // namespace mlib
}  // namespace tnx
