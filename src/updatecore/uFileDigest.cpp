// MD5 of a file through a read-only mapping, viewed in slices so a large file needs no large
// run of free address space in this 32-bit process.
#include "uFileDigest.h"

#include <windows.h>

#include "uHandles.h"
#include "uUnicode.h"

namespace tnx {

// A multiple of the allocation granularity (64 KB), as view offsets must be.
static constexpr uint64_t DIGEST_VIEW_SIZE = 16u * 1024 * 1024;

TMD5Digest FileDigest(const std::string& path) {
  TMD5Context ctx;
  MD5Init(ctx);
  THandle file(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (file && ::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) {
    THandle mapping(::CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (mapping) {
      // Slices are added only after each one is mapped; a failed view part way leaves a digest
      // that cannot match, never one that claims the whole content.
      const uint64_t total = static_cast<uint64_t>(size.QuadPart);
      for (uint64_t offset = 0; offset < total;) {
        uint64_t len = total - offset < DIGEST_VIEW_SIZE ? total - offset : DIGEST_VIEW_SIZE;
        TMappedView view(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                                         static_cast<DWORD>(offset), static_cast<SIZE_T>(len)));
        if (!view) break;
        MD5Update(ctx, view.Get(), static_cast<size_t>(len));
        offset += len;
      }
    }
  }
  TMD5Digest digest;
  MD5Final(ctx, digest);
  return digest;
}

}  // namespace tnx
