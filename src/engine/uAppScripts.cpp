// Loading and registering the application scripts.
#include "uAppScripts.h"

#include <exception>
#include <memory>

#include "uCore.h"
#include "uDefFiles.h"
#include "uIniFile.h"
#include "uUnicode.h"

namespace tnx {

namespace {

constexpr size_t kMaxApplications = 256;

void Log(TTrace* trace, int32_t level, const std::string& text) {
  if (trace) trace->Log(level, text);
}

}  // namespace

void TApplicationList::Clear() {
  // The list refers to the definitions: it goes first.
  list_.clear();
  owned_.clear();
  version_.clear();
}

bool TApplicationList::Load(const std::string& programFolder, TTrace* trace, std::string& error) {
  Clear();
  Log(trace, LVL_DEBUG, "Loading custom defines...");
  const std::string file = programFolder + DEFINES_FOLDER + APPLICATIONS_SCRIPT;
  TStringList sections;
  std::unique_ptr<TIniText> ini;
  try {
    ini = std::make_unique<TIniText>(TextFileToUtf8(ReadTextFile(file)));
    sections = ini->Sections();
  } catch (const std::exception& e) {
    error = e.what();
    Log(trace, LVL_ERROR, "Unable to load custom defines: " + error);
    return false;
  }
  for (size_t i = 0; i < sections.size(); ++i) {
    Log(trace, LVL_DEBUG, sections[i]);
    if (i == 0) {
      version_ = sections[i];
      continue;
    }
    auto define = std::make_unique<TCustomDefine>(file, sections[i]);
    bool loaded = false;
    try {
      loaded = define->Load(*ini);
    } catch (const std::exception& e) {
      Log(trace, LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
    }
    if (!loaded) {
      Log(trace, LVL_ERROR, "Unable to load custom define " + sections[i]);
      continue;
    }
    owned_.push_back(std::move(define));
  }
  // Registration: the engine and the report find an application by the low 8 bits of its
  // category id, its position in this list, so only the first 256 can be told apart.
  if (owned_.size() > kMaxApplications) {
    Log(trace, LVL_WARNING, "Too many custom defines, only the first 256 are used");
    owned_.resize(kMaxApplications);
  }
  for (size_t i = 0; i < owned_.size(); ++i) {
    owned_[i]->TypeId = CAT_CUSTOM + static_cast<int32_t>(i);
    list_.push_back(owned_[i].get());
  }
  return true;
}

}  // namespace tnx
