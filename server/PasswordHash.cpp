/*
 * Makes and checks salted scrypt hashes of passwords. Both directions go through DeriveScrypt, so
 * a password matches only when salt and cost parameters are those the hash was made with.
 * PasswordHashMake writes the parameters as text beside the salt and hash, and PasswordHashVerify
 * reads them back and checks their range before deriving again. No state is kept between calls.
 */
#include "server/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>

// Limits on what a stored parameter text may ask for: a damaged row must not
// make one login take the machine's memory or minutes of time.
static const int kMaxCostLog2 = 20;
static const int kMaxBlockSize = 16;
static const int kMaxParallel = 4;

static bool DeriveScrypt(const char *password, const uint8_t *salt, int costLog2, int blockSize, int parallel,
                         uint8_t *out)
{
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_SCRYPT, nullptr);
    if (ctx == nullptr) return false;
    // At cost 15 with r = 8 and p = 1, n is 32768 and the table takes 128 * 8 * 32768 bytes = 32
    // MiB, so the limit passed below is 33 MiB. OpenSSL refuses to derive when the need exceeds
    // that limit.
    const uint64_t n = uint64_t(1) << costLog2;
    // scrypt needs 128 * r * N bytes for its table, and some for the rest.
    const uint64_t memory = 128 * uint64_t(blockSize) * n * uint64_t(parallel) + (uint64_t(1) << 20);
    size_t length = PASSWORD_HASH_BYTES;
    // The init must come first, since the setters work on a context prepared for deriving; the
    // chain stops at the first step that fails.
    const bool ok = EVP_PKEY_derive_init(ctx) > 0 &&
                    EVP_PKEY_CTX_set1_pbe_pass(ctx, password, (int)std::strlen(password)) > 0 &&
                    EVP_PKEY_CTX_set1_scrypt_salt(ctx, salt, PASSWORD_SALT_BYTES) > 0 &&
                    EVP_PKEY_CTX_set_scrypt_N(ctx, n) > 0 && EVP_PKEY_CTX_set_scrypt_r(ctx, blockSize) > 0 &&
                    EVP_PKEY_CTX_set_scrypt_p(ctx, parallel) > 0 &&
                    EVP_PKEY_CTX_set_scrypt_maxmem_bytes(ctx, memory) > 0 && EVP_PKEY_derive(ctx, out, &length) > 0 &&
                    length == PASSWORD_HASH_BYTES;
    EVP_PKEY_CTX_free(ctx);
    return ok;
}

bool PasswordHashMake(const char *password, int costLog2, PasswordHash *out)
{
    std::memset(out, 0, sizeof(*out));
    if (password == nullptr || costLog2 < 1 || costLog2 > kMaxCostLog2) return false;
    if (RAND_bytes(out->Salt, PASSWORD_SALT_BYTES) != 1) return false;
    std::snprintf(out->Kdf, sizeof(out->Kdf), "scrypt$%d$8$1", costLog2);
    return DeriveScrypt(password, out->Salt, costLog2, 8, 1, out->Hash);
}

bool PasswordHashVerify(const char *password, const PasswordHash &stored)
{
    if (password == nullptr) return false;
    // The stored field may fill all its bytes without a terminator, so the copy has one byte more.
    char kdf[PASSWORD_KDF_TEXT + 1];
    std::memcpy(kdf, stored.Kdf, PASSWORD_KDF_TEXT);
    kdf[PASSWORD_KDF_TEXT] = 0;
    int costLog2 = 0, blockSize = 0, parallel = 0, used = 0;
    // %n is not counted among the three conversions; it marks where parsing stopped, so
    // "scrypt$15$8$1x" is refused for its trailing x.
    if (std::sscanf(kdf, "scrypt$%d$%d$%d%n", &costLog2, &blockSize, &parallel, &used) != 3 || kdf[used] != 0)
        return false;
    if (costLog2 < 1 || costLog2 > kMaxCostLog2 || blockSize < 1 || blockSize > kMaxBlockSize || parallel < 1 ||
        parallel > kMaxParallel)
        return false;
    uint8_t hash[PASSWORD_HASH_BYTES];
    if (!DeriveScrypt(password, stored.Salt, costLog2, blockSize, parallel, hash)) return false;
    // The comparison takes the same time wherever the first differing byte lies.
    const bool same = CRYPTO_memcmp(hash, stored.Hash, PASSWORD_HASH_BYTES) == 0;
    OPENSSL_cleanse(hash, sizeof(hash));
    return same;
}
