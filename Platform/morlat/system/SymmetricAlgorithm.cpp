#include "Platform/morlat/system/SymmetricAlgorithm.h"

#include <cstring>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Stream.h"

namespace System::Security::Cryptography
{

using morlat::Array;
using morlat::Ref;

namespace
{

[[noreturn]] void RaiseCryptographic(const char16_t* message)
{
    morlat::RaiseNew<CryptographicException>(String::New(std::u16string_view(message)));
}

Ref<Array<uint8_t>> CopyCipherBytes(const Ref<Array<uint8_t>>& bytes)
{
    Ref<Array<uint8_t>> copy = Array<uint8_t>::New(bytes->get_Length());
    if (bytes->get_Length() > 0)
        std::memcpy(copy->Elements(), bytes->Elements(), static_cast<size_t>(bytes->get_Length()));
    return copy;
}

Ref<Array<uint8_t>> RandomCipherBytes(int32_t count)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(count);
    if (RAND_bytes(bytes->Elements(), count) != 1)
        RaiseCryptographic(u"The random number generator failed.");
    return bytes;
}

// Fetched once: a cipher named through the EVP_aes_* shorthands is looked up in the provider
// again on every initialisation.
const EVP_CIPHER* FetchAesCipher(const char* name, const EVP_CIPHER* shorthand) noexcept
{
    const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, name, nullptr);
    return fetched != nullptr ? fetched : shorthand;
}

const EVP_CIPHER* AesCipherFor(int32_t keyBytes, CipherMode mode)
{
    static const EVP_CIPHER* const kCiphers[3][2] = {
        {FetchAesCipher("AES-128-ECB", EVP_aes_128_ecb()), FetchAesCipher("AES-128-CBC", EVP_aes_128_cbc())},
        {FetchAesCipher("AES-192-ECB", EVP_aes_192_ecb()), FetchAesCipher("AES-192-CBC", EVP_aes_192_cbc())},
        {FetchAesCipher("AES-256-ECB", EVP_aes_256_ecb()), FetchAesCipher("AES-256-CBC", EVP_aes_256_cbc())},
    };
    int size = keyBytes == 16 ? 0 : keyBytes == 24 ? 1 : 2;
    return kCiphers[size][mode == CipherMode::ECB ? 0 : 1];
}

void CheckCipherKey(const Ref<Array<uint8_t>>& key)
{
    if (key.IsNull())
        morlat::corlib::RaiseArgumentNull(u"value");
    int32_t length = key->get_Length();
    if (length != 16 && length != 24 && length != 32)
        RaiseCryptographic(u"Specified key is not a valid size for this algorithm.");
}

void CheckCipherIV(const Ref<Array<uint8_t>>& iv)
{
    if (iv.IsNull())
        morlat::corlib::RaiseArgumentNull(u"value");
    if (iv->get_Length() != 16)
        RaiseCryptographic(
            u"Specified initialization vector (IV) does not match the block size for this algorithm.");
}

} // namespace

SymmetricTransform::SymmetricTransform(bool encrypting, Ref<Array<uint8_t>> key, Ref<Array<uint8_t>> iv,
                                       CipherMode mode, PaddingMode padding)
{
    CheckCipherKey(key);
    if (mode == CipherMode::CBC)
        CheckCipherIV(iv);
    _key = CopyCipherBytes(key);
    _iv = iv.IsNull() ? Array<uint8_t>::New(16) : CopyCipherBytes(iv);
    _mode = mode;
    _encrypting = encrypting;
    _padding = padding == PaddingMode::PKCS7;
}

void* SymmetricTransform::OpenContext()
{
    if (_key.IsNull())
        morlat::RaiseNew<ObjectDisposedException>(MORLAT_LITERAL(u"SymmetricTransform"));
    if (_context != nullptr)
        return _context;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr)
        RaiseCryptographic(u"The cipher could not be created.");
    if (EVP_CipherInit_ex(context, AesCipherFor(_key->get_Length(), _mode), nullptr, _key->Elements(),
                          _iv->Elements(), _encrypting ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, _padding ? 1 : 0) != 1)
    {
        EVP_CIPHER_CTX_free(context);
        RaiseCryptographic(u"The cipher could not be initialised.");
    }
    _context = context;
    return _context;
}

