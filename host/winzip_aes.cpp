// The SHA-1 block function is what makes the derivation fast; OpenSSL 3 marks its low-level
// SHA-1 calls deprecated, but they are the only public way to it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "host/winzip_aes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr int kRounds = 1000;
constexpr size_t kBlock = 64, kDigest = 20;

// Writes the five state words high byte first, as SHA-1 digests are laid out. It adds no padding,
// so the caller must already have hashed the final padded block.
void digestOf(const SHA_CTX& c, uint8_t out[kDigest]) {
  const uint32_t h[5] = {c.h0, c.h1, c.h2, c.h3, c.h4};
  for (int i = 0; i < 5; ++i) {
    out[4 * i] = uint8_t(h[i] >> 24);
    out[4 * i + 1] = uint8_t(h[i] >> 16);
    out[4 * i + 2] = uint8_t(h[i] >> 8);
    out[4 * i + 3] = uint8_t(h[i]);
  }
}

// HMAC-SHA1's two pad states for `key`, each after its 64-byte block.
struct HmacPads {
  // Copying these states starts an HMAC without hashing the pads again. A key over 64 bytes is
  // replaced by its 20-byte SHA-1; a shorter one is filled up with zeros.
  SHA_CTX inner, outer;
  HmacPads(const uint8_t* key, size_t size) {
    uint8_t k[kBlock] = {};
    if (size > kBlock)
      SHA1(key, size, k);
    else
      std::memcpy(k, key, size);
    uint8_t pad[kBlock];
    for (size_t i = 0; i < kBlock; ++i) pad[i] = k[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, kBlock);
    for (size_t i = 0; i < kBlock; ++i) pad[i] = k[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, kBlock);
    OPENSSL_cleanse(k, sizeof k);
    OPENSSL_cleanse(pad, sizeof pad);
  }
};

}  // namespace

struct WinZipAes::State {
  EVP_CIPHER_CTX* cipher = nullptr;
  SHA_CTX mac;          // the inner hash over the ciphertext so far
  SHA_CTX macOuter;
  uint8_t counter[16] = {};
  uint8_t stream[16 * 1024];   // keystream for 1,024 counter blocks at a time
  size_t streamAt = 0, streamSize = 0;
  // The counter blocks that refill encrypts into the keystream, as large as the stream itself.
  std::vector<uint8_t> blocks = std::vector<uint8_t>(sizeof stream);

  ~State() {
    if (cipher) EVP_CIPHER_CTX_free(cipher);
    OPENSSL_cleanse(stream, sizeof stream);
  }
  void refill() {
    for (size_t b = 0; b < sizeof stream / 16; ++b) {
      // Adds one with the carry running upwards: ff 00 becomes 00 01, and the loop stops at the
      // first byte that does not wrap. Counting comes before the copy, so the first block holds 1.
      for (int i = 0; i < 16 && ++counter[i] == 0; ++i) {
      }
      std::memcpy(&blocks[b * 16], counter, 16);
    }
    int n = 0;
    EVP_EncryptUpdate(cipher, stream, &n, blocks.data(), int(blocks.size()));
    streamSize = size_t(n);
    streamAt = 0;
  }
};

WinZipAes::WinZipAes() = default;
WinZipAes::~WinZipAes() = default;

size_t WinZipAes::saltSize(int strength) {
  switch (strength) {
    case 1: return 8;
    case 2: return 12;
    case 3: return 16;
    default: return 0;
  }
}

