/*
 * Implements content hashes as raw digest bytes with three outer forms: URL-safe Base64 text, a
 * braxel Blob, and the digest itself. The functions here that make a hash, except the braxel
 * reader and dummy, end in _of_bin, so they yield only 32-byte values or the dummy placeholder.
 * builder wraps a libsodium generichash state, and the typed feeders below turn values into a
 * fixed byte stream for it. init_module initialises libsodium and registers the type, once.
 */
#include "api/base/chash.hpp"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "api/base/base64.hpp"
#include "api/base/error_kinds.hpp"
#include "api/base/hash.hpp"
#include "kit/braxel/sharing.hpp"
#include "kit/common/exn.hpp"
#include "kit/derive/derive.hpp"
#include "kit/error/error.hpp"

namespace orvanex::api::Chash {

namespace Dec = orvanekit::braxel::Decode;
namespace Imm = orvanekit::braxel::Immediate;
namespace B64 = orvanex::api::Base64;

ORVANEKIT_DERIVE_CELLS_T(t, "src/core/chash", 5)

Immediate to_braxel_impl(Encoder&, const t& h) { return Imm::blob(h.bytes); }
t of_braxel_impl(Decoder& d, Offset o) { return t{Dec::blob(d, o)}; }

bool equal(const t& a, const t& b) { return a.bytes == b.bytes; }
int compare(const t& a, const t& b) {
  // std::string::compare may return any magnitude; only its sign is kept.
  int c = a.bytes.compare(b.bytes);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
std::int64_t hash(const t& h) { return Hash::hash_string(h.bytes); }
std::int64_t hash_as_int(const t& h) { return hash(h); }

// 32 bytes are ten full groups (40 characters) plus two bytes as three characters, giving 43;
// slugify adds one "=" for 44.
std::string to_string(const t& h) { return B64::encode(h.bytes, B64::Alphabet::Url_safe, B64::Padding::Unpadded); }
std::string slugify(const t& h) { return B64::encode(h.bytes, B64::Alphabet::Url_safe, B64::Padding::Padded); }
namespace {

int url_safe_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// The text with the unused low bits of a final partial group cleared: hash
// texts are read leniently there (a slug that lost its last character still
// decodes, to one byte less).
std::string clear_unused_bits(std::string_view text) {
  std::string s(text);
  std::size_t end = s.size();
  while (end > 0 && s.size() - end < 2 && s[end - 1] == '=') --end;
  std::size_t rem = end % 4;
  // Only a final group of two or three characters has unused bits; other shapes are left for the
  // decoder to reject.
  if (end == 0 || (rem != 2 && rem != 3)) return s;
  int v = url_safe_value(s[end - 1]);
  // A character outside the alphabet is left for the decoder to report as malformed.
  if (v < 0) return s;
  // Two characters carry 12 bits for one byte, so only the top 2 bits of the last one count
  // (0x30); three carry 18 bits for two bytes, keeping the top 4 (0x3c). Example: "AB" becomes
  // "AA", one zero byte.
  v &= rem == 2 ? 0x30 : 0x3c;
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  s[end - 1] = alphabet[v];
  return s;
}

}  // namespace

t _of_string(std::string_view text) {
  return _of_bin(B64::decode(clear_unused_bits(text), B64::Alphabet::Url_safe, B64::Padding::Unpadded));
}
t unslugify(std::string_view text) { return _of_string(text); }
std::string show(const t& h) { return to_string(h); }
void pp(Formatter& f, const t& h) { f.string(to_string(h)); }

std::string show_abbrev(const t& h) {
  // dummy, at 4 bytes, fails here.
  if (h.bytes.size() < 6) orvanekit::common::invalid_arg("String.sub / Bytes.sub");
  return B64::encode(std::string_view(h.bytes).substr(0, 6), B64::Alphabet::Url_safe, B64::Padding::Unpadded);
}
void pp_abbrev(Formatter& f, const t& h) { f.string(show_abbrev(h)); }

const t& dummy() {
  static const t d{std::string("\xDE\xAD\xBE\xEF", 4)};
  return d;
}

t _of_bin(std::string bytes) {
  // Example: a text decoding to 31 bytes fails with DeserializationError.
  if (bytes == dummy().bytes || bytes.size() == digest_size) return t{std::move(bytes)};
  orvanekit::error::Error::failf(Error_kinds::DeserializationError, "chash: expected %dB, got a blob %dB long.",
                                 static_cast<std::int64_t>(digest_size), static_cast<std::int64_t>(bytes.size()));
}

t hash_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw orvanekit::common::Sys_error(path + ": " + std::strerror(errno));
  builder b;
  // 64 KiB buffer on the stack; a read shorter than it ends the loop, and ferror tells an error
  // from end of file.
  unsigned char buf[1 << 16];
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    if (n > 0) b.feed(buf, n);
    if (n < sizeof buf) {
      bool err = std::ferror(f) != 0;
      // errno is saved before fclose, which may change it.
      int e = errno;
      std::fclose(f);
      if (err) throw orvanekit::common::Sys_error(path + ": " + std::strerror(e));
      break;
    }
  }
  return b.finalize();
}