void SymmetricTransform::CloseContext() noexcept
{
    if (_context != nullptr)
        EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(_context));
    _context = nullptr;
}

int32_t SymmetricTransform::TransformBlock(Ref<Array<uint8_t>> inputBuffer, int32_t inputOffset,
                                           int32_t inputCount, Ref<Array<uint8_t>> outputBuffer,
                                           int32_t outputOffset)
{
    morlat::corlib::CheckStreamBufferRange(inputBuffer, inputOffset, inputCount);
    if (outputBuffer.IsNull())
        morlat::corlib::RaiseArgumentNull(u"outputBuffer");
    if (inputCount % 16 != 0)
        RaiseCryptographic(u"The input data is not a complete block.");
    // A decryptor with padding may give out the block it held back from the last call.
    int64_t room = static_cast<int64_t>(outputBuffer->get_Length()) - outputOffset;
    if (outputOffset < 0 || room < inputCount + (!_encrypting && _padding ? 16 : 0))
        morlat::corlib::RaiseArgumentOutOfRange(u"outputBuffer",
                                                u"The output buffer is too small for the transform.");
    auto* context = static_cast<EVP_CIPHER_CTX*>(OpenContext());
    int written = 0;
    if (EVP_CipherUpdate(context, outputBuffer->Elements() + outputOffset, &written,
                         inputBuffer->Elements() + inputOffset, inputCount) != 1)
        RaiseCryptographic(u"The cipher failed.");
    return written;
}

Ref<Array<uint8_t>> SymmetricTransform::TransformFinalBlock(Ref<Array<uint8_t>> inputBuffer,
                                                            int32_t inputOffset, int32_t inputCount)
{
    morlat::corlib::CheckStreamBufferRange(inputBuffer, inputOffset, inputCount);
    auto* context = static_cast<EVP_CIPHER_CTX*>(OpenContext());
    // The transform starts afresh after a final block, whatever its outcome; until blocks come
    // again it holds no native context, so one that is dropped unfinalised leaks nothing.
    struct ContextCloser
    {
        SymmetricTransform& transform;
        ~ContextCloser() { transform.CloseContext(); }
    } closer{*this};
    if ((!_encrypting || !_padding) && inputCount % 16 != 0)
        RaiseCryptographic(_encrypting ? u"The input data is not a complete block."
                                       : u"Length of the data to decrypt is invalid.");
    // An encryptor's output size is known in advance; a decryptor's is at most its input, but
    // OpenSSL asks for a block more of room than it writes.
    int64_t room = _encrypting ? (_padding ? (int64_t(inputCount) / 16 + 1) * 16 : inputCount)
                               : int64_t(inputCount) + 16;
    // Not cleared first: clearing a large output costs about as much as ciphering it. Only an
    // array whose every byte the cipher wrote is handed out.
    Ref<Array<uint8_t>> output = Array<uint8_t>::NewUncleared(room);
    int updated = 0, finished = 0;
    if (EVP_CipherUpdate(context, output->Elements(), &updated, inputBuffer->Elements() + inputOffset,
                         inputCount) != 1 ||
        EVP_CipherFinal_ex(context, output->Elements() + updated, &finished) != 1)
        RaiseCryptographic(_encrypting ? u"The cipher failed."
                                       : u"Padding is invalid and cannot be removed.");
    int32_t total = updated + finished;
    if (total == output->get_Length())
        return output;
    Ref<Array<uint8_t>> exact = Array<uint8_t>::NewUncleared(total);
    if (total > 0)
        std::memcpy(exact->Elements(), output->Elements(), static_cast<size_t>(total));
    return exact;
}

void SymmetricTransform::Dispose()
{
    CloseContext();
    _key = Ref<Array<uint8_t>>();
}

void SymmetricTransform::Finalize()
{
    CloseContext();
}

SymmetricAlgorithm::SymmetricAlgorithm()
{
    _keySizeValue = 256;
    _mode = CipherMode::CBC;
    _padding = PaddingMode::PKCS7;
}

Ref<Array<uint8_t>> SymmetricAlgorithm::get_Key()
{
    if (_key.IsNull())
        GenerateKey();
    return CopyCipherBytes(_key);
}

