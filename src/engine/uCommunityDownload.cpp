// The community file fetched, checked whole and put into place.
#include "uCommunityDownload.h"

#include <windows.h>

#include <exception>

#include "uCommunityDefs.h"
#include "uCommunityOptions.h"
#include "uDefFiles.h"
#include "uFileReplace.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUpdateSettings.h"

namespace tnx {

namespace {

void Log(TTrace* trace, int32_t level, const std::string& text) {
  if (trace) trace->Log(level, text);
}

// The download's folder holds the file and its partial form, nothing else.
void RemoveDownloadFolder(const std::string& folder, const std::string& name) {
  RemoveFileIfPresent(folder + name);
  RemoveFileIfPresent(folder + name + DOWNLOAD_PART_SUFFIX);
  ::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(folder)).c_str());
}

TCommunityUpdate Failed(TCommunityUpdate r, TTrace* trace, const std::string& why) {
  r.Ok = false;
  r.Error = why;
  Log(trace, LVL_ERROR, "Community definitions not updated: " + why);
  return r;
}

}  // namespace

bool CommunityDownloadAddress(const std::string& url, std::string& base, std::string& name, std::string& why) {
  const std::string u = Trim(url);
  if (u.empty()) {
    why = "no address for the community definitions is set in the options";
    return false;
  }
  const size_t slash = u.rfind('/');
  name = slash == std::string::npos ? std::string() : u.substr(slash + 1);
  // A plain file name: the download writes it into a folder of its own.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("\\:*?\"<>|%") != std::string::npos ||
      !NormaliseBaseUrl(u.substr(0, slash + 1), base) || base.size() < 9) {
    why = "the address of the community definitions is not an http or https address of a file: " + u;
    return false;
  }
  return true;
}

TCommunityUpdate UpdateCommunityDefinitions(const TOptions& o, TDownloadCancel& cancel, TTrace* trace, uint64_t maxBytes,
                                            const TDownloadProgressFn& progress) {
  TCommunityUpdate r;
  r.File = CommunityFilePath(o);
  std::string base, name, why;
  if (!CommunityDownloadAddress(o.Core.Community.Url, base, name, why)) return Failed(r, trace, why);
  Log(trace, LVL_NOTICE, "Community definitions: downloading " + base + name + " for " + r.File);

  // A folder of its own: the download deletes any file of its name before it starts, and the
  // name may be the community file's own.
  const std::string folder = ExtractFilePath(r.File) + "~community-download\\";
  RemoveDownloadFolder(folder, name);
  if (!::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(folder)).c_str(), nullptr))
    return Failed(r, trace, "cannot create " + folder + ": " + SysErrorMessage(::GetLastError()));
  struct TCleanup {
    std::string f, n;
    ~TCleanup() { RemoveDownloadFolder(f, n); }
  } cleanup{folder, name};

  TDownloadRequest request;
  request.BaseUrl = base;
  request.RemoteName = name;
  request.DestFolder = folder;
  request.MaxBytes = maxBytes;
  const TDownloadResult d = DownloadFile(request, cancel, progress);
  if (!d.Ok()) return Failed(r, trace, std::string(DownloadOutcomeName(d.Outcome)) + ": " + d.Reason);

  // Read whole and checked as the start reads it, before anything of the old file is touched.
  std::string text;
  try {
    text = TextFileToUtf8(ReadTextFile(d.LocalPath));
  } catch (const std::exception& e) {
    return Failed(r, trace, std::string("the downloaded file cannot be read: ") + e.what());
  }
  const TCommunityDefs defs = ReadCommunityDefs(text);
  if (defs.Entries.empty()) return Failed(r, trace, "the downloaded file holds no entries");
  // A file cut short (a server that announced no length) ends before the entries it declares.
  if (defs.DeclaredEntries > 0 && defs.Entries.size() < static_cast<size_t>(defs.DeclaredEntries) * 9 / 10)
    return Failed(r, trace,
                  StrFormat("the downloaded file holds %u entries of the %d it declares: it is incomplete",
                            static_cast<unsigned>(defs.Entries.size()), static_cast<int>(defs.DeclaredEntries)));
  for (const TCommunityDiagnostic& x : defs.Diagnostics) Log(trace, LVL_WARNING, CommunityDiagnosticLine(x));

  if (FileExists(r.File)) {
    r.Previous = r.File + COMMUNITY_PREVIOUS_SUFFIX;
    // A copy, so that the file stays in place until the new one is renamed over it.
    if (!::CopyFileW(WidePath(r.File).c_str(), WidePath(r.Previous).c_str(), FALSE))
      return Failed(r, trace, "cannot keep the previous copy as " + r.Previous + ": " + SysErrorMessage(::GetLastError()));
  }
  if (!::MoveFileExW(WidePath(d.LocalPath).c_str(), WidePath(r.File).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Failed(r, trace, "cannot put the new file into place: " + SysErrorMessage(::GetLastError()));
  r.Ok = true;
  r.Version = defs.Version.empty() ? "?" : defs.Version;
  r.Entries = defs.Entries.size();
  Log(trace, LVL_NOTICE, "Community definitions updated: version " + r.Version + ", " + std::to_string(r.Entries) +
                             " entries" + (r.Previous.empty() ? std::string() : ", the previous copy in " + r.Previous));
  return r;
}

}  // namespace tnx
