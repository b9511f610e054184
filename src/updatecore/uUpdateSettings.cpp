// The update client's machine-wide settings, read from the registry's 64-bit view where one exists.
#include "uUpdateSettings.h"

#include <windows.h>

#include <vector>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"
#include "uUpdateSign.h"

#ifndef TARNIX_DEFAULT_UPDATE_URL
#define TARNIX_DEFAULT_UPDATE_URL ""
#endif

namespace tnx {

const char* const UPDATE_URL_VALUE_NAME = "UpdateUrl";
const char* const WEB_URL_VALUE_NAME = "WebUrl";
const char* const DEFAULT_UPDATE_URL = TARNIX_DEFAULT_UPDATE_URL;

namespace {

// On 64-bit Windows a 32-bit program's HKLM\SOFTWARE is redirected to WOW6432Node unless the
// 64-bit view is asked for; on 32-bit Windows there is one view and the flag is not given.
REGSAM ViewFlag() {
  BOOL wow64 = FALSE;
  return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64 ? KEY_WOW64_64KEY : 0;
}

}  // namespace

TSettingRead ReadUpdateSetting(const std::string& valueName, size_t maxLength, std::string& value) {
  value.clear();
  TRegKey key;
  LONG rc = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0,
                            KEY_QUERY_VALUE | ViewFlag(), key.Put());
  if (rc == ERROR_FILE_NOT_FOUND) return TSettingRead::Absent;
  if (rc != ERROR_SUCCESS) return TSettingRead::Unusable;

  // Room for maxLength characters, a terminator and one more: a value that fills it is too long.
  std::vector<wchar_t> buf(maxLength + 2, L'\0');
  DWORD type = 0, bytes = static_cast<DWORD>((buf.size() - 1) * sizeof(wchar_t));
  rc = ::RegQueryValueExW(key.Get(), Widen(valueName).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()),
                          &bytes);
  if (rc == ERROR_FILE_NOT_FOUND) return TSettingRead::Absent;
  if (rc != ERROR_SUCCESS || type != REG_SZ || bytes % sizeof(wchar_t) != 0) return TSettingRead::Unusable;
  size_t chars = bytes / sizeof(wchar_t);
  if (chars > 0 && buf[chars - 1] == L'\0') --chars;  // the stored terminator, when there is one
  for (size_t i = 0; i < chars; ++i)
    if (buf[i] == L'\0') return TSettingRead::Unusable;
  if (chars > maxLength) return TSettingRead::Unusable;
  std::string text;
  if (!TryNarrow(buf.data(), chars, text)) return TSettingRead::Unusable;
  value = Trim(text);
  return value.empty() ? TSettingRead::Absent : TSettingRead::Value;
}

std::string UpdateKeyText() {
  std::string value;
  switch (ReadUpdateSetting(UPDATE_KEY_VALUE_NAME, UPDATE_KEY_MAX_LENGTH, value)) {
    case TSettingRead::Absent: return DEFAULT_UPDATE_KEY;
    case TSettingRead::Value: return value;
    default: return std::string();
  }
}

bool NormaliseBaseUrl(const std::string& text, std::string& url) {
  url.clear();
  const std::string lower = LowerAZ(text);
  size_t hostStart;
  if (StartsWith(lower, "http://"))
    hostStart = 7;
  else if (StartsWith(lower, "https://"))
    hostStart = 8;
  else
    return false;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 32 || c == 0x7F || c == '\\' || c == '?' || c == '#') return false;
  }
  size_t hostEnd = text.find('/', hostStart);
  if (hostEnd == hostStart || hostStart >= text.size()) return false;  // no host
  url = text;
  if (url.back() != '/') url += '/';
  return true;
}

bool UpdateBaseUrl(std::string& url, std::string& reason) {
  url.clear();
  std::string value;
  TSettingRead read = ReadUpdateSetting(UPDATE_URL_VALUE_NAME, UPDATE_URL_MAX_LENGTH, value);
  if (read == TSettingRead::Unusable) {
    reason = "The UpdateUrl setting is not a usable address";
    return false;
  }
  if (read == TSettingRead::Absent) value = DEFAULT_UPDATE_URL;
  if (value.empty()) {
    reason = "No update server is configured";
    return false;
  }
  if (!NormaliseBaseUrl(value, url)) {
    reason = "The update server address is not an http or https address: " + value;
    return false;
  }
  return true;
}

std::string WebBaseUrl(const std::string& builtIn) {
  std::string value, url;
  switch (ReadUpdateSetting(WEB_URL_VALUE_NAME, UPDATE_URL_MAX_LENGTH, value)) {
    case TSettingRead::Absent: value = builtIn; break;
    case TSettingRead::Value: break;
    case TSettingRead::Unusable: return std::string();
  }
  return NormaliseBaseUrl(Trim(value), url) ? url : std::string();
}

}  // namespace tnx