void SymmetricAlgorithm::set_Key(Ref<Array<uint8_t>> value)
{
    CheckCipherKey(value);
    _key = CopyCipherBytes(value);
    _keySizeValue = value->get_Length() * 8;
}

Ref<Array<uint8_t>> SymmetricAlgorithm::get_IV()
{
    if (_iv.IsNull())
        GenerateIV();
    return CopyCipherBytes(_iv);
}

void SymmetricAlgorithm::set_IV(Ref<Array<uint8_t>> value)
{
    CheckCipherIV(value);
    _iv = CopyCipherBytes(value);
}

void SymmetricAlgorithm::set_KeySize(int32_t value)
{
    if (value != 128 && value != 192 && value != 256)
        RaiseCryptographic(u"Specified key is not a valid size for this algorithm.");
    if (value != _keySizeValue)
        _key = Ref<Array<uint8_t>>();
    _keySizeValue = value;
}

void SymmetricAlgorithm::set_BlockSize(int32_t value)
{
    if (value != 128)
        RaiseCryptographic(u"Specified block size is not valid for this algorithm.");
}

void SymmetricAlgorithm::set_Mode(CipherMode value)
{
    if (value != CipherMode::ECB && value != CipherMode::CBC)
        RaiseCryptographic(u"Specified cipher mode is not valid for this algorithm.");
    _mode = value;
}

void SymmetricAlgorithm::set_Padding(PaddingMode value)
{
    if (value != PaddingMode::None && value != PaddingMode::PKCS7)
        RaiseCryptographic(u"Specified padding mode is not valid for this algorithm.");
    _padding = value;
}

void SymmetricAlgorithm::GenerateKey()
{
    _key = RandomCipherBytes(_keySizeValue / 8);
}

void SymmetricAlgorithm::GenerateIV()
{
    _iv = RandomCipherBytes(16);
}

Ref<ICryptoTransform> SymmetricAlgorithm::CreateEncryptor()
{
    return CreateEncryptor(get_Key(), get_IV());
}

Ref<ICryptoTransform> SymmetricAlgorithm::CreateEncryptor(Ref<Array<uint8_t>> rgbKey,
                                                          Ref<Array<uint8_t>> rgbIV)
{
    return morlat::New<SymmetricTransform>(true, rgbKey, rgbIV, _mode, _padding);
}

Ref<ICryptoTransform> SymmetricAlgorithm::CreateDecryptor()
{
    return CreateDecryptor(get_Key(), get_IV());
}

Ref<ICryptoTransform> SymmetricAlgorithm::CreateDecryptor(Ref<Array<uint8_t>> rgbKey,
                                                          Ref<Array<uint8_t>> rgbIV)
{
    return morlat::New<SymmetricTransform>(false, rgbKey, rgbIV, _mode, _padding);
}

void SymmetricAlgorithm::Dispose()
{
    if (!_key.IsNull())
        std::memset(_key->Elements(), 0, static_cast<size_t>(_key->get_Length()));
    _key = Ref<Array<uint8_t>>();
    _iv = Ref<Array<uint8_t>>();
}

Ref<Aes> Aes::Create()
{
    return morlat::New<Aes>();
}

Ref<RandomNumberGenerator> RandomNumberGenerator::Create()
{
    return morlat::New<RandomNumberGenerator>();
}

void RandomNumberGenerator::GetBytes(Ref<Array<uint8_t>> data)
{
    if (data.IsNull())
        morlat::corlib::RaiseArgumentNull(u"data");
    if (data->get_Length() > 0 && RAND_bytes(data->Elements(), data->get_Length()) != 1)
        RaiseCryptographic(u"The random number generator failed.");
}

} // namespace System::Security::Cryptography

MORLAT_DESCRIBE(System::Security::Cryptography::ICryptoTransform, r)
{
    r.property("InputBlockSize", &ICryptoTransform::get_InputBlockSize);
    r.property("OutputBlockSize", &ICryptoTransform::get_OutputBlockSize);
    r.method("TransformBlock", &ICryptoTransform::TransformBlock);
    r.method("TransformFinalBlock", &ICryptoTransform::TransformFinalBlock);
}
