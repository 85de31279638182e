// Writes bundles: a chunk tree as it is ("plain", e.g. "GLOBAL\GLOBALA.BUN")
// or as one compressed block (".LZC" bundles), and saves them to disk for
// tests, benchmarks and the demo data generator.
#pragma once

#include "tools/ByteWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum BundleCoding
{
    BUNDLE_PLAIN = 0,
    BUNDLE_JDLZ = 1,
    BUNDLE_HUFF = 2,
    BUNDLE_RAWW = 3,
    BUNDLE_COMP = 4,
};

// Appends the bundle's bytes for a chunk tree in the given coding.
void WriteBundle(const uint8_t *tree, size_t size, BundleCoding coding, ByteWriter *out);

// Writes bytes to a file of the host file system (creating or truncating it);
// false when the file cannot be written.
bool SaveBundleFile(const char *path, const void *data, size_t size);
inline bool SaveBundleFile(const char *path, const ByteWriter &bytes)
{
    return SaveBundleFile(path, bytes.Data(), bytes.Size());
}

// The same, making the file's folders first; false on failure.
bool WriteBytesToFile(const std::string &path, const void *data, size_t size);
inline bool WriteBytesToFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    return WriteBytesToFile(path, bytes.data(), bytes.size());
}

// Appends a chunk tree of count leaf chunks, each inside its own container,
// with payload bytes from a fixed pattern; leaf ids are leaf_id, containers
// leaf_id | 0x80000000. Used for loader tests and the bundle benchmark.
void WriteSampleChunkTree(uint32_t leaf_id, int count, size_t payload_size, ByteWriter *out);
