// Fuzzes the mask matcher: a mask either compiles or raises EMaskError, and matching ends.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uMasks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\n');
  std::string mask = input.substr(0, cut);
  std::string name = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  try {
    bool m = tnx::MatchesMask(name, mask);
    // A mask always matches itself when it holds no wildcard or set characters.
    if (mask.find_first_of("*?[") == std::string::npos && !tnx::MatchesMask(mask, mask)) std::abort();
    (void)m;
    if (tnx::MatchesMask(name, "*") != true) std::abort();
  } catch (const tnx::EMaskError&) {
    if (mask.find('[') == std::string::npos) std::abort();
  }
  return 0;
}
