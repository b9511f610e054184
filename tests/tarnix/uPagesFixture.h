// The option pages and the home status on a host form shaped like the main window, over the
// real configuration file, definition files and language files of the test's program folder.
// The message box and the folder dialog are answered by the test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "uConfig.h"
#include "uInterfaceTexts.h"
#include "uLanguage.h"
#include "uLanguageTexts.h"
#include "uMiscLoad.h"
#include "uOptionsPages.h"
#include "uTestFiles.h"
#include "uTrace.h"
#include "uWindowTest.h"

namespace tnx::test {

// The five shipped language files, in the order the tests go through them.
inline const std::vector<std::string>& ShippedLanguages() {
  static const std::vector<std::string> files = {"english.lng", "dutch.lng", "italian.lng", "portbr.lng",
                                                 "spanish.lng"};
  return files;
}

inline std::string ShippedDataFolder() { return ProgramFolder() + "..\\..\\"; }

inline void CopyFolder(const std::string& from, const std::string& to) {
  ::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(to)).c_str(), nullptr);
  for (const std::string& n : NamesIn(from))
    ASSERT_TRUE(::CopyFileW(WidePath(from + n).c_str(), WidePath(to + n).c_str(), FALSE)) << from + n;
}

// One answer of the message box: what the page asked and what the test presses.
struct TMessageSeen {
  std::string text, caption;
  UINT flags;
};

// A plain look at the options file: the text of <key> inside the nested sections of `path`
// (an empty value is written "<key/>"). `begin` and `end` give the span of the whole element.
inline std::string XmlText(const std::string& xml, const std::vector<std::string>& path, const std::string& key,
                           size_t* begin = nullptr, size_t* end = nullptr) {
  size_t at = 0;
  for (const std::string& section : path) {
    at = xml.find("<" + section + ">", at);
    if (at == std::string::npos) return "<no section " + section + ">";
    at += section.size() + 2;
  }
  const size_t open = xml.find("<" + key + ">", at), empty = xml.find("<" + key + "/>", at);
  if (empty != std::string::npos && (open == std::string::npos || empty < open)) {
    if (begin) *begin = empty;
    if (end) *end = empty + key.size() + 3;
    return std::string();
  }
  const size_t close = xml.find("</" + key + ">", open);
  if (open == std::string::npos || close == std::string::npos) return "<no key " + key + ">";
  if (begin) *begin = open;
  if (end) *end = close + key.size() + 3;
  return xml.substr(open + key.size() + 2, close - open - key.size() - 2);
}
// The file text with exactly that value replaced, written as the XML layer writes it.
inline std::string WithXmlText(const std::string& xml, const std::vector<std::string>& path, const std::string& key,
                               const std::string& value) {
  size_t b = std::string::npos, e = std::string::npos;
  XmlText(xml, path, key, &b, &e);
  if (b == std::string::npos) {
    ADD_FAILURE() << "no key " << key << " to replace";
    return xml;
  }
  std::string out = xml;
  out.replace(b, e - b, value.empty() ? "<" + key + "/>" : "<" + key + ">" + value + "</" + key + ">");
  return out;
}

class PagesTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    ASSERT_EQ(LoadMisc(ProgramFolder() + "misc.dll"), TMiscLoadResult::Ok) << "misc.dll beside the test program";
  }

 protected:
  PagesTest() : form(697, 514, "Tarnix Pro") {}

  void SetUp() override {
    folder = ProgramFolder();
    RemoveTree(folder + "defines");
    RemoveTree(folder + "languages");
    CopyFolder(ShippedDataFolder() + "defines\\", folder + "defines\\");
    CopyFolder(ShippedDataFolder() + "languages\\", folder + "languages\\");
    ::DeleteFileW(WidePath(folder + "tarnix.xml").c_str());
    trace = std::make_unique<TTrace>(folder + "pages_test.exe", LVL_TRASH, true, "traces", "", 0);
    Trace = trace.get();
    config = std::make_unique<TConfig>("tarnix.xml");
    config->Load();
    // Every capability on unless a test says otherwise: nothing overrides an option.
    config->Options.Main.OutlookEnabled = true;
    config->Options.Main.UpdateOptionsOff = false;
    languages = std::make_unique<TLanguage>();
    texts = std::make_unique<TLanguageTexts>(*languages);
    for (const std::string& f : ShippedLanguages()) ASSERT_TRUE(texts->Open(folder + "languages\\" + f)) << f;
    ASSERT_EQ(texts->ChooseStartLanguage(config->Options.Main.LngFile), 0) << "English for a user of English";
    // The chosen language is in memory only until the next save: the tests start after one.
    ASSERT_TRUE(config->Save());
    env.config = config.get();
    env.text = texts->Fn();
    env.message = [this](const std::string& text, const std::string& caption, UINT flags) {
      messages.push_back({text, caption, flags});
      if (answers.empty()) return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
    env.pickFolder = [this](const std::string& caption, std::string& chosen) {
      folderCaptions.push_back(caption);
      if (folders.empty()) return false;
      chosen = folders.front();
      folders.pop_front();
      return true;
    };
    pages = std::make_unique<TOptionsPages>(env, *texts, applications);
    TLayout panels = {
        {&pDefault, nullptr, 8, 79, 681, 427, "pDefault"},
        {&pSettings, nullptr, 8, 79, 681, 427, "pSettings"},
        {&pMainOptions, nullptr, 8, 79, 681, 427, "pMainOptions"},
        {&pScanOptions, nullptr, 8, 79, 681, 427, "pScanOptions"},
        {&pAppsOptions, nullptr, 8, 79, 681, 427, "pAppsOptions"},
    };
    ASSERT_TRUE(form.Build(panels));
    ASSERT_TRUE(pages->Build(form, {&pSettings, &pScanOptions, &pMainOptions, &pAppsOptions},
                             [this](TPanel& p) { ShowPage(p); }));
    pages->Scan.FolderDialogCaption = "Choose a folder";
    // As the window starts: the languages, the texts, then the pages from the options.
    pages->Main.FillLanguages();
    TInterfaceWindows windows;
    windows.main.form = &form;
    windows.main.setField = [this](const std::string& field, const std::string& text) {
      if (field == "pdAddFolders") pages->Scan.FolderDialogCaption = text;
    };
    windows.languageVersion = [this] { return texts->VersionOf(texts->EffectiveIndex()); };
    ApplyInterfaceTexts(windows, env.text);
    pages->Main.Load();
    pages->Scan.Load();
    pages->Apps.Load();
    ShowPage(pDefault);
  }

  void TearDown() override {
    pages.reset();
    languages->CloseAll();
    Trace = nullptr;
    trace.reset();
  }

  void ShowPage(TPanel& p) {
    for (TPanel* page : {&pDefault, &pSettings, &pMainOptions, &pScanOptions, &pAppsOptions})
      if (page != &p) page->SetVisible(false);
    p.ShowPage();
    shown = &p;
    Pump();
  }

  // The options file as it is now.
  std::string Xml() { return ReadAll(folder + "tarnix.xml"); }
  // The trace log's lines so far.
  std::string TraceText() { return ReadAll(trace->FileName()); }

  std::string folder;
  THostForm form;
  TPanel pDefault, pSettings, pMainOptions, pScanOptions, pAppsOptions;
  TPanel* shown = nullptr;
  std::unique_ptr<TTrace> trace;
  std::unique_ptr<TConfig> config;
  std::unique_ptr<TLanguage> languages;
  std::unique_ptr<TLanguageTexts> texts;
  TApplicationList applications;
  TPageEnv env;
  std::unique_ptr<TOptionsPages> pages;
  std::vector<TMessageSeen> messages;
  std::deque<int> answers;
  std::deque<std::string> folders;
  std::vector<std::string> folderCaptions;
};

}  // namespace tnx::test
