// Whole-file text reading and safe rewriting, and the definition files of the "defines\" folder
// (a version line, then one entry per line).
#pragma once

#include <stdexcept>
#include <string>

#include "uDelimited.h"

namespace tnx {

// A file that cannot be read or written; the message names the file and the system's reason.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* DEFINES_FOLDER = "defines\\";
constexpr const char* COOKIES_DEF = "cookies.def";
constexpr const char* EXTENSIONS_DEF = "extensions.def";
constexpr const char* WINDOWS_DEF = "windows.def";
constexpr const char* APPLICATIONS_SCRIPT = "applications.script";

// The whole content of a file, its bytes as they are; raises EFileError.
std::string ReadTextFile(const std::string& path);
// Writes the file through a temporary file beside it that replaces the old one only once it is
// complete, so a failure or a kill leaves the old file whole; raises EFileError.
void WriteTextFile(const std::string& path, const std::string& text);
// The lines of a definition file (SplitLines) as UTF-8: the file is read as UTF-8 when it
// carries the mark or is valid UTF-8, otherwise in the ANSI code page; raises EFileError.
TStringList LoadLines(const std::string& path);

}  // namespace tnx
