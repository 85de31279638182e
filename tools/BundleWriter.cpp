/*
 * Produces bundle bytes and puts them on disk. A chunk tree, either the caller's or the generated
 * sample, is passed through the chosen coding into a byte buffer, which the save functions then
 * write to a file. The steps share no state beyond the buffers handed in.
 */
#include "tools/BundleWriter.h"

#include "tools/ChunkWriter.h"
#include "tools/CompEncoder.h"
#include "tools/HuffEncoder.h"
#include "tools/JdlzEncoder.h"
#include "tools/RawwEncoder.h"

#include <cstdio>
#include <filesystem>
#include <vector>

// A coding outside the listed values writes nothing.
void WriteBundle(const uint8_t *tree, size_t size, BundleCoding coding, ByteWriter *out)
{
    switch (coding)
    {
    case BUNDLE_PLAIN:
        out->WriteBytes(tree, size);
        break;
    case BUNDLE_JDLZ:
        EncodeJDLZ(tree, size, out);
        break;
    case BUNDLE_HUFF:
        EncodeHUFF(tree, size, out);
        break;
    case BUNDLE_RAWW:
        EncodeRAWW(tree, size, out);
        break;
    case BUNDLE_COMP:
        EncodeCOMP(tree, size, out);
        break;
    }
}

bool SaveBundleFile(const char *path, const void *data, size_t size)
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    // Buffered bytes may fail to reach the disk only at the close, so its result counts too.
    // Closing comes first in the test so that the file is closed even after a failed write.
    return fclose(f) == 0 && ok;
}

bool WriteBytesToFile(const std::string &path, const void *data, size_t size)
{
    std::filesystem::path target(path);
    if (target.has_parent_path())
    {
        std::error_code error;
        // The error is ignored on purpose of the call's form, which does not throw for it: if the
        // folder is missing, opening the file fails and gives false.
        std::filesystem::create_directories(target.parent_path(), error);
    }
    return SaveBundleFile(path.c_str(), data, size);
}

void WriteSampleChunkTree(uint32_t leaf_id, int count, size_t payload_size, ByteWriter *out)
{
    ChunkWriter w;
    std::vector<uint8_t> payload(payload_size);
    // The fixed non-zero start makes the bytes the same on every run for the same arguments. The
    // state runs on from chunk to chunk rather than starting over.
    uint32_t x = 0x2545F491u;
    for (int i = 0; i < count; i++)
    {
        // Data that compresses about as well as game data: runs of 32 bytes
        // that either repeat an earlier run or are fresh bytes of a small alphabet.
        for (size_t k = 0; k < payload_size; k += 32)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The source lies 1 to 8 runs back, at most 256 bytes, so no repeat is made before k
            // reaches 256. At k = 256 with a remainder of 7, from is 256 - 32 * 8 = 0.
            bool repeat = k >= 256 && (x & 3) != 0;
            size_t from = repeat ? k - 32 * (1 + (x >> 8) % 8) : 0;
            for (size_t j = k; j < k + 32 && j < payload_size; j++)
            {
                if (repeat)
                    payload[j] = payload[from + (j - k)];
                else
                {
                    x ^= x << 13;
                    x ^= x >> 17;
                    x ^= x << 5;
                    // The remainder is 0 to 19, which gives the letters A to T.
                    payload[j] = (uint8_t)('A' + (x >> 24) % 20);
                }
            }
        }
        // The leaf id must have its top bit clear, or the container and the leaf would share one
        // id.
        w.BeginChunk(leaf_id | 0x80000000u);
        w.AddChunk(leaf_id, payload.data(), payload.size());
        w.EndChunk();
    }
    out->WriteBytes(w.Bytes().Data(), w.Bytes().Size());
}
