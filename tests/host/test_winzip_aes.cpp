// The unpacker's own WinZip AES reading: its key derivation is PBKDF2-HMAC-SHA1 to the letter,
// and every strength, stored or deflated, small or spanning many reads, comes out exact;
// a changed byte of the data fails the entry and nothing of the archive lands.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "host/unpack.h"
#include "host/winzip_aes.h"
#include "host/zip_fixture.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) out += {digits[p[i] >> 4], digits[p[i] & 15]};
  return out;
}

TEST(WinZipAes, KeyDerivationIsPbkdf2HmacSha1) {
  struct Case {
    std::string password, salt;
    int rounds;
    size_t size;
    const char* expected;   // null: compare with OpenSSL's own
  };
  const Case kCases[] = {
      // RFC 6070
      {"password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
      {"password", "salt", 2, 20, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
      {"password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      // What an AES-256 entry asks for, and a password longer than a SHA-1 block.
      {ziptest::kPassword, std::string(16, '\x5a'), 1000, 66, nullptr},
      {std::string(100, 'p'), std::string(8, '\x01'), 1000, 34, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.password.substr(0, 20));
    std::vector<uint8_t> ours(c.size), reference(c.size);
    host::WinZipAes::pbkdf2Sha1(c.password, reinterpret_cast<const uint8_t*>(c.salt.data()), c.salt.size(), c.rounds,
                                ours.data(), ours.size());
    if (c.expected) {
      EXPECT_EQ(hex(ours.data(), ours.size()), c.expected);
    } else {
      ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(c.password.data(), int(c.password.size()),
                                       reinterpret_cast<const uint8_t*>(c.salt.data()), int(c.salt.size()), c.rounds,
                                       int(reference.size()), reference.data()),
                1);
      EXPECT_EQ(ours, reference);
    }
  }
}

class AesUnpack : public ::testing::Test {
 protected:
  testsupport::TempDir tmp_{"velmora_aes"};
  const fs::path root_ = tmp_.path();
  const std::string archive_ = (root_ / "resources.zip").string();
  const fs::path target_ = root_ / "cache";
};

// Pictures are stored and text deflated, as in the game's archive; sizes cross the reads and
// the keystream's refills.
TEST_F(AesUnpack, EveryStrengthStoredOrDeflatedComesOutExact) {
  std::mt19937 random(7);
  std::string noise(200000, '\0');
  for (char& c : noise) c = char(random());
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "<key>line " + std::to_string(i) + "</key>\n";
  for (uint16_t method : {ZIP_EM_AES_128, ZIP_EM_AES_192, ZIP_EM_AES_256}) {
    SCOPED_TRACE(method);
    fs::remove_all(target_);
    std::vector<ziptest::Entry> entries = {
        {"picture.png", noise, ziptest::Entry::Type::File, method, ZIP_CM_STORE},
        {"text.plist", text, ziptest::Entry::Type::File, method, ZIP_CM_DEFLATE},
        {"empty.txt", "", ziptest::Entry::Type::File, method, ZIP_CM_DEFLATE},
        {"one.txt", "1", ziptest::Entry::Type::File, method, ZIP_CM_STORE},
    };
    ziptest::makeZip(archive_, entries, ziptest::kPassword);
    const host::UnpackResult r = host::unpackArchive(archive_, target_.string(), ziptest::kPassword);
    ASSERT_TRUE(r.ok) << r.error;
    for (const ziptest::Entry& e : entries) EXPECT_EQ(testsupport::readFile(target_ / e.name), e.data) << e.name;
  }
}

TEST_F(AesUnpack, AChangedByteFailsTheEntryAndNothingLands) {
  std::string noise(50000, '\0');
  std::mt19937 random(11);
  for (char& c : noise) c = char(random());
  for (int32_t compression : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
    SCOPED_TRACE(compression);
    fs::remove_all(target_);
    ziptest::makeZip(archive_, {{"a.png", noise, ziptest::Entry::Type::File, ZIP_EM_AES_256, compression}},
                     ziptest::kPassword);
    std::string bytes = testsupport::readFile(archive_);
    bytes[bytes.size() / 2] ^= 0x20;   // inside the entry's data
    std::ofstream(archive_, std::ios::binary | std::ios::trunc) << bytes;
    const host::UnpackResult r = host::unpackArchive(archive_, target_.string(), ziptest::kPassword);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, host::UnpackFailure::Damaged) << r.error;
    EXPECT_FALSE(fs::exists(target_ / "a.png"));
    EXPECT_FALSE(fs::exists(target_ / host::kUnpackStamp));
  }
}

}  // namespace
