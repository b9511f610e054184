// Registry keys and values of community entries: whether they exist, in the 64-bit and the
// 32-bit view alike, and their removal as objects of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uCommunityDefs.h"

namespace tnx {

// One existing key or value in one registry view.
struct TCommunityRegObject {
  TCommunityHive Hive = TCommunityHive::CurrentUser;
  std::string Key;
  bool HasValue = false;
  std::string Value;
  // KEY_WOW64_64KEY or KEY_WOW64_32KEY: the view it was found in. On 64-bit Windows a 32-bit
  // program sees HKLM\Software of 64-bit programs only through the 64-bit view.
  uint32_t View = 0;
};

// "HKCU\key" or "HKCU\key|value", with " (32-bit)" when it was found only through the 32-bit
// view of a key that the 64-bit view names differently.
std::string CommunityRegObjectName(const TCommunityRegObject& o);

// A found object as the text a found-object record carries it in (its Extra field), so that
// the clean can remove exactly it: view, hive, key and value, none of which can hold a NUL.
std::string EncodeCommunityRegObject(const TCommunityRegObject& o);
// False for a text that no object was encoded into.
bool DecodeCommunityRegObject(const std::string& text, TCommunityRegObject& o);

// Whether the key exists in either view.
bool CommunityRegKeyExists(TCommunityHive hive, const std::string& key);

// The paths a path stands for: itself, or for HKCR\key the two keys of the merged view,
// HKCU\Software\Classes\key and HKLM\Software\Classes\key.
std::vector<TCommunityRegPath> ConcreteRegPaths(const TCommunityRegPath& path);

// The objects a RegKey names that exist now: one per distinct key (a key that both views
// reach, as on 32-bit Windows or for keys Windows does not redirect, counts once); an HKCR key
// wherever the merged view finds it. What `keep` names is never among them: a key that holds
// a kept key or value gives its other values and subkeys instead.
std::vector<TCommunityRegObject> FindCommunityRegObjects(const TCommunityRegPath& path,
                                                         const std::vector<TCommunityRegPath>& keep = {});

// Removes the key with its subkeys and values, or only the value. True when it is gone
// afterwards (also when it was gone before); false with the reason in `why`.
bool RemoveCommunityRegObject(const TCommunityRegObject& o, std::string& why);

}  // namespace tnx
