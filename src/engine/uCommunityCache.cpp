// The community definitions' cache (see uCommunityCache.h): a header with the key and the
// payload's digest, then every field of the definitions in order; each entry's rules after its
// listing fields with their length, so that an entry a run does not clean is stepped over.
#include "uCommunityCache.h"

#include <cstring>

namespace tnx {

namespace {

// Turns parsed community definitions into one byte string and restores them when the stored key
// and digest match. Writing fills a body through TOut and then puts the header before it; reading
// checks magic, key and digest before TIn takes the first field. The Put and Get functions are
// mirrored pairs: the bytes carry no field names, so a field added, dropped or moved in one must
// change the same way in the other. Such a change also needs another magic, or caches already
// saved would pass the checks and be misread.
const char kMagic[8] = {'T', 'N', 'X', 'C', 'D', 'C', '0', '2'};
constexpr size_t kHeader = sizeof kMagic + 4 * 8;  // magic, size, time, digest, payload digest

// Appends numbers low byte first by shifting, so the bytes do not depend on the machine:
// U32(0x01020304) gives 04 03 02 01. Strings and lists carry their length in front and may hold
// any byte, zero included.
class TOut {
 public:
  void U8(uint8_t v) { s_.push_back(static_cast<char>(v)); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void Str(const std::string& v) {
    U32(static_cast<uint32_t>(v.size()));
    s_ += v;
  }
  void Strs(const std::vector<std::string>& v) {
    U32(static_cast<uint32_t>(v.size()));
    for (const std::string& x : v) Str(x);
  }
  std::string& Bytes() { return s_; }

 private:
  std::string s_;
};

// A cursor over bytes it does not own. Failure sticks: Fail() moves to the end, so later reads
// give zeros and empty strings, and a caller may read a run of fields and test Ok() once. `at_`
// never passes `n_`, so `n_ - at_` cannot wrap.
class TIn {
 public:
  TIn(const char* p, size_t n) : p_(p), n_(n) {}
  bool Ok() const { return ok_; }
  // Also true after a failure, so it proves a full read only together with Ok().
  bool AtEnd() const { return at_ == n_; }
  size_t At() const { return at_; }
  uint8_t U8() {
    if (at_ >= n_) return Fail(), 0;
    return static_cast<uint8_t>(p_[at_++]);
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
    return v;
  }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  bool Bool() {
    const uint8_t v = U8();
    if (v > 1) Fail();
    return v == 1;
  }
  std::string Str() {
    const uint32_t len = U32();
    // Compared with the bytes left, not as `at_ + len`, which could wrap where size_t has 32 bits.
    if (!ok_ || len > n_ - at_) return Fail(), std::string();
    std::string v(p_ + at_, len);
    at_ += len;
    return v;
  }
  std::vector<std::string> Strs() {
    std::vector<std::string> v(Count());
    for (std::string& x : v) x = Str();
    return v;
  }
  // A count of items, each at least one byte: more than the bytes left is damage.
  uint32_t Count() {
    // Callers size a vector by this number before reading its items, so the bound keeps a damaged
    // count from asking for memory out of proportion to the cache.
    const uint32_t c = U32();
    if (!ok_ || c > n_ - at_) return Fail(), 0;
    return c;
  }
  void Skip(size_t len) {
    if (!ok_ || len > n_ - at_) return Fail();
    at_ += len;
  }
  void Fail() {
    ok_ = false;
    at_ = n_;
  }

