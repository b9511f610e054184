// Detection of community entries.
#include "uCommunityDetect.h"

#include <windows.h>

#include "uCommunityRegistry.h"

namespace tnx {

// Gathers what detection asks of the machine into one value. The functions below consult only what
// they are handed, so other folders, probes or versions can be put in its place.
TCommunityEnvironment TCommunityEnvironment::OfSystem() {
  TCommunityEnvironment env;
  env.Folders = CommunityFoldersOfSystem();
  env.Files = CachingFileSystemProbe(SystemFileSystemProbe());
  env.KeyExists = CommunityRegKeyExists;
  env.Windows = RunningWindowsVersion();
  return env;
}

// RtlGetVersion reports the real version, where GetVersionEx answers according to the program's
// manifest. If it cannot be had, the result stays 0.0.0: a minimum above that then fails and a
// maximum passes.
TWinVersion RunningWindowsVersion() {
  TWinVersion v;
  using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto get = reinterpret_cast<TRtlGetVersion>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (get && get(&info) == 0) {
    v.Major = info.dwMajorVersion;
    v.Minor = info.dwMinorVersion;
    v.Build = info.dwBuildNumber;
    v.Parts = 3;
  }
  return v;
}

namespace {

// -1, 0, 1 comparing `v` with `bound` over the parts the bound gives.
int CompareToBound(const TWinVersion& v, const TWinVersion& bound) {
  const uint32_t a[3] = {v.Major, v.Minor, v.Build}, b[3] = {bound.Major, bound.Minor, bound.Build};
  for (int i = 0; i < bound.Parts && i < 3; ++i) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

}  // namespace

// Both bounds are inclusive, so "6.1|6.3" admits 6.3.9600.
bool WindowsVersionInRange(const TCommunityDetectOS& range, const TWinVersion& v) {
  if (!range.Present) return true;
  if (range.HasMin && CompareToBound(v, range.Min) < 0) return false;
  if (range.HasMax && CompareToBound(v, range.Max) > 0) return false;
  return true;
}

// The paths still hold variables, which CommunityPathExists expands. None gives an empty list, so
// the caller's loop does nothing.
std::vector<std::string> SpecialDetectPaths(TCommunitySpecial s) {
  switch (s) {
    case TCommunitySpecial::Chrome: return {"%LocalAppData%\\Google\\Chrome\\User Data"};
    case TCommunitySpecial::Mozilla: return {"%AppData%\\Mozilla\\Firefox"};
    case TCommunitySpecial::Thunderbird: return {"%AppData%\\Thunderbird"};
    // The browser moved its profile when it changed engines; either folder is an Opera.
    case TCommunitySpecial::Opera: return {"%AppData%\\Opera Software", "%AppData%\\Opera\\Opera"};
    case TCommunitySpecial::None: break;
  }
  return {};
}

bool CommunityPathExists(const std::string& path, const TCommunityEnvironment& env) {
  std::vector<TExpandedPath> expanded;
  std::string why;
  // A path whose variables cannot be expanded counts as absent, not as an error. One variable may
  // yield several paths, and a single hit among them is enough.
  if (!ExpandCommunityVariables(path, env.Folders, expanded, why)) return false;
  for (const TExpandedPath& p : expanded)
    if (!ExpandWildcards(p.Path, env.Files, true, env.Limits).Paths.empty()) return true;
  return false;
}

// DetectOS is a gate that must pass first; after it, any one matching rule suffices. An entry
// whose detection keys were all unreadable has no rule to match and reaches the final false.
bool IsCommunityEntryDetected(const TCommunityEntry& e, const TCommunityEnvironment& env) {
  if (!WindowsVersionInRange(e.DetectOS, env.Windows)) return false;
  if (e.AppliesEverywhere()) return true;
  for (const std::string& p : SpecialDetectPaths(e.Special))
    if (CommunityPathExists(p, env)) return true;
  for (const TCommunityRegPath& d : e.Detects)
    if (env.KeyExists && env.KeyExists(d.Hive, d.Key)) return true;
  for (const TCommunityDetectFile& d : e.DetectFiles)
    if (CommunityPathExists(d.Path, env)) return true;
  return false;
}

}  // namespace tnx
