#include "Runtime/core/utilities/Sha1.h"

#include <openssl/evp.h>

#include <cstring>

#include "Runtime/core/log/LogAssert.h"

core::string ComputeSHA1HexString(const void* data, size_t length) noexcept
{
    enum
    {
        kDigestSize = 20
    };
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha1(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, data, length) == 1 &&
                    EVP_DigestFinal_ex(context, digest, &digestSize) == 1 && digestSize == kDigestSize;
    EVP_MD_CTX_free(context);
    if (!ok)
    {
        // Only a crypto library that refuses SHA-1 gets here; callers still get a well-formed name.
        ErrorString("SHA-1 digest could not be computed");
        std::memset(digest, 0, kDigestSize);
    }

    static const char kHexDigits[] = "0123456789abcdef";
    core::string result(kMemString);
    result.resize(2 * kDigestSize);
    char* hex = result.data();
    for (int i = 0; i < kDigestSize; ++i)
    {
        hex[2 * i] = kHexDigits[digest[i] >> 4];
        hex[2 * i + 1] = kHexDigits[digest[i] & 0xF];
    }
    return result;
}