 private:
  const char* p_;
  size_t n_;
  size_t at_ = 0;
  bool ok_ = true;
};

void PutReg(TOut& o, const TCommunityRegPath& r) {
  o.I32(r.Number);
  o.I32(r.Line);
  o.U8(static_cast<uint8_t>(r.Hive));
  o.Str(r.Key);
  o.Bool(r.HasValue);
  o.Str(r.Value);
}

bool GetReg(TIn& in, TCommunityRegPath& r) {
  r.Number = in.I32();
  r.Line = in.I32();
  const uint8_t hive = in.U8();
  // Checked before the cast, so that no value above the bound enters the enum. An enumerator
  // placed after ClassesRoot is refused here until the bound moves with it.
  if (hive > static_cast<uint8_t>(TCommunityHive::ClassesRoot)) return false;
  r.Hive = static_cast<TCommunityHive>(hive);
  r.Key = in.Str();
  r.HasValue = in.Bool();
  r.Value = in.Str();
  return in.Ok();
}

void PutVersion(TOut& o, const TWinVersion& v) {
  o.U32(v.Major);
  o.U32(v.Minor);
  o.U32(v.Build);
  o.I32(v.Parts);
}

// Returns nothing: a short read stays recorded in `in`, and GetRules tests it at its end.
void GetVersion(TIn& in, TWinVersion& v) {
  v.Major = in.U32();
  v.Minor = in.U32();
  v.Build = in.U32();
  v.Parts = in.I32();
}

// The rules of an entry: everything but its listing fields.
void PutRules(TOut& o, const TCommunityEntry& e) {
  o.U32(static_cast<uint32_t>(e.Detects.size()));
  for (const TCommunityRegPath& r : e.Detects) PutReg(o, r);
  o.U32(static_cast<uint32_t>(e.DetectFiles.size()));
  for (const TCommunityDetectFile& f : e.DetectFiles) {
    o.I32(f.Number);
    o.I32(f.Line);
    o.Str(f.Path);
  }
  o.Bool(e.DetectOS.Present);
  o.Bool(e.DetectOS.HasMin);
  o.Bool(e.DetectOS.HasMax);
  PutVersion(o, e.DetectOS.Min);
  PutVersion(o, e.DetectOS.Max);
  o.U8(static_cast<uint8_t>(e.Special));
  o.Bool(e.DetectionMalformed);
  o.Str(e.Warning);
  o.U32(static_cast<uint32_t>(e.FileKeys.size()));
  for (const TCommunityFileKey& k : e.FileKeys) {
    o.I32(k.Number);
    o.I32(k.Line);
    o.Str(k.Path);
    o.Strs(k.Patterns);
    o.Bool(k.Recurse);
    o.Bool(k.RemoveSelf);
  }
  o.U32(static_cast<uint32_t>(e.ExcludeKeys.size()));
  for (const TCommunityExcludeKey& k : e.ExcludeKeys) {
    o.I32(k.Number);
    o.I32(k.Line);
    o.U8(static_cast<uint8_t>(k.Kind));
    o.Str(k.Path);
    o.Strs(k.Patterns);
  }
  o.U32(static_cast<uint32_t>(e.RegKeys.size()));
  for (const TCommunityRegPath& r : e.RegKeys) PutReg(o, r);
  o.U32(static_cast<uint32_t>(e.RegExcludes.size()));
  for (const TCommunityRegPath& r : e.RegExcludes) PutReg(o, r);
}

// An enum value out of range returns false at once; damage in plain fields shows only in the final
// Ok(). On false the entry is left half filled, and the caller drops the whole set.
bool GetRules(TIn& in, TCommunityEntry& e) {
  e.Detects.resize(in.Count());
  for (TCommunityRegPath& r : e.Detects)
    if (!GetReg(in, r)) return false;
  e.DetectFiles.resize(in.Count());
  for (TCommunityDetectFile& f : e.DetectFiles) {
    f.Number = in.I32();
    f.Line = in.I32();
    f.Path = in.Str();
  }
  e.DetectOS.Present = in.Bool();
  e.DetectOS.HasMin = in.Bool();
  e.DetectOS.HasMax = in.Bool();
  GetVersion(in, e.DetectOS.Min);
  GetVersion(in, e.DetectOS.Max);
  const uint8_t special = in.U8();
  if (special > static_cast<uint8_t>(TCommunitySpecial::Opera)) return false;
  e.Special = static_cast<TCommunitySpecial>(special);
  e.DetectionMalformed = in.Bool();
  e.Warning = in.Str();
  e.FileKeys.resize(in.Count());
  for (TCommunityFileKey& k : e.FileKeys) {
    k.Number = in.I32();
    k.Line = in.I32();
    k.Path = in.Str();
    k.Patterns = in.Strs();
    k.Recurse = in.Bool();
    k.RemoveSelf = in.Bool();
  }
  e.ExcludeKeys.resize(in.Count());
  for (TCommunityExcludeKey& k : e.ExcludeKeys) {
    k.Number = in.I32();
    k.Line = in.I32();
    const uint8_t kind = in.U8();
    if (kind > static_cast<uint8_t>(TCommunityExcludeKind::PathAll)) return false;
    k.Kind = static_cast<TCommunityExcludeKind>(kind);
    k.Path = in.Str();
    k.Patterns = in.Strs();
  }
  e.RegKeys.resize(in.Count());
  for (TCommunityRegPath& r : e.RegKeys)
    if (!GetReg(in, r)) return false;
  e.RegExcludes.resize(in.Count());
  for (TCommunityRegPath& r : e.RegExcludes)
    if (!GetReg(in, r)) return false;
  return in.Ok();
}

uint64_t Le64(const char* p) {
  uint64_t v = 0;
  // The cast to uint8_t comes first: where char is signed, a byte from 0x80 up would otherwise
  // widen with its upper bits set and spoil the result.
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}

}  // namespace

namespace {

// All four are odd, which makes multiplying by them reversible in 32 bits; the lane steps rely on
// that.
constexpr uint32_t kP1 = 0x9E3779B1u, kP2 = 0x85EBCA77u, kP3 = 0xC2B2AE3Du, kP4 = 0x27D4EB2Fu;

// `r` must be 1 to 31: with 0 the right shift would be by 32, which is undefined.
uint32_t Rotl(uint32_t v, int r) { return (v << r) | (v >> (32 - r)); }

uint32_t Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(u[0]) | static_cast<uint32_t>(u[1]) << 8 | static_cast<uint32_t>(u[2]) << 16 |
         static_cast<uint32_t>(u[3]) << 24;
}

// Each step is a bijection of the lane for a given word, so a changed word always leaves its
// lane changed; the finish spreads every bit of the lanes over both halves.
uint32_t Lane(uint32_t lane, uint32_t word) { return Rotl(lane + word * kP2, 13) * kP1; }

// Multiplying carries differences only upwards, so the shifts between bring the high bits back
// down. Every step is reversible: two different inputs never give the same result.
uint32_t Avalanche(uint32_t h) {
  h ^= h >> 16;
  h *= kP2;
  h ^= h >> 13;
  h *= kP3;
  h ^= h >> 16;
  return h;
}

}  // namespace

// Takes blocks of 16 bytes over four lanes, then whole words, then single bytes: 23 bytes are one
// block, one word and three bytes. Below 16 bytes the lanes keep their start values. Any change to
// the arithmetic makes the caches already saved unreadable.
uint64_t CommunityDigest(const char* bytes, size_t size) {
  uint32_t a = kP1 + kP2, b = kP2, c = 0, d = 0u - kP1;
  const char* p = bytes;
  const char* const end = bytes + size;
  for (; end - p >= 16; p += 16) {
    a = Lane(a, Le32(p));
    b = Lane(b, Le32(p + 4));
    c = Lane(c, Le32(p + 8));
    d = Lane(d, Le32(p + 12));
  }
  uint32_t h = Rotl(a, 1) + Rotl(b, 7) + Rotl(c, 12) + Rotl(d, 18) + static_cast<uint32_t>(size);
  uint32_t g = Rotl(a, 5) ^ Rotl(b, 11) ^ Rotl(c, 17) ^ Rotl(d, 23) ^ static_cast<uint32_t>(size >> 16) ^ kP4;
  for (; end - p >= 4; p += 4) {
    h = Rotl(h + Le32(p) * kP3, 17) * kP4;
    g = Lane(g, Le32(p));
  }
  for (; p < end; ++p) {
    h = Rotl(h + static_cast<unsigned char>(*p) * kP4, 11) * kP1;
    g = Lane(g, static_cast<unsigned char>(*p));
  }
  h = Avalanche(h ^ Rotl(g, 16));
  // Uses the finished `h`, so these two lines cannot be swapped without changing the digest.
  g = Avalanche(g + h * kP3);
  return static_cast<uint64_t>(h) << 32 | g;
}

// The body is built first because the header holds its digest. `defs.Complete` is not stored, so
// pass definitions with every entry's rules loaded: entries stepped over by a read would be saved
// without them.
std::string WriteCommunityCache(const TCommunityDefs& defs, const TCommunityCacheKey& key) {
  TOut body;
  body.Str(defs.Version);
  body.I32(defs.DeclaredEntries);
  body.U32(static_cast<uint32_t>(defs.Diagnostics.size()));
  for (const TCommunityDiagnostic& d : defs.Diagnostics) {
    body.I32(d.Line);
    body.Str(d.Text);
  }
  body.U32(static_cast<uint32_t>(defs.Entries.size()));
  for (const TCommunityEntry& e : defs.Entries) {
    body.Str(e.Name);
    body.I32(e.Line);
    body.I32(e.LangSecRef);
    body.Str(e.Section);
    body.Bool(e.Default);
    // Built in a buffer of its own because the length goes in front; Str() writes that length, and
    // the reader takes it with U32() to step over the rules.
    TOut rules;
    PutRules(rules, e);
    body.Str(rules.Bytes());
  }
  TOut head;
  head.Bytes().append(kMagic, sizeof kMagic);
  head.U64(key.Size);
  head.U64(key.WriteTime);
  head.U64(key.Digest);
  head.U64(CommunityDigest(body.Bytes()));
  return head.Bytes() + body.Bytes();
}

// `out` is emptied at the start and filled only after everything has been read, so a false return
// never leaves part of a set. A null `wanted` loads the rules of every entry.
bool ReadCommunityCache(const std::string& bytes, const TCommunityCacheKey& key,
                        const std::function<bool(const std::string&)>* wanted, TCommunityDefs& out) {
  out = TCommunityDefs();
  // The size test comes first: it keeps the header reads inside the string and `bodySize` from
  // wrapping.
  if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  const char* h = bytes.data() + sizeof kMagic;
  if (Le64(h) != key.Size || Le64(h + 8) != key.WriteTime || Le64(h + 16) != key.Digest) return false;
  // The payload whole: a damaged byte anywhere (also in a rule nobody reads now) is a damaged cache.
  const char* body = bytes.data() + kHeader;
  const size_t bodySize = bytes.size() - kHeader;
  if (Le64(h + 24) != CommunityDigest(body, bodySize)) return false;
  TIn in(body, bodySize);
  TCommunityDefs d;
  d.Version = in.Str();
  d.DeclaredEntries = in.I32();
  d.Diagnostics.resize(in.Count());
  for (TCommunityDiagnostic& x : d.Diagnostics) {
    x.Line = in.I32();
    x.Text = in.Str();
  }
  d.Entries.resize(in.Count());
  for (TCommunityEntry& e : d.Entries) {
    e.Name = in.Str();
    e.Line = in.I32();
    e.LangSecRef = in.I32();
    e.Section = in.Str();
    e.Default = in.Bool();
    const uint32_t len = in.U32();
    // Tested here so that `wanted` is never asked about a name from a failed read.
    if (!in.Ok()) return false;
    if (wanted && !(*wanted)(e.Name)) {
      in.Skip(len);
      // The entry stays in the list with its listing fields but no rules; this flag tells the
      // caller so.
      d.Complete = false;
      continue;
    }
    const size_t start = in.At();
    // The rules must use exactly the stored length, otherwise the next entry would be read from
    // the wrong place.
    if (!GetRules(in, e) || in.At() - start != len) return false;
  }
  if (!in.Ok() || !in.AtEnd()) return false;
  out = std::move(d);
  return true;
}

}  // namespace tnx
