// Version stamps of updatable files: values, the text version line and the list texts.
#include "uVersionStamp.h"

#include "uDateTime.h"
#include "uStrUtils.h"

namespace tnx {

// Packs a file's version into one signed 64-bit number, so that versions of the same kind compare
// as plain integers while the top part stays below 0x8000. Binary stamps hold four 16-bit parts;
// text stamps hold two 16-bit parts and a 32-bit one. A text file's first line is cut out without
// its byte order mark and parsed, giving 0 when it holds no version. Unpacking for display needs
// the stamp's kind, as the two layouts differ in the low half.
int64_t BinaryVersionValue(uint32_t versionMS, uint32_t versionLS) {
  return static_cast<int64_t>((static_cast<uint64_t>(versionMS) << 32) | versionLS);
}

int64_t TextVersionValue(uint32_t a, uint32_t b, uint32_t c) {
  // Computed unsigned: parts beyond their expected range wrap instead of overflowing.
  return static_cast<int64_t>((static_cast<uint64_t>(a) << 48) | (static_cast<uint64_t>(b) << 32) | c);
}

bool IsTextVersioned(const std::string& path) {
  std::string ext = LowerAZ(ExtractFileExt(path));
  return ext == ".lng" || ext == ".def" || ext == ".script";
}

// One part of a version line: decimal digits only, within 0..2^31-1.
static bool ParsePart(const std::string& s, uint32_t& value) {
  // Ten digits are enough for 2147483647 and keep v far from overflowing; 9999999999 passes here
  // and is refused by the range test below.
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0x7FFFFFFFULL) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

int64_t ReadTextVersion(const std::string& line) {
  // Positions are 1-based, 0 for none; the inner text starts after the "[" and is close - 2
  // long, which is right only when the "[" opens the line.
  size_t open = line.find('[');
  size_t close = line.find(']');
  long long openPos = open == std::string::npos ? 0 : static_cast<long long>(open) + 1;
  long long closePos = close == std::string::npos ? 0 : static_cast<long long>(close) + 1;
  long long start = openPos + 1;  // 1-based
  // For "[1.2.3]" openPos is 1 and closePos 7, so start is 2 and count 5, which cuts out "1.2.3".
  long long count = closePos - 2;
  std::string inner;
  if (count > 0 && start <= static_cast<long long>(line.size()))
    inner = line.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));

  size_t dot1 = inner.find('.');
  // One dot is the least a version needs: "[5]" gives 0.
  if (dot1 == std::string::npos) return 0;
  std::string a = inner.substr(0, dot1), b, c;
  size_t dot2 = inner.find('.', dot1 + 1);
  if (dot2 != std::string::npos) {
    b = inner.substr(dot1 + 1, dot2 - dot1 - 1);
    c = inner.substr(dot2 + 1);
  } else {
    b = inner.substr(dot1 + 1);
    // "1.2" reads as 1.2.0.
    c = "0";
  }
  uint32_t va, vb, vc;
  if (!ParsePart(a, va) || !ParsePart(b, vb) || !ParsePart(c, vc)) return 0;
  return TextVersionValue(va, vb, vc);
}

std::string FirstTextLine(const char* data, size_t size) {
  size_t start = 0;
  // A UTF-8 byte order mark is skipped so that the "[" opens the line, as ReadTextVersion's count
  // requires.
  if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
      static_cast<unsigned char>(data[2]) == 0xBF)
    start = 3;
  size_t end = start;
  while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
  return std::string(data + start, end - start);
}

std::string VersionText(const TVersionStamp& stamp) {
  uint64_t v = static_cast<uint64_t>(stamp.Value);
  unsigned p1 = static_cast<unsigned>((v >> 48) & 0xFFFF);
  unsigned p2 = static_cast<unsigned>((v >> 32) & 0xFFFF);
  switch (stamp.Kind) {
    case vkBinary:
      return StrFormat("%u.%u.%u.%u", p1, p2, static_cast<unsigned>((v >> 16) & 0xFFFF),
                       static_cast<unsigned>(v & 0xFFFF));
    case vkText: {
      uint32_t low = static_cast<uint32_t>(v);
      // ParsePart lets no such part through, so a value like this came from elsewhere; callers
      // must expect the exception.
      if (low > 0x7FFFFFFFu) throw EUpdateError(StrFormat("Range check error: version part %u", low));
      return StrFormat("%u.%u.%u", p1, p2, low);
    }
    default:
      return std::string();
  }
}

double FileDateDays(uint64_t fileTime) { return DateTimeFromFileTicks(fileTime); }

bool IsMidnight(uint64_t fileTime) {
  // File time counts from a midnight, so a whole number of days leaves no remainder.
  return fileTime % static_cast<uint64_t>(FileTimeTicksPerDay) == 0;
}

}  // namespace tnx
