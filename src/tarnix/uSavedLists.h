// Saved report lists in the program folder's "saves\": the proposed file name, the folder, the
// writing of a list and the start-up pruning of the oldest ones.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace tnx {

constexpr const char* SAVES_FOLDER = "saves\\";
constexpr const char* SAVED_LIST_PREFIX = "tnxpro_log_";
constexpr const char* SAVED_LIST_MASK = "tnxpro_log_*.txt";

// "tnxpro_log_" + year, month, day and hour (10 digits) + ".txt": two saves within one hour
// propose the same name.
std::string SavedListFileName(const SYSTEMTIME& localTime);
// The program folder's "saves\", made with every missing parent; empty when it cannot be made.
std::string SavedListFolder(const std::string& programFolder);
// Creates a folder and its missing parents; true when it exists afterwards.
bool ForceFolder(const std::string& folder);

// Replaces `path` with the list in one step. The list's text is UTF-8; the file holds it in the
// ANSI code page when every character has a form there, else as UTF-8 with its byte-order mark,
// so that no path of the list turns into question marks. False with the error code otherwise.
bool WriteSavedList(const std::string& path, const std::string& utf8Text, DWORD& error);

// Keeps the newest `keep` lists: the plain files "tnxpro_log_*.txt" of "saves\" sorted by full
// path without regard to case (the date in the name makes that their age) lose the first ones.
// Nothing happens for `keep` 0 or less. A file that cannot be deleted is skipped. Returns how
// many were deleted.
int PruneSavedLists(const std::string& programFolder, int32_t keep);

}  // namespace tnx
