/*
 * Checks the digest code against published vectors, against itself when input is split across two
 * Update calls, and against the openssl command-line tool on random messages. It also checks that
 * SHA-2 objects refuse use without Init. HexDigest runs the one-shot helpers and returns
 * lower-case hex, the form every check compares in, while MakeHash builds the streaming objects
 * for the SHA-2 cases.
 */
#include "pdf/core/crypto/pdf_digest.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

#include "pdf/core/crypto/crypto_test_util.h"

namespace pdf {
namespace {

using testing::OpensslOracle;
using testing::RandomBytes;
using testing::ToHex;

enum class Algo { MD5, SHA256, SHA384, SHA512 };

// The message is copied into a byte array for the SHA-2 helpers; MD5 takes the string itself.
std::string HexDigest(Algo algo, const std::string& message) {
  const TZJQByteArray bytes(message.begin(), message.end());
  switch (algo) {
    case Algo::MD5: {
      TMD5Digest d;
      MD5OfString(message, d);
      return MD5DigestToHex(d);
    }
    case Algo::SHA256: {
      TSHA256Digest d;
      SHA256OfBytes(bytes, d);
      return ToHex(d.data(), d.size());
    }
    case Algo::SHA384: {
      TSHA384Digest d;
      SHA384OfBytes(bytes, d);
      return ToHex(d.data(), d.size());
    }
    case Algo::SHA512: {
      TSHA512Digest d;
      SHA512OfBytes(bytes, d);
      return ToHex(d.data(), d.size());
    }
  }
  // Reached only for a value outside the enum; the empty result then fails any comparison with a
  // vector.
  return {};
}

// MD5 has no object class, so it yields nullptr; the tests pass only SHA-2 algorithms here.
std::unique_ptr<TDCP_hash> MakeHash(Algo algo) {
  switch (algo) {
    case Algo::SHA256: return std::make_unique<TDCP_sha256>();
    case Algo::SHA384: return std::make_unique<TDCP_sha384>();
    case Algo::SHA512: return std::make_unique<TDCP_sha512>();
    default: return nullptr;
  }
}

struct Vector {
  Algo algo;
  std::string message;
  const char* digest;
};

// At 56 bytes the message is too long for the 0x80 byte plus the 8-byte length in one 64-byte
// block, so padding needs a second block. The 112-byte string below does the same for the 16-byte
// length of 128-byte blocks.
const std::string kTwoBlock256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kTwoBlock512 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// RFC 1321 appendix A.5 and the FIPS 180-4 examples (empty, one block, two blocks).
const Vector kVectors[] = {
    {Algo::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {Algo::MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
    {Algo::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {Algo::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {Algo::MD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {Algo::MD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {Algo::MD5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {Algo::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {Algo::SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {Algo::SHA256, kTwoBlock256, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {Algo::SHA256, std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {Algo::SHA384, "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {Algo::SHA384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {Algo::SHA384, kTwoBlock512,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {Algo::SHA512, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {Algo::SHA512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {Algo::SHA512, kTwoBlock512,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
};

// The message is reported by size only, since the million-byte one would flood the log.
TEST(DigestTest, PublishedVectors) {
  for (const auto& v : kVectors) {
    EXPECT_EQ(HexDigest(v.algo, v.message), v.digest)
        << "algorithm " << int(v.algo) << ", message of " << v.message.size() << " bytes";
  }
}

// Feeding a message in two pieces at every split point gives the one-shot
// digest; the lengths cover the boundaries where the bit count still fits
// into the last block (55/111 bytes) and where it does not (56/112).
TEST(DigestTest, SplitUpdatesMatchOneShot) {
  // A fixed seed makes the random message, and any failure, reproduce on every run.
  std::mt19937 rng(7);
  const std::string message = RandomBytes(rng, 260);
  for (Algo algo : {Algo::SHA256, Algo::SHA384, Algo::SHA512}) {
    for (size_t len : {55u, 56u, 63u, 64u, 111u, 112u, 127u, 128u, 129u, 260u}) {
      const std::string m = message.substr(0, len);
      const std::string expected = HexDigest(algo, m);
      // Cuts step by 7 from 0, so an empty first Update is always tried; the second Update is
      // empty only when len is a multiple of 7.
      for (size_t cut = 0; cut <= len; cut += 7) {
        auto hash = MakeHash(algo);
        hash->Init();
        hash->Update(m.data(), uint32_t(cut));
        hash->Update(m.data() + cut, uint32_t(len - cut));
        // Sized from DigestSize so Final writes exactly into the string.
        std::string digest(hash->DigestSize(), '\0');
        hash->Final(digest.data());
        ASSERT_EQ(ToHex(digest), expected) << int(algo) << " len " << len << " cut " << cut;
      }
    }
  }
  // MD5 uses 64-byte blocks with an 8-byte length, so 55/56 and 119/120 are its boundaries in the
  // first and second block.
  for (size_t len : {55u, 56u, 64u, 119u, 120u, 200u}) {
    const std::string m = message.substr(0, len);
    for (size_t cut = 0; cut <= len; cut += 13) {
      TMD5Context ctx;
      MD5Init(ctx);
      MD5Update(ctx, m.data(), uint32_t(cut));
      MD5Update(ctx, m.data() + cut, uint32_t(len - cut));
      TMD5Digest d;
      MD5Final(ctx, d);
      ASSERT_EQ(MD5DigestToHex(d), HexDigest(Algo::MD5, m)) << "len " << len << " cut " << cut;
    }
  }
}

// Walks the flag through its life cycle: false on construction, true after Init, false after Final
// and after Burn, with Update or Final throwing whenever it is false.
TEST(DigestTest, UseWithoutInitRaises) {
  for (Algo algo : {Algo::SHA256, Algo::SHA384, Algo::SHA512}) {
    auto hash = MakeHash(algo);
    uint8_t digest[64];
    EXPECT_FALSE(hash->Initialized());
    EXPECT_THROW(hash->Update("x", 1), EDCP_hash);
    hash->Init();
    EXPECT_TRUE(hash->Initialized());
    hash->Final(digest);
    EXPECT_FALSE(hash->Initialized());
    // try/catch instead of EXPECT_THROW, so the message text can be checked too.
    try {
      hash->Final(digest);
      ADD_FAILURE() << "second Final did not raise";
    } catch (const EDCP_hash& e) {
      EXPECT_STREQ(e.what(), "Hash not initialized");
    }
    hash->Init();
    hash->Burn();
    EXPECT_THROW(hash->Update("x", 1), EDCP_hash);
  }
}

TEST(DigestTest, MD5StringHelpers) {
  TMD5Digest d;
  MD5OfString("abc", d);
  // FromHex gives the raw 16 bytes, which MD5DigestToString must match byte for byte.
  EXPECT_EQ(MD5DigestToString(d), testing::FromHex("900150983cd24fb0d6963f7d28e17f72"));
  MD5OfString("", d);
  EXPECT_EQ(MD5DigestToHex(d), "d41d8cd98f00b204e9800998ecf8427e");
  // Bytes of any value, including NUL, take part.
  MD5OfString(std::string("a\0b", 3), d);
  EXPECT_NE(MD5DigestToHex(d), HexDigest(Algo::MD5, "ab"));
}

// Random messages of every length up to a few blocks against openssl dgst.
TEST(DigestTest, MatchesOpensslOnRandomMessages) {
  // The oracle writes the files and runs openssl; the test is skipped where openssl is not
  // available.
  OpensslOracle oracle;
  if (!oracle.available()) GTEST_SKIP() << "openssl not available";
  std::mt19937 rng(20240601);
  std::vector<std::string> messages;
  // Every length from 0 to 300 crosses each padding boundary of both block sizes at least twice;
  // 20 longer messages of up to 19999 bytes follow.
  for (size_t len = 0; len <= 300; ++len) messages.push_back(RandomBytes(rng, len));
  for (int i = 0; i < 20; ++i) messages.push_back(RandomBytes(rng, rng() % 20000));
  std::string files;
  for (size_t i = 0; i < messages.size(); ++i) {
    const std::string name = "m" + std::to_string(i);
    oracle.Write(name, messages[i]);
    files += " " + name;
  }
  const std::pair<Algo, const char*> algos[] = {
      {Algo::MD5, "md5"}, {Algo::SHA256, "sha256"}, {Algo::SHA384, "sha384"}, {Algo::SHA512, "sha512"}};
  for (const auto& [algo, name] : algos) {
    // -r selects digest-first output lines; the parse below relies on one line per file, in the
    // order the files were given.
    ASSERT_EQ(oracle.Run(std::string("dgst -") + name + " -r" + files + " > out.txt"), 0);
    std::istringstream out(oracle.Read("out.txt"));
    for (size_t i = 0; i < messages.size(); ++i) {
      std::string hex, file;
      // Reads the digest and file-name tokens of one line; only the digest is compared.
      out >> hex >> file;
      ASSERT_EQ(HexDigest(algo, messages[i]), hex) << name << " message " << i;
    }
  }
}

}  // namespace
}  // namespace pdf
