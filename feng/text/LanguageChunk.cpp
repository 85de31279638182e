#include "feng/text/LanguageChunk.h"
#include "feng/text/LocalisedText.h"

#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"

#include <cstring>

static LanguageTable sTable;
static const bChunk *sTableChunk;

static uint32_t ReadU32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

static uint16_t ReadU16(const uint8_t *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

const LanguageTable &GetLanguageTable()
{
    return sTable;
}

// A row of the map holds 128 16-bit entries after the two leading words.
static uint64_t MapRowEnd(uint64_t mapOffset, uint32_t row)
{
    return mapOffset + 4 + (uint64_t)(row + 1) * 256;
}

static bool Refuse(const char **refusal, const char *what)
{
    if (refusal != nullptr)
        *refusal = what;
    return false;
}

bool ReadLanguageChunk(const uint8_t *payload, uint32_t size, LanguageTable *table, const char **refusal)
{
    if (payload == nullptr || size < sizeof(LanguageChunkHeader))
        return Refuse(refusal, "it is shorter than its 16-byte header");
    LanguageChunkHeader h;
    std::memcpy(&h, payload, sizeof(h));
    if (h.LabelOffset > size || (uint64_t)h.StringCount * sizeof(LanguageLabelRecord) > size - h.LabelOffset)
        return Refuse(refusal, "its label table does not fit inside it");
    if (h.StringOffset > size)
        return Refuse(refusal, "its string data starts past its end");
    // Every label's string starts inside the chunk and ends there; the labels never fall, so that
    // the bisection finds them (a repeated label is kept: the look-up takes its first text).
    const uint8_t *labels = payload + h.LabelOffset;
    const uint32_t stringBytes = size - h.StringOffset;
    for (uint32_t i = 0; i < h.StringCount; i++)
    {
        const uint32_t hash = ReadU32(labels + i * 8);
        const uint32_t offset = ReadU32(labels + i * 8 + 4);
        if (offset >= stringBytes)
            return Refuse(refusal, "a label's text starts past the end of its string data");
        if (std::memchr(payload + h.StringOffset + offset, 0, stringBytes - offset) == nullptr)
            return Refuse(refusal, "a label's text runs past its end without a terminator");
        if (i > 0 && ReadU32(labels + (i - 1) * 8) > hash)
            return Refuse(refusal, "its labels fall where they must rise");
    }
    // The map needs row 1 (single bytes); each row a lead byte names must lie inside the chunk.
    if (h.MapOffset > size || MapRowEnd(h.MapOffset, 1) > size)
        return Refuse(refusal, "its character map does not fit inside it");
    const uint32_t rows = (uint32_t)((size - h.MapOffset - 4) / 256);
    const uint8_t *row1 = payload + h.MapOffset + 4 + 256;
    for (int c = 0; c < 128; c++)
    {
        const uint16_t v = ReadU16(row1 + c * 2);
        if (v >= 1 && v <= 127 && v >= rows)
            return Refuse(refusal, "a lead byte of its character map names a row past its end");
    }
    table->Count = h.StringCount;
    table->Map = payload + h.MapOffset;
    table->MapRows = rows;
    table->Labels = labels;
    table->Strings = (const char *)payload + h.StringOffset;
    return true;
}

uint32_t FindRepeatedLanguageLabels(const LanguageTable &table, uint32_t *labels, uint32_t capacity)
{
    uint32_t repeated = 0;
    for (uint32_t i = 1; i < table.Count; i++)
    {
        const uint32_t label = ReadU32(table.Labels + i * 8);
        if (label != ReadU32(table.Labels + (i - 1) * 8) || (i >= 2 && label == ReadU32(table.Labels + (i - 2) * 8)))
            continue;
        if (repeated < capacity)
            labels[repeated] = label;
        repeated++;
    }
    return repeated;
}

int LanguageChunk::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LANGUAGE)
        return 0;
    LanguageTable table = {};
    const char *refusal = "";
    const char *bundle = GetLanguageBundleName(GetCurrentLanguage());
    if (bundle == nullptr)
        bundle = "the language bundle";
    if (!ReadLanguageChunk(chunk->GetData(), chunk->GetSize(), &table, &refusal))
    {
        SysPrint(PRINT_CH_ALERT, "Language chunk of %s refused: %s\n", bundle, refusal);
        return 1;
    }
    // A label given more than one text keeps the table; the alert names the labels whose later
    // texts are never shown.
    uint32_t labels[8];
    const uint32_t repeated = FindRepeatedLanguageLabels(table, labels, 8);
    for (uint32_t i = 0; i < repeated && i < 8; i++)
        SysPrint(PRINT_CH_ALERT, "Language chunk of %s: label 0x%08X has more than one text; the first is used\n",
                 bundle, labels[i]);
    if (repeated > 8)
        SysPrint(PRINT_CH_ALERT, "Language chunk of %s: %u more repeated labels\n", bundle, repeated - 8);
    sTable = table;
    sTableChunk = chunk;
    return 1;
}

int LanguageChunk::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LANGUAGE)
        return 0;
    // Only the chunk that made the table clears it: a refused chunk going away leaves the table.
    if (chunk == sTableChunk)
    {
        sTable = LanguageTable{};
        sTableChunk = nullptr;
    }
    return 1;
}
