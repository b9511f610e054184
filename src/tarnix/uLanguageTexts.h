// TLanguageTexts: the interface texts of the current language as UTF-8. It keeps the current
// language index, converts each language's 8-bit texts with the code page of the Windows
// language its file serves (the file's LangId), and never asks the language layer with an index
// it does not hold.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include <string>

#include "uLanguage.h"

namespace tnx {

// The current language's text of a key, as UTF-8.
using TTextFn = std::function<std::string(const std::string& key)>;

class TLanguageTexts {
 public:
  explicit TLanguageTexts(TLanguage& languages) : languages_(&languages) {}
  // Without a language layer until Adopt: every lookup answers as with no language open.
  TLanguageTexts() = default;

  // Takes a language layer whose files another part opened; `codePageOf` gives the code page of
  // a language (by index) the first time its texts are needed.
  void Adopt(TLanguage& languages, std::function<UINT(int32_t)> codePageOf);

  // Opens a language file through the language layer and notes its code page; false when the
  // layer refuses it.
  bool Open(const std::string& path);
  TLanguage* Languages() { return languages_; }
  int32_t Count() const { return languages_ ? languages_->Count() : 0; }

  // The current language. An index outside the opened languages is kept as given (the options
  // page shows no entry for it); every lookup then uses the layer's default language.
  int32_t Index() const { return index_; }
  void SetIndex(int32_t index) { index_ = index; }
  // The interface language at start: the one whose file name is `lngFile` (exactly), or when
  // `lngFile` is empty the language the layer marks as default, whose file name then goes into
  // `lngFile`. It becomes the current language; -1 when no opened language has that name.
  int32_t ChooseStartLanguage(std::string& lngFile);
  // The index lookups use: the current one when it is valid, else the default language, else -1.
  int32_t EffectiveIndex() const;

  // The text of `key` in the current language ("< null >" while no language is open).
  std::string Text(const std::string& key) const;
  TTextFn Fn() const {
    return [this](const std::string& key) { return Text(key); };
  }
  // A language's display name, file name and version, as UTF-8; empty for an index it lacks.
  std::string NameOf(int32_t index) const;
  std::string FileOf(int32_t index) const;
  std::string VersionOf(int32_t index) const;

  // The code page of the language texts of `index`: the ANSI code page of the Windows language
  // the file serves, the system's for a file that names none.
  UINT CodePageOf(int32_t index) const;
  // The code page of a language file's LangId (CP_ACP when the file cannot be read or names none).
  static UINT CodePageOfFile(const std::string& path);

 private:
  TLanguage* languages_ = nullptr;
  int32_t index_ = -1;
  std::function<UINT(int32_t)> codePageOf_;
  mutable std::map<int32_t, UINT> codePages_;
};

}  // namespace tnx
