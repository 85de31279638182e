#pragma once
// Account passwords as the server keeps them: a random salt and the scrypt
// hash of the password with it. The cost parameters travel with each hash,
// so that a later change of cost still verifies the older accounts.
#include <cstdint>

enum
{
    PASSWORD_SALT_BYTES = 16,
    PASSWORD_HASH_BYTES = 32,
    PASSWORD_KDF_TEXT = 32,
};

// The server's scrypt cost: N = 2^15, r = 8, p = 1 (32 MiB, a few tens of
// milliseconds a login).
constexpr int kPasswordCostLog2 = 15;

struct PasswordHash
{
    uint8_t Salt[PASSWORD_SALT_BYTES];
    uint8_t Hash[PASSWORD_HASH_BYTES];
    char Kdf[PASSWORD_KDF_TEXT]; // "scrypt$<log2 N>$<r>$<p>"
};

// A fresh salt from the system's generator and the hash of password with it
// at the given cost (log2 of N, 1 to 20). False when the generator or the
// key derivation fails.
bool PasswordHashMake(const char *password, int costLog2, PasswordHash *out);

// Whether password gives the stored hash. A parameter text that cannot be
// read, or that asks for a cost beyond the server's limits, never matches.
bool PasswordHashVerify(const char *password, const PasswordHash &stored);
