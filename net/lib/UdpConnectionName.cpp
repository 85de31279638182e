/*
 * Hashes a byte record and spells the digest's start as fixed-length lowercase text.
 */
#include "net/lib/UdpConnectionName.h"

#include <openssl/sha.h>

void UdpConnectionName(char *out, const void *bytes, int length)
{
    static const char kHex[] = "0123456789abcdef";
    unsigned char digest[SHA256_DIGEST_LENGTH];
    // A negative length hashes as empty input instead of wrapping to a huge size_t.
    SHA256((const unsigned char *)bytes, length > 0 ? (size_t)length : 0, digest);
    out[0] = '#';
    for (int i = 0; i < 8; i++)
    {
        // High digit first: 0xa5 gives "a5"; i = 7 fills out[15] and out[16].
        out[1 + 2 * i] = kHex[digest[i] >> 4];
        out[2 + 2 * i] = kHex[digest[i] & 15];
    }
    out[17] = 0;
}
