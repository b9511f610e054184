// Where tarnixc may write its JSON result: the checks made before anything is scanned or removed
// (a folder, a device, a file another program holds, a file that is not an earlier result, the
// program's own files), and the temporary files that a killed run left beside a result.
#pragma once

#include <string>

namespace tnx {

// Why `target` may not take the result ("is a folder"), or empty when it may. A new file, or an
// earlier result of tarnixc (a JSON object that begins with its "operation" key), may be
// written; nothing else is ever replaced. Of the program folder `programFolder` (with its
// backslash) its own folders (defines, languages, updates, traces, saves) take no result, nor
// does a name of the program's own kinds right in it (.exe, .dll, .bin, .xml, .ini, .lng, .def,
// .script).
std::string JsonTargetProblem(const std::string& target, const std::string& programFolder);

// Whether `text` (the start of a file) is an earlier result of tarnixc.
bool LooksLikeConsoleResult(const std::string& text);

// Removes the temporary files "<target>.<process>-<n>.tmp~" that a writer of `target` left when
// it was killed: those of a process that no longer runs. Returns how many went.
int RemoveStaleTemporaries(const std::string& target);

}  // namespace tnx
