// The unpacker's own WinZip AES reading: its key derivation is PBKDF2-HMAC-SHA1 to the letter,
// and every strength, stored or deflated, small or spanning many reads, comes out exact;
// a changed byte of the data, a wrong authentication code alone or a stream that ends early
// fails the entry and nothing of the archive lands.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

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
  const std::string noise = ziptest::noise(200000, 7);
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
  const std::string noise = ziptest::noise(50000, 11);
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

// Only the authentication code is wrong: the data itself decrypts and inflates to the very
// bytes that went in, so nothing but the code's own check can refuse it.
TEST_F(AesUnpack, AWrongAuthenticationCodeAloneFailsTheEntry) {
  const std::string noise = ziptest::noise(30000, 5);
  for (int32_t compression : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
    SCOPED_TRACE(compression);
    fs::remove_all(target_);
    ziptest::makeZip(archive_, {{"a.png", noise, ziptest::Entry::Type::File, ZIP_EM_AES_256, compression}},
                     ziptest::kPassword);
    std::string bytes = ziptest::readBytes(archive_);
    const ziptest::EntryBytes e = ziptest::locateEntry(bytes, "a.png");
    ASSERT_NE(e.central, std::string::npos);
    bytes[e.data + e.compressed - 1] ^= 0x01;   // the last byte of the code
    ziptest::writeBytes(archive_, bytes);
    const host::UnpackResult r = host::unpackArchive(archive_, target_.string(), ziptest::kPassword);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, host::UnpackFailure::Damaged);
    EXPECT_NE(r.error.find("authentication"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(target_ / "a.png"));
    EXPECT_FALSE(fs::exists(target_ / host::kUnpackStamp));
  }
}

// Raw deflate of `text`, flushed to a byte boundary; `finish` false leaves the stream without
// its last block, so everything before it inflates exactly and then the data simply stops.
std::string deflated(const std::string& text, bool finish) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(text.size() + 1024, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = uInt(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
  if (finish) {
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  }
  out.resize(size_t(z.total_out));
  deflateEnd(&z);
  return out;
}

// An AES entry whose deflate stream ends before its last block, with an authentication code
// that fits the bytes and a declared size and checksum that fit all that does inflate: only
// the missing end of the stream tells. The whole stream, made the same way, comes out exact.
TEST_F(AesUnpack, DeflatedDataThatEndsEarlyFailsTheEntry) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "<string>frame " + std::to_string(i) + "</string>\n";
  for (bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "the whole stream" : "the stream without its end");
    fs::remove_all(target_);
    // Stored as it stands, then marked as deflated: the encryption and its code cover the
    // stream's bytes either way.
    ziptest::makeZip(archive_, {{"a.plist", deflated(text, finish), ziptest::Entry::Type::File, ZIP_EM_AES_256, ZIP_CM_STORE}},
                     ziptest::kPassword);
    std::string bytes = ziptest::readBytes(archive_);
    const ziptest::EntryBytes e = ziptest::locateEntry(bytes, "a.plist");
    ASSERT_NE(e.localAes, std::string::npos);
    ASSERT_NE(e.centralAes, std::string::npos);
    ziptest::setAesCompression(bytes, e, ZIP_CM_DEFLATE);
    ziptest::setDeclaredSize(bytes, e, uint32_t(text.size()));
    if (ziptest::readLE(bytes, e.central + 16, 4) != 0)   // AE-1 carries the plain text's checksum
      ziptest::setCrc(bytes, e, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()))));
    ziptest::writeBytes(archive_, bytes);
    const host::UnpackResult r = host::unpackArchive(archive_, target_.string(), ziptest::kPassword);
    if (finish) {
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(testsupport::readFile(target_ / "a.plist"), text);
      continue;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, host::UnpackFailure::Damaged);
    EXPECT_NE(r.error.find("ends early"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(target_ / "a.plist"));
    EXPECT_FALSE(fs::exists(target_ / host::kUnpackStamp));
  }
}

}  // namespace
