// Decryption of WinZip AES zip entries (AE-1 and AE-2) for the archive unpacker. From the
// entry's salt and the password, PBKDF2-HMAC-SHA1 with 1,000 rounds gives the AES key, the
// HMAC key and a two-byte password check; the data is AES in counter mode (a little-endian
// counter from 1) and is followed by the first 10 bytes of an HMAC-SHA1 of the ciphertext.
//
// libzip does the same, but its key derivation goes through OpenSSL's generic PBKDF2, which
// costs about four times as much (2.1 ms against 0.5 ms an entry on this project's machine):
// for the 717 entries of the resource archive that was most of a start's unpack. Here the two
// HMAC pad states are hashed once and every round is two SHA-1 blocks of a pre-padded buffer.
// Depends on: OpenSSL's libcrypto (SHA-1, AES).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace host {

class WinZipAes {
 public:
  WinZipAes();
  ~WinZipAes();
  WinZipAes(const WinZipAes&) = delete;
  WinZipAes& operator=(const WinZipAes&) = delete;

  static constexpr size_t kCheckSize = 2;    // the password check after the salt
  static constexpr size_t kAuthSize = 10;    // the HMAC's bytes after the data
  // 8, 12 or 16 for strength 1, 2, 3 (AES-128, -192, -256); 0 for any other strength.
  static size_t saltSize(int strength);

  // Derives the keys from `salt` (saltSize bytes) and compares the password check that
  // follows it. False for a wrong password (or a bad strength).
  bool begin(const std::string& password, int strength, const uint8_t* salt, const uint8_t check[kCheckSize]);
  // Decrypts the next `size` bytes of the data in place (and takes them into the HMAC).
  void decrypt(uint8_t* data, size_t size);
  // True when the HMAC of all the data matches the entry's `auth` bytes.
  bool finish(const uint8_t auth[kAuthSize]);

  // PBKDF2-HMAC-SHA1 (exposed to be checked against the reference implementation).
  static void pbkdf2Sha1(const std::string& password, const uint8_t* salt, size_t saltSize, int rounds, uint8_t* out,
                         size_t outSize);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace host
