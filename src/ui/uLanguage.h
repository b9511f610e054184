// TLanguage: binds the language library "lng.dll" and keeps the handles of the opened language
// files; texts are asked for by language index (opening order) and key.
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "uHandles.h"

namespace tnx {

// A required entry point is missing: "Assertion failure (<unit>, <export>)".
class EAssertionFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// An index outside the opened languages, or a count the library reports as negative.
class ERangeError : public std::out_of_range {
 public:
  ERangeError() : std::out_of_range("Range check error") {}
};

// A library of the program given by its bare name, as the path of that file in the program
// folder. Loading by full path keeps the system's search from taking a planted copy from the
// current folder or the PATH when the program's own is missing. Paths are left as they are.
std::string ProgramLibraryPath(const std::string& libraryName);

// The text every lookup gives while no language is open.
extern const char* const LNG_NULL_TEXT;  // "< null >"

// Every key the program asks the language layer for: control captions, columns, dialog texts
// and the texts other parts look up. Each shipped language file holds all of them.
const std::vector<std::string>& LanguageKeys();

class TLanguage {
 public:
  // The library's entry points, stdcall, 8-bit strings; buffers of the sizes below.
  using TLngOpen = uint32_t(__stdcall*)(const char* path);
  using TLngClose = void(__stdcall*)(uint32_t* handle);
  using TLngGetString = int32_t(__stdcall*)(uint32_t handle, const char* key, char* buffer);
  using TLngGetName = int32_t(__stdcall*)(uint32_t handle, char* buffer);
  using TLngGetFile = int32_t(__stdcall*)(uint32_t handle, char* buffer);
  using TLngGetVersion = int32_t(__stdcall*)(uint32_t handle, char* buffer);
  using TLngGetDefault = int32_t(__stdcall*)(uint32_t handle);

  static constexpr size_t StringBufferSize = 1024;
  static constexpr size_t NameBufferSize = 64;
  static constexpr size_t FileBufferSize = 128;
  static constexpr size_t VersionBufferSize = 64;

  // Loads "lng.dll" from the program folder. A library
  // that cannot be loaded leaves the object without one; a library lacking an entry point
  // throws EAssertionFailed. `libraryName` is for tests.
  explicit TLanguage(const std::string& libraryName = "lng.dll");
  ~TLanguage();
  TLanguage(const TLanguage&) = delete;
  TLanguage& operator=(const TLanguage&) = delete;

  // `path` is UTF-8; the library gets it in the ANSI code page, exactly or as its short form.
  bool Open(const std::string& path);
  void CloseAll();
  int32_t Count() const;
  bool HasLanguages();

  // The texts of a language are in its own 8-bit code page, as the file holds them; the window
  // converts them for display.
  std::string GetString(int32_t index, const std::string& key);
  std::string NameOf(int32_t index) const;
  // The language file's name as UTF-8 (it is stored in the options).
  std::string FileOf(int32_t index) const;
  std::string VersionOf(int32_t index) const;
  int32_t DefaultIndex() const;
  int32_t IndexOfFile(const std::string& file) const;

  bool Loaded() const { return LibraryLoaded; }

 private:
  uint32_t HandleAt(int32_t index) const;
  // A count from the library turned into a string of that many buffer bytes; never more than
  // the buffer holds, whatever the library claims.
  static std::string Take(const char* buffer, size_t size, int32_t count, bool negativeIsError);

  TModule LibraryHandle;
  bool LibraryLoaded = false;
  std::vector<uint32_t> Handles;
  TLngOpen LngOpen = nullptr;
  TLngClose LngClose = nullptr;
  TLngGetString LngGetString = nullptr;
  TLngGetName LngGetName = nullptr;
  TLngGetFile LngGetFile = nullptr;
  TLngGetVersion LngGetVersion = nullptr;
  TLngGetDefault LngGetDefault = nullptr;
  bool fHasLanguages = false;
};

}  // namespace tnx
