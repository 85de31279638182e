#pragma once
// The language-strings chunk (0x39000) of the language bundles. Its payload starts with four
// little-endian words: the character map's offset, the string count n, the label table's offset
// and the string data's offset (all from the start of the payload). The label table holds n
// records {label hash, string offset}, sorted by hash; the strings are zero-terminated 8-bit
// texts; the character map is two words and then rows of 128 16-bit entries.
//
// The chunk is used in place and never written to: a label's text is found through its offset
// at look-up. Everything is checked when the chunk is loaded; a chunk that fails is refused with
// an alert that says what is wrong. A label that repeats the one before it does not refuse the
// table: the alert names it and its first text is the one found.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_LANGUAGE = 0x39000;

struct LanguageChunkHeader
{
    uint32_t MapOffset;
    uint32_t StringCount;
    uint32_t LabelOffset;
    uint32_t StringOffset;
};
static_assert(sizeof(LanguageChunkHeader) == 16, "language chunk header is 16 bytes");
static_assert(__builtin_offsetof(LanguageChunkHeader, LabelOffset) == 8, "label table offset at 8");

struct LanguageLabelRecord
{
    uint32_t Hash;
    uint32_t Offset; // from the start of the string data
};
static_assert(sizeof(LanguageLabelRecord) == 8, "label record is 8 bytes");

// The loaded table: what the look-ups and the conversions read. Count 0 means no table.
struct LanguageTable
{
    uint32_t Count;
    const uint8_t *Map;        // the character map (two leading words, then the rows); null when none
    uint32_t MapRows;          // rows of the map that lie inside the chunk (row 0 included)
    const uint8_t *Labels;     // n label records
    const char *Strings;       // the string data
};

// The table of the loaded chunk (count 0 and null pointers while none is loaded).
const LanguageTable &GetLanguageTable();

struct LanguageChunk
{
    // False for a chunk of another id. True otherwise: the chunk becomes the language table when
    // it passes the checks, and is refused (a message, no table) when it does not.
    static int Load(bChunk *chunk);
    // False for a chunk of another id; true after clearing the table.
    static int Unload(bChunk *chunk);
};

// Checks a payload as the loader does and, when it passes, fills the table. False for a refused
// payload (the table is then left as it was), with what is wrong in *refusal when one is given.
bool ReadLanguageChunk(const uint8_t *payload, uint32_t size, LanguageTable *table, const char **refusal = nullptr);
// The labels a table gives more than one text (only the first is ever found): the first up to
// capacity of them into labels, in table order; the count of them all.
uint32_t FindRepeatedLanguageLabels(const LanguageTable &table, uint32_t *labels, uint32_t capacity);
