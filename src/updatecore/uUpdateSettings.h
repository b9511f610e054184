// The update programs' machine-wide settings, side by side under
// HKEY_LOCAL_MACHINE\SOFTWARE\Tarnix Software\Tarnix Pro (writable by administrators only):
// "UpdateKey", the publisher key update files must be signed with, and "UpdateUrl", the update
// server's base address. Both are REG_SZ, read from the registry's 64-bit view on 64-bit Windows
// (these programs are 32-bit and would otherwise see only the redirected 32-bit view), and both
// fall back to a built-in default when absent or empty. A value that is too long, of another
// type or not text is unusable: it trusts no key and names no server; it never falls back to
// the default.
#pragma once

#include <cstddef>
#include <string>

namespace tnx {

extern const char* const UPDATE_URL_VALUE_NAME;  // "UpdateUrl", beside "UpdateKey"
extern const char* const WEB_URL_VALUE_NAME;     // "WebUrl", the maker's site, beside them

// Longest usable values, in characters. A key text is 130 characters.
constexpr size_t UPDATE_KEY_MAX_LENGTH = 256;
constexpr size_t UPDATE_URL_MAX_LENGTH = 2048;

// The built-in base address: empty in the source tree; a release build sets it
// (-DTARNIX_UPDATE_URL=... when configuring).
extern const char* const DEFAULT_UPDATE_URL;

enum class TSettingRead { Absent, Value, Unusable };

// One value of the settings key, UTF-8 and trimmed of blanks; Absent also for an empty value.
TSettingRead ReadUpdateSetting(const std::string& valueName, size_t maxLength, std::string& value);

// The key text update files and the catalogue are checked against: the setting, the built-in
// key without one, and an empty text (which verifies nothing) for an unusable setting.
std::string UpdateKeyText();

// The update server's base address, ending in "/": the setting, else DEFAULT_UPDATE_URL. False
// with the reason when there is none or it is not a usable http or https address; nothing may
// then be fetched.
bool UpdateBaseUrl(std::string& url, std::string& reason);

// The maker's web site, base of the about box's links, ending in "/": the "WebUrl" setting, else
// `builtIn` (a release build's configure option). Empty when there is none or it is not a usable
// http or https address: the links are then not shown.
std::string WebBaseUrl(const std::string& builtIn);

// An address made fit to have file names appended: http:// or https:// (either case), a host,
// no blank, control character, backslash, query or fragment, a "/" added at the end when
// missing. False for anything else.
bool NormaliseBaseUrl(const std::string& text, std::string& url);

}  // namespace tnx
