// lng.dll: the language library. Opens "*.lng" files and hands out their texts by key through
// seven stdcall exports; every text goes into the caller's fixed-size buffer, never past it.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "uFileIO.h"
#include "uLngFile.h"
#include "uUnicode.h"

namespace {

// Buffer sizes the callers pass (no size travels with the call).
constexpr size_t LNG_STRING_BUFFER = 1024;
constexpr size_t LNG_NAME_BUFFER = 64;
constexpr size_t LNG_FILE_BUFFER = 128;
constexpr size_t LNG_VERSION_BUFFER = 64;

std::mutex gLock;
std::map<uint32_t, std::unique_ptr<tnx::TLngFileData>> gOpen;
uint32_t gLastHandle = 0;

// The path arrives in the ANSI code page, as the library's callers pass it.
bool ReadLngFile(const char* path, std::string& bytes) {
  DWORD error = ERROR_SUCCESS;
  return tnx::ReadWholeFile(tnx::CodePageToUtf8(path, CP_ACP), tnx::LNG_MAX_FILE_SIZE, bytes, error);
}

// Handles count up from 1 and are never 0; one that is still open is never handed out twice.
uint32_t NextHandle() {
  do {
    ++gLastHandle;
  } while (gLastHandle == 0 || gOpen.count(gLastHandle));
  return gLastHandle;
}

const tnx::TLngFileData* Find(uint32_t handle) {
  auto it = gOpen.find(handle);
  return it == gOpen.end() ? nullptr : it->second.get();
}

}  // namespace

extern "C" {

uint32_t __stdcall LngOpen(const char* path) {
  try {
    if (!path) return 0;
    std::string bytes;
    if (!ReadLngFile(path, bytes)) return 0;
    auto data = std::make_unique<tnx::TLngFileData>();
    if (tnx::ParseLngFile(bytes, *data) != tnx::TLngError::None) return 0;
    std::lock_guard<std::mutex> guard(gLock);
    uint32_t h = NextHandle();
    gOpen.emplace(h, std::move(data));
    return h;
  } catch (...) {
    return 0;
  }
}

void __stdcall LngClose(uint32_t* handle) {
  try {
    if (!handle) return;
    std::lock_guard<std::mutex> guard(gLock);
    gOpen.erase(*handle);
    *handle = 0;
  } catch (...) {
  }
}

// A key the file lacks yields the key itself, so that a missing text shows which one it is.
int32_t __stdcall LngGetString(uint32_t handle, const char* key, char* buffer) {
  try {
    if (!key || !buffer) return 0;
    std::lock_guard<std::mutex> guard(gLock);
    const tnx::TLngFileData* data = Find(handle);
    if (!data) return 0;
    const std::string* text = tnx::FindLngText(*data, key);
    return tnx::CopyLngText(text ? *text : std::string(key), buffer, LNG_STRING_BUFFER);
  } catch (...) {
    return 0;
  }
}

int32_t __stdcall LngGetName(uint32_t handle, char* buffer) {
  try {
    std::lock_guard<std::mutex> guard(gLock);
    const tnx::TLngFileData* data = Find(handle);
    return data ? tnx::CopyLngText(data->Name, buffer, LNG_NAME_BUFFER) : 0;
  } catch (...) {
    return 0;
  }
}

int32_t __stdcall LngGetFile(uint32_t handle, char* buffer) {
  try {
    std::lock_guard<std::mutex> guard(gLock);
    const tnx::TLngFileData* data = Find(handle);
    return data ? tnx::CopyLngText(data->File, buffer, LNG_FILE_BUFFER) : 0;
  } catch (...) {
    return 0;
  }
}

int32_t __stdcall LngGetVersion(uint32_t handle, char* buffer) {
  try {
    std::lock_guard<std::mutex> guard(gLock);
    const tnx::TLngFileData* data = Find(handle);
    return data ? tnx::CopyLngText(data->Version, buffer, LNG_VERSION_BUFFER) : 0;
  } catch (...) {
    return 0;
  }
}

// Default: the language of the user's Windows interface among the open ones, else English.
int32_t __stdcall LngGetDefault(uint32_t handle) {
  try {
    std::lock_guard<std::mutex> guard(gLock);
    const tnx::TLngFileData* data = Find(handle);
    if (!data) return 0;
    std::vector<uint16_t> open;
    for (const auto& entry : gOpen) open.push_back(entry.second->LangId);
    return tnx::IsDefaultLanguage(data->LangId, ::GetUserDefaultUILanguage(), open) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
