// Fuzzes the in-memory INI file: the text survives a round trip unchanged, and writing one key
// changes that key's value and nothing else that the file can be read for.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "uIniFile.h"
#include "uStrUtils.h"

namespace {

using TValues = std::map<std::pair<std::string, std::string>, std::string>;

TValues AllValues(const tnx::TIniText& ini) {
  TValues all;
  for (const std::string& s : ini.Sections())
    for (const std::string& k : ini.Keys(s))
      all[{tnx::LowerAZ(s), tnx::LowerAZ(k)}] = ini.ReadString(s, k, "\x01missing");
  return all;
}

}  // namespace

// Input: the file text, then a NUL, then "section\x01key\x01value" for one write.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string text = input.substr(0, nul);
  tnx::TIniText ini(text);
  if (ini.Text() != text) std::abort();
  const TValues before = AllValues(ini);
  if (AllValues(tnx::TIniText(ini.Text())) != before) std::abort();
  for (const auto& kv : before) {
    ini.ReadInteger(kv.first.first, kv.first.second, 0);
    ini.ReadBool(kv.first.first, kv.first.second, false);
  }
  if (nul == std::string::npos) return 0;

  const std::string cmd = input.substr(nul + 1);
  const size_t a = cmd.find('\x01');
  const size_t b = a == std::string::npos ? std::string::npos : cmd.find('\x01', a + 1);
  if (b == std::string::npos) return 0;
  const std::string section = cmd.substr(0, a), key = cmd.substr(a + 1, b - a - 1), value = cmd.substr(b + 1);
  try {
    ini.WriteString(section, key, value);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  std::string expected = value;
  for (char& c : expected)
    if (c == '\r' || c == '\n') c = ' ';
  expected = tnx::Trim(expected);
  if (ini.ReadString(section, key, "\x01missing") != expected) std::abort();

  const tnx::TIniText reread(ini.Text());
  TValues after = AllValues(reread);
  if (after != AllValues(ini)) std::abort();
  after.erase({tnx::LowerAZ(tnx::Trim(section)), tnx::LowerAZ(tnx::Trim(key))});
  TValues rest = before;
  rest.erase({tnx::LowerAZ(tnx::Trim(section)), tnx::LowerAZ(tnx::Trim(key))});
  if (after != rest) std::abort();
  return 0;
}
