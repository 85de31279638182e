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

bool ReadLanguageChunk(const uint8_t *payload, uint32_t size, LanguageTable *table)
{
    if (payload == nullptr || size < sizeof(LanguageChunkHeader))
        return false;
    LanguageChunkHeader h;
    std::memcpy(&h, payload, sizeof(h));
    if (h.LabelOffset > size || (uint64_t)h.StringCount * sizeof(LanguageLabelRecord) > size - h.LabelOffset)
        return false;
    if (h.StringOffset > size)
        return false;
    // Every label's string starts inside the chunk and ends there; the labels are sorted so that
    // the bisection finds them.
    const uint8_t *labels = payload + h.LabelOffset;
    const uint32_t stringBytes = size - h.StringOffset;
    for (uint32_t i = 0; i < h.StringCount; i++)
    {
        const uint32_t hash = ReadU32(labels + i * 8);
        const uint32_t offset = ReadU32(labels + i * 8 + 4);
        if (offset >= stringBytes || std::memchr(payload + h.StringOffset + offset, 0, stringBytes - offset) == nullptr)
            return false;
        if (i > 0 && ReadU32(labels + (i - 1) * 8) >= hash)
            return false;
    }
    // The map needs row 1 (single bytes); each row a lead byte names must lie inside the chunk.
    if (h.MapOffset > size || MapRowEnd(h.MapOffset, 1) > size)
        return false;
    const uint32_t rows = (uint32_t)((size - h.MapOffset - 4) / 256);
    const uint8_t *row1 = payload + h.MapOffset + 4 + 256;
    for (int c = 0; c < 128; c++)
    {
        const uint16_t v = ReadU16(row1 + c * 2);
        if (v >= 1 && v <= 127 && v >= rows)
            return false;
    }
    table->Count = h.StringCount;
    table->Map = payload + h.MapOffset;
    table->MapRows = rows;
    table->Labels = labels;
    table->Strings = (const char *)payload + h.StringOffset;
    return true;
}

int LanguageChunk::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LANGUAGE)
        return 0;
    LanguageTable table = {};
    if (!ReadLanguageChunk(chunk->GetData(), chunk->GetSize(), &table))
    {
        const char *bundle = GetLanguageBundleName(GetCurrentLanguage());
        SysPrint(PRINT_CH_ALERT, "Language chunk of %s refused: its labels, strings or character map lie outside it\n",
                 bundle != nullptr ? bundle : "the language bundle");
        return 1;
    }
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
