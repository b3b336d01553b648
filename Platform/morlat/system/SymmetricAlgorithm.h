#pragma once
// System.Security.Cryptography: AES on OpenSSL's libcrypto. Aes and RijndaelManaged are the same
// cipher here (Rijndael with a 128-bit block; other block sizes are refused): keys of 16, 24 or
// 32 bytes, modes ECB and CBC, padding PKCS7 or none. A key or IV not set is generated from the
// strong random source on first use. Every failure (a bad key or IV size, a mode or padding
// other than those, input that is not whole blocks, bad padding) raises CryptographicException.
// A transform is used by one thread at a time and can run any number of final blocks.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::Security::Cryptography
{

enum class CipherMode : int32_t
{
    CBC = 1,
    ECB = 2,
    OFB = 3,
    CFB = 4,
    CTS = 5,
};

enum class PaddingMode : int32_t
{
    None = 1,
    PKCS7 = 2,
    Zeros = 3,
    ANSIX923 = 4,
    ISO10126 = 5,
};

MORLAT_EXCEPTION_CLASS(CryptographicException, SystemException, "mscorlib", "System.Security.Cryptography");

} // namespace System::Security::Cryptography

MORLAT_ENUM(System::Security::Cryptography::CipherMode, "mscorlib", "System.Security.Cryptography",
            "CipherMode");
MORLAT_ENUM(System::Security::Cryptography::PaddingMode, "mscorlib", "System.Security.Cryptography",
            "PaddingMode");

namespace System::Security::Cryptography
{

// The one transform that implements it is the cipher's.
class ICryptoTransform : public IDisposable
{
    MORLAT_INTERFACE(ICryptoTransform, "mscorlib", "System.Security.Cryptography", "ICryptoTransform")
    MORLAT_MEMBERS(ICryptoTransform);

    virtual int32_t get_InputBlockSize() = 0;
    virtual int32_t get_OutputBlockSize() = 0;
    // Whole blocks in, the bytes ready so far out (a decryptor with padding keeps the last block
    // back until the final block); returns how many were written.
    virtual int32_t TransformBlock(morlat::Ref<morlat::Array<uint8_t>> inputBuffer, int32_t inputOffset,
                                   int32_t inputCount, morlat::Ref<morlat::Array<uint8_t>> outputBuffer,
                                   int32_t outputOffset) = 0;
    // The rest of the input, padded or unpadded, as a new array; the transform starts afresh after.
    virtual morlat::Ref<morlat::Array<uint8_t>>
    TransformFinalBlock(morlat::Ref<morlat::Array<uint8_t>> inputBuffer, int32_t inputOffset,
                        int32_t inputCount) = 0;

protected:
    ~ICryptoTransform() = default;
};

class SymmetricTransform final : public Object, public ICryptoTransform
{
    MORLAT_CLASS(SymmetricTransform, Object, "mscorlib", "System.Security.Cryptography", "SymmetricTransform")
    MORLAT_INTERFACES(SymmetricTransform, ICryptoTransform, IDisposable);

    SymmetricTransform(bool encrypting, morlat::Ref<morlat::Array<uint8_t>> key,
                       morlat::Ref<morlat::Array<uint8_t>> iv, CipherMode mode, PaddingMode padding);

    int32_t get_InputBlockSize() override { return 16; }
    int32_t get_OutputBlockSize() override { return 16; }
    int32_t TransformBlock(morlat::Ref<morlat::Array<uint8_t>> inputBuffer, int32_t inputOffset,
                           int32_t inputCount, morlat::Ref<morlat::Array<uint8_t>> outputBuffer,
                           int32_t outputOffset) override;
    morlat::Ref<morlat::Array<uint8_t>> TransformFinalBlock(morlat::Ref<morlat::Array<uint8_t>> inputBuffer,
                                                            int32_t inputOffset, int32_t inputCount) override;
    void Dispose() override;
    void Finalize() override;

