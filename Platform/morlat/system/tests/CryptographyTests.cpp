#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/system/SymmetricAlgorithm.h"
#include "Platform/morlat/system/tests/SystemTestSupport.h"

using namespace systemtest;
using morlat::Array;
using morlat::Ref;
using namespace System::Security::Cryptography;

namespace
{

Ref<Array<uint8_t>> CipherHexBytes(const std::string& hex)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(int64_t(hex.size() / 2));
    for (size_t i = 0; i < hex.size() / 2; ++i)
        bytes->Elements()[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

std::string CipherHex(const Ref<Array<uint8_t>>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int32_t i = 0; i < bytes->get_Length(); ++i)
    {
        text += kDigits[bytes->Elements()[i] >> 4];
        text += kDigits[bytes->Elements()[i] & 15];
    }
    return text;
}

Ref<SymmetricAlgorithm> EcbAes(PaddingMode padding)
{
    Ref<Aes> aes = Aes::Create();
    aes->set_Mode(CipherMode::ECB);
    aes->set_Padding(padding);
    aes->set_Key(CipherHexBytes("000102030405060708090a0b0c0d0e0f"));
    return aes;
}

std::string CipherResult(const std::function<Ref<Array<uint8_t>>()>& run)
{
    return ResultOrException([&] { return CipherHex(run()); });
}

} // namespace

TEST(AesCipher, MatchesTheStandardsKnownAnswers)
{
    // FIPS-197 appendix C.1 (AES-128) and C.3 (AES-256), one block, no padding.
    Ref<SymmetricAlgorithm> aes = EcbAes(PaddingMode::None);
    Ref<Array<uint8_t>> plain = CipherHexBytes("00112233445566778899aabbccddeeff");
    Ref<ICryptoTransform> encryptor = aes->CreateEncryptor();
    EXPECT_EQ(CipherHex(encryptor->TransformFinalBlock(plain, 0, 16)), "69c4e0d86a7b0430d8cdb78070b4c55a");
    // The transform starts afresh after a final block, so the same input gives the same output.
    EXPECT_EQ(CipherHex(encryptor->TransformFinalBlock(plain, 0, 16)), "69c4e0d86a7b0430d8cdb78070b4c55a");
    EXPECT_EQ(CipherHex(aes->CreateDecryptor()->TransformFinalBlock(
                  CipherHexBytes("69c4e0d86a7b0430d8cdb78070b4c55a"), 0, 16)),
              "00112233445566778899aabbccddeeff");

    Ref<RijndaelManaged> rijndael = morlat::New<RijndaelManaged>();
    rijndael->set_Mode(CipherMode::ECB);
    rijndael->set_Padding(PaddingMode::None);
    rijndael->set_Key(CipherHexBytes("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
    EXPECT_EQ(rijndael->get_KeySize(), 256);
    EXPECT_EQ(CipherHex(rijndael->CreateEncryptor()->TransformFinalBlock(plain, 0, 16)),
              "8ea2b7ca516745bfeafc49904b496089");

    // CBC chains the blocks through the IV: two equal blocks encrypt differently.
    Ref<Aes> cbc = Aes::Create();
    cbc->set_Padding(PaddingMode::None);
    cbc->set_Key(CipherHexBytes("000102030405060708090a0b0c0d0e0f"));
    cbc->set_IV(CipherHexBytes("000102030405060708090a0b0c0d0e0f"));
    Ref<Array<uint8_t>> twoBlocks = CipherHexBytes(std::string(64, 'a'));
    std::string chained = CipherHex(cbc->CreateEncryptor()->TransformFinalBlock(twoBlocks, 0, 32));
    EXPECT_NE(chained.substr(0, 32), chained.substr(32));
    EXPECT_EQ(CipherHex(cbc->CreateDecryptor()->TransformFinalBlock(CipherHexBytes(chained), 0, 32)),
              std::string(64, 'a'));

    // Blocks given one call at a time chain the same way, and after the final block the
    // transform starts again from the IV.
    Ref<ICryptoTransform> chaining = cbc->CreateEncryptor();
    Ref<Array<uint8_t>> streamed = Array<uint8_t>::New(16);
    EXPECT_EQ(chaining->TransformBlock(twoBlocks, 0, 16, streamed, 0), 16);
    EXPECT_EQ(CipherHex(streamed) + CipherHex(chaining->TransformFinalBlock(twoBlocks, 16, 16)), chained);
    EXPECT_EQ(CipherHex(chaining->TransformFinalBlock(twoBlocks, 0, 32)), chained);
}

TEST(AesCipher, PaddingLengthsAndRefusedInputs)
{
    Ref<SymmetricAlgorithm> aes = EcbAes(PaddingMode::PKCS7);
    Ref<Array<uint8_t>> sixteen = CipherHexBytes(std::string(32, '1'));
    Ref<Array<uint8_t>> padded = aes->CreateEncryptor()->TransformFinalBlock(sixteen, 0, 16);
    EXPECT_EQ(padded->get_Length(), 32);
    EXPECT_EQ(CipherHex(aes->CreateDecryptor()->TransformFinalBlock(padded, 0, 32)), std::string(32, '1'));
    Ref<Array<uint8_t>> empty = Array<uint8_t>::New(0);
    EXPECT_EQ(aes->CreateEncryptor()->TransformFinalBlock(empty, 0, 0)->get_Length(), 16);

    // A block whose last plain byte is 00 is no PKCS7 padding.
    Ref<SymmetricAlgorithm> raw = EcbAes(PaddingMode::None);
    Ref<Array<uint8_t>> zeroEnd =
        raw->CreateEncryptor()->TransformFinalBlock(CipherHexBytes(std::string(32, '0')), 0, 16);
    Ref<ICryptoTransform> decryptor = aes->CreateDecryptor();
    struct Case
    {
        const char* what;
        std::function<Ref<Array<uint8_t>>()> run;
        std::string expected;
    } cases[] = {
        {"decrypt 15 bytes", [&] { return decryptor->TransformFinalBlock(padded, 0, 15); },
         "System.Security.Cryptography.CryptographicException"},
        {"last plain byte 00", [&] { return decryptor->TransformFinalBlock(zeroEnd, 0, 16); },
         "System.Security.Cryptography.CryptographicException"},
        {"still usable after failures", [&] { return decryptor->TransformFinalBlock(padded, 0, 32); },
         std::string(32, '1')},
        {"no padding, part of a block",
         [&] { return raw->CreateEncryptor()->TransformFinalBlock(sixteen, 0, 15); },
         "System.Security.Cryptography.CryptographicException"},
        {"range outside the array", [&] { return decryptor->TransformFinalBlock(padded, 20, 16); },
         "System.ArgumentException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CipherResult(c.run), c.expected) << c.what;

    Ref<Aes> settings = Aes::Create();
    std::string refused = "System.Security.Cryptography.CryptographicException";
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      settings->set_Key(Array<uint8_t>::New(15));
                      return std::string("set");
                  }),
              refused);
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      settings->set_IV(Array<uint8_t>::New(8));
                      return std::string("set");
                  }),
              refused);
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      settings->set_Mode(CipherMode::CFB);
                      return std::string("set");
                  }),
              refused);
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      settings->set_Padding(PaddingMode::Zeros);
                      return std::string("set");
                  }),
              refused);
}