// ---- Builder ----

builder::builder() : scratch_{} { crypto_generichash_init(&st_, nullptr, 0, digest_size); }

void builder::feed(const void* p, std::size_t n) {
  crypto_generichash_update(&st_, static_cast<const unsigned char*>(p), n);
}

void builder::feed_u64(std::uint64_t v) {
  // Least significant byte first on every host, so digests do not depend on the machine's byte
  // order.
  for (int i = 0; i < 8; ++i) scratch_[i] = static_cast<unsigned char>(v >> (8 * i));
  feed(scratch_, 8);
}

void builder::feed_u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) scratch_[i] = static_cast<unsigned char>(v >> (8 * i));
  feed(scratch_, 4);
}

t builder::finalize() {
  std::string out(digest_size, '\0');
  crypto_generichash_final(&st_, reinterpret_cast<unsigned char*>(out.data()), digest_size);
  return _of_bin(std::move(out));
}

crypto_generichash_state new_hash_() {
  crypto_generichash_state st;
  crypto_generichash_init(&st, nullptr, 0, digest_size);
  return st;
}

builder new_builder_() { return builder(); }
t finalize(builder& b) { return b.finalize(); }

// int_, int64 and nativeint feed the same 8 bytes with no type tag, so one number gives one stream
// through any of them.
void int_(builder& b, const std::int64_t& n) { b.feed_u64(static_cast<std::uint64_t>(n)); }
void int64(builder& b, const std::int64_t& n) { b.feed_u64(static_cast<std::uint64_t>(n)); }
void int32(builder& b, const std::int32_t& n) { b.feed_u32(static_cast<std::uint32_t>(n)); }
void nativeint(builder& b, const std::int64_t& n) { b.feed_u64(static_cast<std::uint64_t>(n)); }
void bool_(builder& b, const bool& v) {
  unsigned char c = v ? 1 : 0;
  b.feed(&c, 1);
}
void char_(builder& b, const char& c) { b.feed(&c, 1); }
void string(builder& b, const std::string& s) { b.feed(s); }
// The raw bit pattern is fed, so 0.0 and -0.0 hash differently.
void float_(builder& b, const double& x) { b.feed_u64(std::bit_cast<std::uint64_t>(x)); }
void sub_hash(builder& b, const t& h) { b.feed(h.bytes); }

void z(builder& b, const mpz_class& x) {
  // Sign byte is 1 for zero and positive, 0 for negative; zero feeds nothing more.
  unsigned char sign = sgn(x) >= 0 ? 1 : 0;
  b.feed(&sign, 1);
  if (sgn(x) == 0) return;
  mpz_class m = abs(x);
  std::size_t words = (mpz_sizeinbase(m.get_mpz_t(), 2) + 63) / 64;
  std::string bytes(words * 8, '\0');
  // Magnitude least significant byte first, padded with zeros to whole 8-byte words. Example: 300
  // (0x12C) needs 9 bits, one word: 2C 01 then six zero bytes.
  mpz_export(bytes.data(), nullptr, -1, 1, -1, 0, m.get_mpz_t());
  b.feed(bytes);
}

void q(builder& b, const Util_braxel::Q::t& r) {
  // Numerator then denominator; each is self-delimited only by its sign byte and word-padded
  // length as fed here.
  z(b, r.num);
  z(b, r.den);
}

void init_module() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    // Failure of libsodium's setup stops the program through fail rather than leaving hashing
    // unusable.
    if (sodium_init() < 0) orvanekit::common::fail("libsodium could not be initialised");
    Dv::declare({Dv::alias_decl("Orvanex_api__Chash", "t", {}, Dv::tcstor("string"))});
    Dv::fill(codec_cell);
    Dv::share(to_braxel_ref, of_braxel_ref, &equal, &hash, 0);
  });
}

}  // namespace orvanex::api::Chash