    void* _context; // OpenSSL's EVP_CIPHER_CTX between the first block and the final one; else null
    morlat::Ref<morlat::Array<uint8_t>> _key;
    morlat::Ref<morlat::Array<uint8_t>> _iv;
    CipherMode _mode;
    bool _encrypting;
    bool _padding;

private:
    // The context, made and keyed on first need; ObjectDisposedException once disposed.
    void* OpenContext();
    void CloseContext() noexcept;
};

class SymmetricAlgorithm : public Object, public IDisposable
{
    MORLAT_CLASS(SymmetricAlgorithm, Object, "mscorlib", "System.Security.Cryptography", "SymmetricAlgorithm")
    MORLAT_INTERFACES(SymmetricAlgorithm, IDisposable);

    // Copies, so changing the array changes nothing here.
    morlat::Ref<morlat::Array<uint8_t>> get_Key();
    void set_Key(morlat::Ref<morlat::Array<uint8_t>> value);
    morlat::Ref<morlat::Array<uint8_t>> get_IV();
    void set_IV(morlat::Ref<morlat::Array<uint8_t>> value);
    int32_t get_KeySize() const noexcept { return _keySizeValue; }
    // 128, 192 or 256; a new size drops the key.
    void set_KeySize(int32_t value);
    int32_t get_BlockSize() const noexcept { return 128; }
    void set_BlockSize(int32_t value);
    CipherMode get_Mode() const noexcept { return _mode; }
    void set_Mode(CipherMode value);
    PaddingMode get_Padding() const noexcept { return _padding; }
    void set_Padding(PaddingMode value);

    void GenerateKey();
    void GenerateIV();
    morlat::Ref<ICryptoTransform> CreateEncryptor();
    morlat::Ref<ICryptoTransform> CreateEncryptor(morlat::Ref<morlat::Array<uint8_t>> rgbKey,
                                                  morlat::Ref<morlat::Array<uint8_t>> rgbIV);
    morlat::Ref<ICryptoTransform> CreateDecryptor();
    morlat::Ref<ICryptoTransform> CreateDecryptor(morlat::Ref<morlat::Array<uint8_t>> rgbKey,
                                                  morlat::Ref<morlat::Array<uint8_t>> rgbIV);
    void Clear() { Dispose(); }
    // Forgets the key and IV.
    void Dispose() override;

    morlat::Ref<morlat::Array<uint8_t>> _key;
    morlat::Ref<morlat::Array<uint8_t>> _iv;
    int32_t _keySizeValue;
    CipherMode _mode;
    PaddingMode _padding;

protected:
    // AES-256 in CBC with PKCS7, as the library's algorithms start.
    SymmetricAlgorithm();
};

class Aes : public SymmetricAlgorithm
{
    MORLAT_CLASS(Aes, SymmetricAlgorithm, "mscorlib", "System.Security.Cryptography", "Aes")
    Aes() = default;
    static morlat::Ref<Aes> Create();
};

class RijndaelManaged final : public SymmetricAlgorithm
{
    MORLAT_CLASS(RijndaelManaged, SymmetricAlgorithm, "mscorlib", "System.Security.Cryptography",
                 "RijndaelManaged")
    RijndaelManaged() = default;
};

// Strong random bytes from OpenSSL's generator.
class RandomNumberGenerator : public Object, public IDisposable
{
    MORLAT_CLASS(RandomNumberGenerator, Object, "mscorlib", "System.Security.Cryptography",
                 "RandomNumberGenerator")
    MORLAT_INTERFACES(RandomNumberGenerator, IDisposable);
    RandomNumberGenerator() = default;

    static morlat::Ref<RandomNumberGenerator> Create();
    // Fills the whole array; CryptographicException when the generator fails.
    void GetBytes(morlat::Ref<morlat::Array<uint8_t>> data);
    void Dispose() override {}
};

} // namespace System::Security::Cryptography
