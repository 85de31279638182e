/*
 * Converts bytes to base64 text and back in caller buffers. The encoder indexes the alphabet
 * directly, while the decoder looks characters up in a reverse table built from that same alphabet
 * at start-up. Both functions keep counting after the buffer is full, or when it is null, so a
 * call without a buffer measures the size needed.
 */
#include "base/Base64.h"

#include <cstdint>

static const char sAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Character to 6-bit value; 255 marks characters outside the alphabet.
struct Base64DecodeTable
{
    uint8_t Value[256];
    Base64DecodeTable()
    {
        for (int i = 0; i < 256; i++)
            Value[i] = 255;
        for (int i = 0; i < 64; i++)
            Value[(uint8_t)sAlphabet[i]] = (uint8_t)i;
    }
};
static const Base64DecodeTable sDecode;

int bBase64Encode(const void *data, int length, char *out, int capacity, int terminate)
{
    if (!data || length < 0)
        return 0;
    const uint8_t *in = (const uint8_t *)data;
    int written = 0;
    int total = 0;
    for (int i = 0; i < length; i += 3)
    {
        int n = length - i < 3 ? length - i : 3;
        uint8_t a = in[i];
        uint8_t b = n > 1 ? in[i + 1] : 0;
        uint8_t c = n > 2 ? in[i + 2] : 0;
        if (out && written + 4 <= capacity)
        {
            // The single byte 0x4D gives indices 19 and 16, so the group becomes "TQ==".
            out[written + 0] = sAlphabet[a >> 2];
            out[written + 1] = sAlphabet[((a & 3) << 4) | (b >> 4)];
            out[written + 2] = n > 1 ? sAlphabet[((b & 15) << 2) | (c >> 6)] : '=';
            out[written + 3] = n > 2 ? sAlphabet[c & 63] : '=';
            written += 4;
        }
        total += 4;
    }
    if (terminate == 1)
    {
        // written counts only stored characters, so a cut text is terminated right after its last
        // whole group.
        if (out && written < capacity)
            out[written] = '\0';
        total += 1;
    }
    return total;
}

int bBase64Decode(const char *text, int length, void *out, int capacity)
{
    if (!text || length <= 0 || (length & 3) != 0)
        return 0;
    uint8_t *dst = (uint8_t *)out;
    int produced = 0;
    for (int g = 0; g < length; g += 4)
    {
        const uint8_t *c = (const uint8_t *)text + g;
        bool last = g + 4 == length;
        uint8_t v[4];
        for (int k = 0; k < 4; k++)
        {
            v[k] = sDecode.Value[c[k]];
            // "=" also has the value 255 and passes here; its position is checked once the group
            // is loaded.
            if (v[k] == 255 && c[k] != '=')
                return 0;
        }
        // Padding stands only at the end: "xx==" or "xxx=" in the last group.
        int bytes = 3;
        if (c[2] == '=')
            bytes = 1;
        else if (c[3] == '=')
            bytes = 2;
        if (v[0] == 255 || v[1] == 255 || (bytes == 1 && c[3] != '=') || (bytes < 3 && !last))
            return 0;
        // The 255 of a padding character only reaches bytes that the loop below does not copy.
        uint8_t decoded[3] = {(uint8_t)(v[0] << 2 | v[1] >> 4), (uint8_t)(v[1] << 4 | v[2] >> 2),
                              (uint8_t)(v[2] << 6 | v[3])};
        for (int k = 0; k < bytes; k++)
        {
            if (dst && produced < capacity)
                dst[produced] = decoded[k];
            produced++;
        }
    }
    return produced;
}
