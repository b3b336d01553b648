// The class library's AES beside its natural baseline: one MiB enciphered with AES-128 in ECB
// with PKCS7 padding through Aes and its transform, and the same bytes through OpenSSL's EVP
// calls directly. Read the result as the ratio of the two.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <openssl/evp.h>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/system/SymmetricAlgorithm.h"

namespace
{

constexpr int32_t kAesBenchBytes = 1 << 20;
constexpr uint8_t kAesBenchKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

void EnsureAesBenchRuntime()
{
    static const bool started = morlat_init("Morlat Root Domain") != nullptr;
    (void)started;
}

void AesTransformFinalBlock(benchmark::State& state)
{
    EnsureAesBenchRuntime();
    using namespace System::Security::Cryptography;
    morlat::Ref<Aes> aes = Aes::Create();
    aes->set_Mode(CipherMode::ECB);
    aes->set_Padding(PaddingMode::PKCS7);
    morlat::Ref<morlat::Array<uint8_t>> key = morlat::Array<uint8_t>::New(16);
    std::copy(kAesBenchKey, kAesBenchKey + 16, key->Elements());
    aes->set_Key(key);
    morlat::Ref<morlat::Array<uint8_t>> plain = morlat::Array<uint8_t>::New(kAesBenchBytes);
    for (int32_t i = 0; i < kAesBenchBytes; ++i)
        plain->Elements()[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state)
    {
        morlat::Ref<ICryptoTransform> encryptor = aes->CreateEncryptor();
        morlat::Ref<morlat::Array<uint8_t>> cipher = encryptor->TransformFinalBlock(plain, 0, kAesBenchBytes);
        benchmark::DoNotOptimize(cipher->Elements());
    }
    state.SetBytesProcessed(state.iterations() * kAesBenchBytes);
}
BENCHMARK(AesTransformFinalBlock)->Unit(benchmark::kMicrosecond);

void RawEvpAes128Ecb(benchmark::State& state)
{
    std::vector<uint8_t> plain(kAesBenchBytes);
    for (int32_t i = 0; i < kAesBenchBytes; ++i)
        plain[size_t(i)] = static_cast<uint8_t>(i * 7);
    for (auto _ : state)
    {
        std::vector<uint8_t> cipher(kAesBenchBytes + 16);
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, kAesBenchKey, nullptr);
        int updated = 0, finished = 0;
        EVP_EncryptUpdate(context, cipher.data(), &updated, plain.data(), kAesBenchBytes);
        EVP_EncryptFinal_ex(context, cipher.data() + updated, &finished);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(cipher.data());
    }
    state.SetBytesProcessed(state.iterations() * kAesBenchBytes);
}
BENCHMARK(RawEvpAes128Ecb)->Unit(benchmark::kMicrosecond);

} // namespace