TEST(AesCipher, GeneratedKeysAreRandomAndGivenOutAsCopies)
{
    Ref<Aes> aes = Aes::Create();
    aes->set_KeySize(128);
    Ref<Array<uint8_t>> key = aes->get_Key();
    ASSERT_EQ(key->get_Length(), 16);
    key->Elements()[0] ^= 0xFF;
    EXPECT_NE(CipherHex(aes->get_Key()), CipherHex(key));
    Ref<Aes> other = Aes::Create();
    other->set_KeySize(128);
    EXPECT_NE(CipherHex(other->get_Key()), CipherHex(aes->get_Key()));

    Ref<Array<uint8_t>> first = Array<uint8_t>::New(32);
    Ref<Array<uint8_t>> second = Array<uint8_t>::New(32);
    Ref<RandomNumberGenerator> random = RandomNumberGenerator::Create();
    random->GetBytes(first);
    random->GetBytes(second);
    EXPECT_NE(CipherHex(first), CipherHex(second));
    EXPECT_NE(CipherHex(first), std::string(64, '0'));
}

TEST(AesCipher, TransformsAreHandedOutThroughTheManagedInterface)
{
    EXPECT_TRUE(ICryptoTransform::StaticClass()->IsInterface());
    Ref<SymmetricAlgorithm> aes = EcbAes(PaddingMode::None);
    Ref<ICryptoTransform> encryptor = aes->CreateEncryptor();
    Ref<System::Object> object(morlat::ObjectOfInterface(encryptor.Get()));
    for (morlat::Class* implemented : {ICryptoTransform::StaticClass(), System::IDisposable::StaticClass()})
        EXPECT_TRUE(morlat::ClassIsSubclassOf(object->GetClass(), implemented, true)) << implemented->name;
    EXPECT_EQ(morlat::AsInterface<ICryptoTransform>(object), encryptor.Get());
    EXPECT_EQ(encryptor->get_InputBlockSize(), 16);

    // Disposed through the interface it extends, the transform refuses further work.
    morlat::AsInterface<System::IDisposable>(object)->Dispose();
    Ref<Array<uint8_t>> plain = CipherHexBytes("00112233445566778899aabbccddeeff");
    EXPECT_EQ(CipherResult([&] { return encryptor->TransformFinalBlock(plain, 0, 16); }),
              "System.ObjectDisposedException");
}
