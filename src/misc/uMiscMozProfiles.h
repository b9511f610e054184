// Mozilla browser profiles (Firefox, Flock): the profiles of "profiles.ini" under AppData +
// sub-path, each with its folder and its cache folder under LocalAppData.
#pragma once

#include <string>

#include "IMisc.h"

namespace tnx {
namespace mlib {

// A handle for the profile list, nullptr when the browser has no "profiles.ini".
TMozProfilesHandle OpenMozProfiles(const std::string& subPath);
int MozProfileCount(TMozProfilesHandle h);
// The profile's folder with a trailing backslash.
bool MozProfileRootFolder(TMozProfilesHandle h, int index, std::string& folder);
// The profile's cache folder with a trailing backslash: "cache2\entries\" of its local folder
// where that exists, else "Cache\"; false when neither exists.
bool MozProfileCacheFolder(TMozProfilesHandle h, int index, std::string& folder);
void CloseMozProfiles(TMozProfilesHandle h);

}  // namespace mlib
}  // namespace tnx
