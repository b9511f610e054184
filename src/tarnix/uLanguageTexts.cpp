// The interface texts of the current language.
#include "uLanguageTexts.h"

#include <exception>

#include "uFileIO.h"
#include "uLngFile.h"
#include "uTexts.h"

namespace tnx {

bool TLanguageTexts::Open(const std::string& path) {
  if (!languages_ || !languages_->Open(path)) return false;
  // Relies on the layer adding a newly opened file at the end: after the third file Count is 3 and
  // its code page is stored under index 2.
  codePages_[languages_->Count() - 1] = CodePageOfFile(path);
  return true;
}

void TLanguageTexts::Adopt(TLanguage& languages, std::function<UINT(int32_t)> codePageOf) {
  languages_ = &languages;
  // The cached code pages belong to the indexes of the previous layer and would be wrong for the
  // new one. The current index is left alone.
  codePages_.clear();
  codePageOf_ = std::move(codePageOf);
}

UINT TLanguageTexts::CodePageOfFile(const std::string& path) {
  std::string bytes;
  DWORD error = 0;
  if (!ReadWholeFile(path, LNG_MAX_FILE_SIZE, bytes, error)) return CP_ACP;
  TLngFileData data;
  if (ParseLngFile(bytes, data) != TLngError::None || data.LangId == 0) return CP_ACP;
  wchar_t buf[8] = {};
  if (!::GetLocaleInfoW(MAKELCID(data.LangId, SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE, buf, 8)) return CP_ACP;
  // The system answers with decimal text, so "1252" becomes the number 1252.
  const UINT cp = static_cast<UINT>(wcstoul(buf, nullptr, 10));
  // Languages without an ANSI code page of their own (Unicode-only ones answer 0).
  return cp == 0 || !::IsValidCodePage(cp) ? CP_ACP : cp;
}

int32_t TLanguageTexts::ChooseStartLanguage(std::string& lngFile) {
  if (!languages_) {
    index_ = -1;
  } else if (!lngFile.empty()) {
    // A name that is given but not found does not fall back here; lookups do that later through
    // EffectiveIndex.
    index_ = languages_->IndexOfFile(lngFile);
  } else if (languages_->Count() > 0) {
    index_ = languages_->DefaultIndex();
    lngFile = languages_->FileOf(index_);
  } else {
    index_ = -1;
  }
  return index_;
}

// With three languages open, a current index of 7 and a default of 1, the answer is 1. A default
// that is out of range as well gives 0.
int32_t TLanguageTexts::EffectiveIndex() const {
  if (!languages_) return -1;
  const int32_t n = languages_->Count();
  if (n <= 0) return -1;
  if (index_ >= 0 && index_ < n) return index_;
  const int32_t d = languages_->DefaultIndex();
  return d >= 0 && d < n ? d : 0;
}

UINT TLanguageTexts::CodePageOf(int32_t index) const {
  const auto it = codePages_.find(index);
  if (it != codePages_.end()) return it->second;
  if (!codePageOf_ || !languages_ || index < 0 || index >= languages_->Count()) return CP_ACP;
  // Asks the callback once per index and keeps the answer; the map is mutable so that const
  // lookups can fill it.
  return codePages_[index] = codePageOf_(index);
}

std::string TLanguageTexts::Text(const std::string& key) const {
  const int32_t i = EffectiveIndex();
  if (i < 0) return LNG_NULL_TEXT;
  return LanguageTextToUtf8(languages_->GetString(i, key), CodePageOf(i));
}

std::string TLanguageTexts::NameOf(int32_t index) const {
  if (index < 0 || index >= Count()) return std::string();
  return LanguageTextToUtf8(languages_->NameOf(index), CodePageOf(index));
}

std::string TLanguageTexts::FileOf(int32_t index) const {
  if (index < 0 || index >= Count()) return std::string();
  return languages_->FileOf(index);
}

std::string TLanguageTexts::VersionOf(int32_t index) const {
  if (index < 0 || index >= Count()) return std::string();
  return languages_->VersionOf(index);
}

}  // namespace tnx
