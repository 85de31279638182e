// The checks a bundle's bytes pass before any of its chunks are walked: the
// compressed block header (sizes the file can hold, within what a bundle may
// claim), the decode (exactly the promised size), and the chunk tree.
#pragma once

#include <cstdint>

// The largest uncompressed size a compressed bundle may claim.
static const uint32_t RESOURCEFILE_MAX_UNCOMPRESSED = 0x10000000;

enum ResourceBlockVerdict
{
    RESOURCE_BLOCK_PLAIN = 0,            // not a compressed block: walked as chunks as it is
    RESOURCE_BLOCK_COMPRESSED = 1,       // a compressed block whose header is sound
    RESOURCE_BLOCK_TOO_LARGE = -1,       // claims more than a bundle may hold
    RESOURCE_BLOCK_BAD_LENGTH = -2,      // its block length does not fit the bytes read
    RESOURCE_BLOCK_BAD_DATA = -3,        // does not decode to exactly the promised size
    RESOURCE_BLOCK_BAD_TREE = -4,        // the chunk tree is malformed
    RESOURCE_BLOCK_EMPTY = -5,           // a compressed block that claims no bytes at all
};

// Looks at the start of a bundle: plain, or a compressed block with its uncompressed size.
int CheckResourceBlock(const void *data, int size, uint32_t *uncompressed_size);

// Decodes a checked compressed block into destination (its uncompressed size):
// RESOURCE_BLOCK_COMPRESSED when exactly that many bytes came out, else RESOURCE_BLOCK_BAD_DATA.
int DecodeResourceBlock(const void *block, int block_size, void *destination, int destination_size);

// RESOURCE_BLOCK_PLAIN for a well-formed chunk tree (or no data), else RESOURCE_BLOCK_BAD_TREE.
int CheckResourceTree(const void *data, int size);

// Words for a verdict, for messages.
const char *GetResourceBlockVerdictText(int verdict);
