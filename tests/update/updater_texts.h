// The four texts the cleaner hands over to the updater, read from each shipped language file.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "uStrUtils.h"
#include "uTestFiles.h"
#include "uUnicode.h"

namespace tnx::test {

// The four texts the cleaner hands over, as a language file gives them (its code page is 1252).
struct TCaptions {
  std::string language, title, closing, copying, restarting;
};

inline std::vector<TCaptions> LanguageCaptions() {
  std::vector<TCaptions> all;
  const std::string folder = ProgramFolder() + "..\\..\\languages\\";
  for (const char* name : {"dutch", "english", "italian", "portbr", "spanish"}) {
    TCaptions c{name, "", "", "", ""};
    const std::string text = CodePageToUtf8(ReadAll(folder + name + ".lng"), 1252);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      auto take = [&](const char* key, std::string& into) {
        if (StartsWith(line, std::string(key) + "=")) into = line.substr(std::strlen(key) + 1);
      };
      take("FormUpdater.Caption", c.title);
      take("Update.Close", c.closing);
      take("Update.Update", c.copying);
      take("Update.Restart", c.restarting);
      start = end + 1;
    }
    all.push_back(c);
  }
  return all;
}

}  // namespace tnx::test