void WinZipAes::pbkdf2Sha1(const std::string& password, const uint8_t* salt, size_t saltSize, int rounds, uint8_t* out,
                           size_t outSize) {
  const HmacPads pads(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  // One SHA-1 block holding a 20-byte message after a 64-byte pad: the padding never changes.
  uint8_t block[kBlock] = {};
  block[kDigest] = 0x80;
  // The message length in bits, high byte first: (64 + 20) * 8 = 672 = 0x02a0, so the last two
  // bytes are 02 and a0.
  block[kBlock - 2] = uint8_t(((kBlock + kDigest) * 8) >> 8);
  block[kBlock - 1] = uint8_t((kBlock + kDigest) * 8);
  for (uint32_t index = 1; outSize > 0; ++index) {
    // Each 20-byte piece of output has its own index, from 1. The first round hashes the salt and
    // this index through the ordinary calls, since the salt's length varies.
    const uint8_t be[4] = {uint8_t(index >> 24), uint8_t(index >> 16), uint8_t(index >> 8), uint8_t(index)};
    SHA_CTX c = pads.inner;
    SHA1_Update(&c, salt, saltSize);
    SHA1_Update(&c, be, 4);
    uint8_t u[kDigest], t[kDigest];
    SHA1_Final(u, &c);
    c = pads.outer;
    SHA1_Update(&c, u, kDigest);
    SHA1_Final(u, &c);
    std::memcpy(t, u, kDigest);
    // Starts at 1 because the first round is done above. Only the block's first 20 bytes change,
    // so the padding behind them stays valid for both the inner and the outer hash.
    for (int r = 1; r < rounds; ++r) {
      std::memcpy(block, u, kDigest);
      c = pads.inner;
      SHA1_Transform(&c, block);
      digestOf(c, u);
      std::memcpy(block, u, kDigest);
      c = pads.outer;
      SHA1_Transform(&c, block);
      digestOf(c, u);
      for (size_t k = 0; k < kDigest; ++k) t[k] ^= u[k];
    }
    // The last piece may be cut short: 66 bytes come out as 20 + 20 + 20 + 6.
    const size_t n = std::min(outSize, kDigest);
    std::memcpy(out, t, n);
    out += n;
    outSize -= n;
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
  }
  OPENSSL_cleanse(block, sizeof block);
}

bool WinZipAes::begin(const std::string& password, int strength, const uint8_t* salt, const uint8_t check[kCheckSize]) {
  const size_t saltBytes = saltSize(strength);
  if (saltBytes == 0) return false;
  const size_t keySize = saltBytes * 2;   // 16, 24 or 32
  uint8_t keys[2 * 32 + kCheckSize];
  // One derivation gives everything in order: for strength 3, bytes 0-31 are the AES key, 32-63
  // the HMAC key and 64-65 the check.
  pbkdf2Sha1(password, salt, saltBytes, kRounds, keys, 2 * keySize + kCheckSize);
  // Two bytes let about one wrong password in 65,536 through, so a match here does not replace the
  // test in finish.
  const bool right = std::memcmp(keys + 2 * keySize, check, kCheckSize) == 0;
  if (right) {
    // The state exists only after a match; decrypt and finish use it without looking, so they need
    // a begin that returned true.
    state_ = std::make_unique<State>();
    state_->cipher = EVP_CIPHER_CTX_new();
    const EVP_CIPHER* aes = keySize == 16 ? EVP_aes_128_ecb() : keySize == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    // Counter mode encrypts the counter for decryption too, so the cipher is set up to encrypt.
    EVP_EncryptInit_ex(state_->cipher, aes, nullptr, keys, nullptr);
    EVP_CIPHER_CTX_set_padding(state_->cipher, 0);
    const HmacPads pads(keys + keySize, keySize);
    state_->mac = pads.inner;
    state_->macOuter = pads.outer;
  }
  OPENSSL_cleanse(keys, sizeof keys);
  return right;
}

void WinZipAes::decrypt(uint8_t* data, size_t size) {
  State& s = *state_;
  // The HMAC covers the ciphertext, so it must take the bytes before the loop overwrites them.
  SHA1_Update(&s.mac, data, size);
  for (size_t i = 0; i < size; ++i) {
    // The place in the keystream is kept between calls, so an entry may be fed in pieces of any
    // size.
    if (s.streamAt == s.streamSize) s.refill();
    data[i] ^= s.stream[s.streamAt++];
  }
}

// Call it once, after the last decrypt, since it closes the inner hash. Of the 20-byte result only
// the first 10 bytes are compared.
bool WinZipAes::finish(const uint8_t auth[kAuthSize]) {
  State& s = *state_;
  uint8_t digest[kDigest];
  SHA1_Final(digest, &s.mac);
  SHA_CTX outer = s.macOuter;
  SHA1_Update(&outer, digest, kDigest);
  SHA1_Final(digest, &outer);
  return CRYPTO_memcmp(digest, auth, kAuthSize) == 0;
}

}  // namespace host
