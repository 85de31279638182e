#pragma once
// Language-strings chunks (0x39000): the header, the label table sorted by hash, the strings and
// the character map; and a table loaded for the length of a test.
#include "tools/ChunkWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct LanguageStringDesc
{
    uint32_t Label;
    std::string Text; // 8-bit text in the language's encoding
};

// The character map: two leading words, then rows of 128 entries (row r, byte c at
// 2 + 128 r + c - 128). Row 1 maps single bytes; a row-1 entry of 1..127 names the row of a lead
// byte's second bytes.
struct LanguageMapDesc
{
    std::vector<uint16_t> Words = std::vector<uint16_t>(2 + 128 * 2, 0);

    void SetSingle(uint8_t byte, uint16_t character) { Set(1, byte, character); }
    void SetLead(uint8_t byte, uint16_t row) { Set(1, byte, row); }
    void Set(int row, uint8_t byte, uint16_t character);
};

struct LanguageDesc
{
    std::vector<LanguageStringDesc> Strings; // sorted by the writer
    LanguageMapDesc Map;
};

// The payload: header, label table, strings, map.
std::vector<uint8_t> BuildLanguagePayload(const LanguageDesc &language);
void AddLanguageChunk(ChunkWriter &w, const LanguageDesc &language);
// The demo language of the data set ("ENGLISH" or "GERMAN"): OK, YES, NO, CANCEL, the fallback,
// the ordinal suffixes, help and dialog texts, names used by the game's screens, a byte mapped
// through the map and one double-byte character.
LanguageDesc DemoLanguage(const char *name);

// A language table made the loaded one for the fixture's life (the chunk's bytes are held here).
class LanguageTableFixture
{
public:
    explicit LanguageTableFixture(const LanguageDesc &language);
    ~LanguageTableFixture();
    LanguageTableFixture(const LanguageTableFixture &) = delete;
    LanguageTableFixture &operator=(const LanguageTableFixture &) = delete;
    bool Loaded() const { return mLoaded; }

private:
    std::vector<uint8_t> mBytes;
    bool mLoaded;
};
