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
    std::string Text; // 8-bit text in the language's encoding, or UTF-8 (see CheckLanguageTexts)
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
    // The entry (row, byte) for byte 0x80..0xFF; 0 for a row the map does not have.
    uint16_t Get(int row, uint8_t byte) const;
};

struct LanguageDesc
{
    std::vector<LanguageStringDesc> Strings; // sorted by the writer
    LanguageMapDesc Map;
};

// Checks a language's texts before they are written and turns UTF-8 texts into the language's
// bytes. A text that is well-formed UTF-8 with at least one character beyond ASCII is taken as
// UTF-8: each character becomes the byte (or the double-byte pair) the map shows it as, where a
// row-1 entry of 0 shows the byte itself (Latin-1). Any other text is already in the language's
// bytes. Refused, each problem naming its label: a label given two texts (the game's reader
// needs the labels to rise); a zero or control byte; a byte 0x80-0x9F that neither the map nor
// the text layout turns into a character; a lead byte without its second byte, or a pair the
// map's row does not hold; a character the map cannot show. False, with every problem in *error
// (one a line), when anything is refused; the texts are then left as they were.
bool CheckLanguageTexts(LanguageDesc *language, std::string *error);

// The payload (header, label table, strings, map) of a language whose texts pass
// CheckLanguageTexts, written with the checked texts. False, with the reason and nothing
// written, when they do not.
bool BuildLanguagePayload(const LanguageDesc &language, std::vector<uint8_t> *payload, std::string *error);
// The payload of the records exactly as given, unchecked: damaged tables for the reader's tests.
std::vector<uint8_t> BuildUncheckedLanguagePayload(const LanguageDesc &language);
// The checked payload as a language-strings chunk; false (no chunk) when the texts are refused.
bool AddLanguageChunk(ChunkWriter &w, const LanguageDesc &language, std::string *error);
// The demo language of the data set ("ENGLISH" or "GERMAN"): OK, YES, NO, CANCEL, the fallback,
// the ordinal suffixes, help and dialog texts, names used by the game's screens, a byte mapped
// through the map and one double-byte character.
LanguageDesc DemoLanguage(const char *name);
// The help bar's labels the demo languages caption "SELECT" (the buttons that accept) and "BACK".
constexpr uint32_t kDemoHelpAcceptLabels[] = {0x9F1B2C7Au, 0x7EFF16C2u, 0x5F52D4FDu, 0x5E0AB884u, 0x9E067677u,
                                              0x5EE1C847u, 0xE24B4BD5u, 0xDAAC95F9u, 0x9DB54A80u, 0xC6B7EB02u};
constexpr uint32_t kDemoHelpBackLabels[] = {0x018127BDu, 0x1C0787E6u};

// A language table made the loaded one for the fixture's life (the chunk's bytes are held here).
// Texts the writer refuses load nothing: Loaded() is false and Error() says why (it is printed
// too).
class LanguageTableFixture
{
public:
    explicit LanguageTableFixture(const LanguageDesc &language);
    ~LanguageTableFixture();
    LanguageTableFixture(const LanguageTableFixture &) = delete;
    LanguageTableFixture &operator=(const LanguageTableFixture &) = delete;
    bool Loaded() const { return mLoaded; }
    const std::string &Error() const { return mError; }

private:
    std::vector<uint8_t> mBytes;
    std::string mError;
    bool mLoaded;
};
