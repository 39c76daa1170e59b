/*
 * Checks RC4 and AES against published test vectors, against the rules stated for refusals and
 * padding, and against the openssl command line on random input. Each vector test drives one
 * layer: single blocks through the key setters, and CBC through the string wrappers. The oracle
 * test skips itself when openssl is not installed. Its RC4 part goes on past any cipher the
 * installed openssl cannot run.
 */
#include "pdf/core/crypto/pdf_cipher.h"

#include <gtest/gtest.h>

#include <random>

#include "pdf/core/crypto/crypto_test_util.h"

namespace pdf {
namespace {

using testing::FromHex;
using testing::OpensslOracle;
using testing::RandomBytes;
using testing::ToHex;

// RFC 6229: keystream (RC4 of zero bytes) at offsets 0, 16 and 1520.
TEST(RC4Test, Rfc6229Keystream) {
  struct Case {
    const char* key;
    size_t offset;
    const char* stream;
  };
  const Case cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405", 1520, "3294f744d8f9790507e70f62e5bbceea"},
      {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
  };
  for (const auto& c : cases) {
    // Encrypting zero bytes returns the keystream itself, since x XOR 0 is x. Offset + 16 zeros
    // are encrypted so that the 16 bytes at the offset can be compared.
    const std::string stream = RC4Crypt(FromHex(c.key), std::string(c.offset + 16, '\0'));
    EXPECT_EQ(ToHex(stream.substr(c.offset)), c.stream) << c.key << " @" << c.offset;
  }
}

TEST(RC4Test, RoundTripAndKeyLimits) {
  std::mt19937 rng(1);
  const std::string data = RandomBytes(rng, 1000);
  // The lengths run from 1 byte, through the 256 bytes that can take part, to 300 bytes past that.
  // Applying the same call twice must restore the data, because the keystream depends only on the
  // key.
  for (size_t keyLen : {1u, 5u, 16u, 256u, 300u}) {
    const std::string key = RandomBytes(rng, keyLen);
    const std::string once = RC4Crypt(key, data);
    EXPECT_EQ(once.size(), data.size());
    EXPECT_NE(once, data);
    EXPECT_EQ(RC4Crypt(key, once), data) << "key of " << keyLen << " bytes";
  }
  // Key bytes beyond the 256th take no part.
  const std::string key = RandomBytes(rng, 256);
  // Adding bytes after a 256-byte key changes nothing, since the schedule reads Key[i % keyLen]
  // only for i below 256.
  EXPECT_EQ(RC4Crypt(key + "extra", data), RC4Crypt(key, data));
  EXPECT_EQ(RC4Crypt(key, ""), "");
}

TEST(RC4Test, EmptyKeyIsAnError) {
  // Even empty data throws, because the key check comes before anything else.
  EXPECT_THROW(RC4Crypt("", "data"), ECipherError);
  EXPECT_THROW(RC4Crypt("", ""), ECipherError);
}

// FIPS-197 appendix C through the block operations, both directions.
TEST(AESTest, Fips197BlockVectors) {
  struct Case {
    const char* key;
    const char* cipher;
  };
  const Case cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  const std::string plain = FromHex("00112233445566778899aabbccddeeff");
  for (const auto& c : cases) {
    const std::string key = FromHex(c.key);
    // 16, 24 or 32 key bytes give 128, 192 or 256 bits. Info must then be 16 times 10, 12 or 14
    // rounds.
    const int bits = int(key.size() * 8);
    TAESKeySchedule enc, dec;
    ASSERT_EQ(AESSetEncryptKey(reinterpret_cast<const uint8_t*>(key.data()), bits, enc), 0);
    // Decryption needs its own schedule, because the decrypt setter stores its round keys reversed
    // and through InvMixColumns.
    ASSERT_EQ(AESSetDecryptKey(reinterpret_cast<const uint8_t*>(key.data()), bits, dec), 0);
    EXPECT_EQ(enc.Info, uint32_t(bits == 128 ? 160 : bits == 192 ? 192 : 224));
    uint8_t out[16], back[16];
    ASSERT_EQ(AESEncryptBlock(reinterpret_cast<const uint8_t*>(plain.data()), out, enc), 0);
    EXPECT_EQ(ToHex(out, 16), c.cipher) << bits;
    ASSERT_EQ(AESDecryptBlock(out, back, dec), 0);
    EXPECT_EQ(ToHex(back, 16), ToHex(plain)) << bits;
  }
}

TEST(AESTest, KeyScheduleRefusals) {
  const uint8_t key[32] = {};
  TAESKeySchedule schedule;
  // Info starts as a value whose low byte, 0x78, the block functions refuse. This lets the test
  // see that refused setters leave it unchanged.
  schedule.Info = 0x12345678;
  // 160 is refused here although it is a valid low byte of Info, because the setters take key
  // bits, not the stored 16 × rounds.
  for (int bits : {0, 64, 160, 255, 512}) {
    EXPECT_EQ(AESSetEncryptKey(key, bits, schedule), 1);
    EXPECT_EQ(AESSetDecryptKey(key, bits, schedule), 1);
  }
  EXPECT_EQ(schedule.Info, 0x12345678u);  // untouched
  uint8_t block[16] = {}, out[16] = {};
  EXPECT_EQ(AESEncryptBlock(block, out, schedule), 1);
  EXPECT_EQ(AESDecryptBlock(block, out, schedule), 1);
  uint8_t iv[16] = {};
  EXPECT_EQ(AESSetEncryptKey(key, 128, schedule), 0);
  // A 15-byte length is refused before the now valid schedule is used.
  EXPECT_EQ(AESEncryptCBCBlocks(block, out, 15, iv, schedule), 1);
}

// NIST SP 800-38A F.2.1, F.2.3 and F.2.5 through the byte-string wrappers.
TEST(AESTest, Sp80038aCbcVectors) {
  const std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
  struct Case {
    const char* key;
    const char* cipher;
  };
  const Case cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7"},
      {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a"
       "571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
       "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b"},
  };
  for (const auto& c : cases) {
    const std::string key = FromHex(c.key);
    int code = -1;
    // code starts at -1 so the test can see that the wrapper set it.
    const std::string cipher = AESEncryptCBC(key, iv, plain, code);
    EXPECT_EQ(code, 0);
    // FromHex drops the spaces in the expected text, so both sides are compared as plain lowercase
    // hex.
    EXPECT_EQ(ToHex(cipher), ToHex(FromHex(c.cipher))) << key.size();
    EXPECT_EQ(ToHex(AESDecryptCBC(key, iv, cipher)), ToHex(plain)) << key.size();
  }
}

TEST(AESTest, ChainingBufferEndsWithLastCipherBlock) {
  const std::string key(16, 'k');
  const std::string data(48, 'd');
  TAESKeySchedule schedule;
  AESSetEncryptKey(reinterpret_cast<const uint8_t*>(key.data()), 128, schedule);
  uint8_t iv[16] = {};
  std::string out(48, '\0');
  ASSERT_EQ(AESEncryptCBCBlocks(reinterpret_cast<const uint8_t*>(data.data()),
                                reinterpret_cast<uint8_t*>(out.data()), 48, iv, schedule),
            0);
  // After three blocks, the chaining buffer holds the third ciphertext block, bytes 32 to 47 of
  // out.
  EXPECT_EQ(ToHex(iv, 16), ToHex(out.substr(32)));
  // The wrapper, given a 16-byte zero IV, must match the block function started from the zero iv
  // array.
  EXPECT_EQ(out, AESEncryptCBC(key, std::string(16, '\0'), data));
}

// What the wrappers give when the core refuses: zeros of the input's length.
TEST(AESTest, RefusalsGiveZeroFilledResults) {
  const std::string iv(16, '\1');
  struct Case {
    std::string key;
    std::string data;
  };
  // Each case is refused for one reason: 20- and 0-byte keys have no round count, and 17 or 5 data
  // bytes are not whole blocks.
  const Case cases[] = {
      {std::string(20, 'k'), std::string(32, 'd')},  // key length the selector refuses
      {std::string(0, 'k'), std::string(16, 'd')},
      {std::string(16, 'k'), std::string(17, 'd')},  // not whole blocks
      {std::string(32, 'k'), std::string(5, 'd')},
  };
  for (const auto& c : cases) {
    int code = 0;
    EXPECT_EQ(AESEncryptCBC(c.key, iv, c.data, code), std::string(c.data.size(), '\0'));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(AESDecryptCBC(c.key, iv, c.data), std::string(c.data.size(), '\0'));
    // The padding check then sees a 0 byte: bad padding.
    EXPECT_EQ(AESDecryptWithIV(c.key, iv + c.data), "");
  }
  int code = 1;
  // Empty data returns before any check, so Code is set to 0 even though it starts at 1.
  EXPECT_EQ(AESEncryptCBC(std::string(16, 'k'), iv, "", code), "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(AESDecryptCBC(std::string(16, 'k'), iv, ""), "");
}

// AESDecryptWithIV's padding rule, on ciphertexts made from chosen last blocks.
TEST(AESTest, DecryptWithIVPadding) {
  const std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::string iv = FromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
  const std::string body = "0123456789abc";  // 13 bytes
  // sealed puts the IV in front the way AESDecryptWithIV reads it. The encryption adds no padding,
  // so each plain text already carries its own.
  auto sealed = [&](const std::string& plain) { return iv + AESEncryptCBC(key, iv, plain); };
  struct Case {
    const char* what;
    std::string plain;
    std::string expected;
  };
  // For third-last differs, p is 3 and the last three bytes are 4, 3, 3. The 4 fails, so the
  // result is empty. Last bytes of 0 and 17 fall outside 1 to 16.
  const Case cases[] = {
      {"three bytes of 3", body + "\3\3\3", body},
      {"one byte of 1", "0123456789abcde\1", "0123456789abcde"},
      {"a whole block of 16", std::string(16, '\x10'), ""},
      {"second block of 16s", body + "\3\3\3" + std::string(16, '\x10'), body + "\3\3\3"},
      {"last byte 0", "0123456789abcde" + std::string(1, '\0'), ""},
      {"last byte 17", "0123456789abcde\x11", ""},
      {"third-last differs", "0123456789abc\4\3\3", ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.plain.size() % 16, 0u) << c.what;
    EXPECT_EQ(AESDecryptWithIV(key, sealed(c.plain)), c.expected) << c.what;
  }
  // A bare IV leaves no ciphertext, so there is nothing to decrypt and the result is empty.
  EXPECT_EQ(AESDecryptWithIV(key, iv), "");               // IV only
  // All 7 bytes are taken as a short IV, and the ciphertext is empty.
  EXPECT_EQ(AESDecryptWithIV(key, iv.substr(0, 7)), "");  // not even an IV
  EXPECT_EQ(AESDecryptWithIV(key, ""), "");
}

// Random keys, IVs and data against openssl enc (no padding).
TEST(CipherOracleTest, MatchesOpensslOnRandomInput) {
  OpensslOracle oracle;
  if (!oracle.available()) GTEST_SKIP() << "openssl not available";
  std::mt19937 rng(4711);
  for (int round = 0; round < 12; ++round) {
    // The rounds cycle through 16-, 24- and 32-byte keys, four of each over the 12 rounds.
    const size_t keyLen = (round % 3 == 0) ? 16 : (round % 3 == 1) ? 24 : 32;
    const std::string key = RandomBytes(rng, keyLen);
    const std::string iv = RandomBytes(rng, 16);
    // Between 1 and 300 whole blocks, since -nopad accepts only whole blocks.
    const std::string data = RandomBytes(rng, 16 * (1 + rng() % 300));
    oracle.Write("plain", data);
    // -K and -iv give the raw key and IV in hex, so openssl uses them as they are, with no
    // password derivation.
    const std::string cmd = "enc -aes-" + std::to_string(keyLen * 8) + "-cbc -nopad -K " + ToHex(key) +
                            " -iv " + ToHex(iv) + " -in plain -out cipher";
    ASSERT_EQ(oracle.Run(cmd), 0) << cmd;
    const std::string expected = oracle.Read("cipher");
    EXPECT_EQ(ToHex(AESEncryptCBC(key, iv, data)), ToHex(expected)) << cmd;
    EXPECT_EQ(AESDecryptCBC(key, iv, expected), data) << cmd;
  }
  // RC4 lives in openssl's legacy provider, which may be missing.
  const std::string data = RandomBytes(rng, 5000);
  oracle.Write("plain", data);
  // rc4-40 takes a 5-byte key and rc4 a 16-byte key. Both use the same plain file, written once
  // above.
  for (const auto& [cipher, keyLen] : {std::pair<const char*, size_t>{"rc4-40", 5}, {"rc4", 16}}) {
    const std::string key = RandomBytes(rng, keyLen);
    const std::string cmd = std::string("enc -") + cipher + " -provider legacy -provider default -K " +
                            ToHex(key) + " -in plain -out cipher";
    // A nonzero exit skips only this cipher and notes it on stderr, so the test does not fail.
    if (oracle.Run(cmd) != 0) {
      std::cerr << "openssl cannot run " << cipher << "; RC4 cross-check skipped\n";
      continue;
    }
    // The output of openssl must equal RC4Crypt's keystream XOR over the same 5000 bytes.
    EXPECT_EQ(ToHex(RC4Crypt(key, data)), ToHex(oracle.Read("cipher"))) << cipher;
  }
}

}  // namespace
}  // namespace pdf
