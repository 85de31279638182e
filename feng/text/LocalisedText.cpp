/*
 * Keeps the current language index and finds, converts and loads what belongs to it.
 * LoadLanguageResources takes the table row of that index and loads or releases its bundle and
 * three texture parts. Look-ups search the loaded label table, and the converters turn the 8-bit
 * text found there into 16-bit characters. InitLanguageMemory has to run first if the bundle is to
 * get a pool of its own. Setting the index loads nothing, so the old language must be released
 * before the index changes.
 */
#include "feng/text/LocalisedText.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "feng/text/LanguageChunk.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"

#include <cstring>

namespace
{

// The texture name hashes of a language's three texture parts (zero-terminated lists) and
// whether each part is loaded.
struct LanguageTextures
{
    // Eight hashes at most, as the ninth slot is kept for the closing zero; slots not named in the
    // initialisers below are zero.
    uint32_t Parts[3][9];
    // Languages that point to one set share these flags too: a Latin part loaded under English
    // counts as loaded under French.
    uint8_t Loaded[3];
};

struct LanguageRow
{
    const char *Name;
    const char *Bundle;
    LanguageTextures *Textures;
};

// The texture names are those of the demo language texture pack: the title, the buttons and the
// help artwork of the Latin languages and of each Asian one.
constexpr uint32_t bStringHashConst(const char *s)
{
    // Unsigned arithmetic wraps at 32 bits, so "A" gives 0xFFFFFFFF * 33 + 65, which is 32. Letter
    // case changes the result.
    uint32_t h = 0xFFFFFFFFu;
    while (*s != 0)
        h = h * 33 + (uint8_t)*s++;
    return h;
}

LanguageTextures sLatinTextures = {{{bStringHashConst("LANGUAGE_TITLE_LATIN")},
                                    {bStringHashConst("LANGUAGE_BUTTONS_LATIN")},
                                    {bStringHashConst("LANGUAGE_HELP_LATIN")}},
                                   {}};
LanguageTextures sKoreanTextures = {{{bStringHashConst("LANGUAGE_TITLE_KOREAN")},
                                     {bStringHashConst("LANGUAGE_BUTTONS_KOREAN")},
                                     {bStringHashConst("LANGUAGE_HELP_KOREAN")}},
                                    {}};
LanguageTextures sChineseTextures = {{{bStringHashConst("LANGUAGE_TITLE_CHINESE")},
                                      {bStringHashConst("LANGUAGE_BUTTONS_CHINESE")},
                                      {bStringHashConst("LANGUAGE_HELP_CHINESE")}},
                                     {}};
LanguageTextures sJapaneseTextures = {{{bStringHashConst("LANGUAGE_TITLE_JAPANESE")},
                                       {bStringHashConst("LANGUAGE_BUTTONS_JAPANESE")},
                                       {bStringHashConst("LANGUAGE_HELP_JAPANESE")}},
                                      {}};

// The position in this table is the language id, which the locale table, the number formats and
// the profile's language byte also use, so the rows must keep their order.
const LanguageRow kLanguages[LANGUAGE_COUNT] = {
    {"ENGLISH", "LANGUAGES\\ENGLISH.BIN", &sLatinTextures},   {"FRENCH", "LANGUAGES\\FRENCH.BIN", &sLatinTextures},
    {"GERMAN", "LANGUAGES\\GERMAN.BIN", &sLatinTextures},     {"ITALIAN", "LANGUAGES\\ITALIAN.BIN", &sLatinTextures},
    {"SPANISH", "LANGUAGES\\SPANISH.BIN", &sLatinTextures},   {"DUTCH", "LANGUAGES\\DUTCH.BIN", &sLatinTextures},
    {"SWEDISH", "LANGUAGES\\SWEDISH.BIN", &sLatinTextures},   {"DANISH", "LANGUAGES\\DANISH.BIN", &sLatinTextures},
    {"KOREAN", "LANGUAGES\\KOREAN.BIN", &sKoreanTextures},    {"CHINESE", "LANGUAGES\\CHINESE.BIN", &sChineseTextures},
    {"JAPANESE", "LANGUAGES\\JAPANESE.BIN", &sJapaneseTextures},
};

// Bytes each language texture needs in memory; only the pool's size is taken from it.
struct TextureSize
{
    uint32_t Hash;
    int32_t Bytes;
};
const TextureSize kTextureSizes[15] = {
    {bStringHashConst("LANGUAGE_TITLE_LATIN"), 65536},      {bStringHashConst("LANGUAGE_BUTTONS_LATIN"), 16384},
    {bStringHashConst("LANGUAGE_HELP_LATIN"), 65536},       {bStringHashConst("LANGUAGE_TITLE_KOREAN"), 131072},
    {bStringHashConst("LANGUAGE_BUTTONS_KOREAN"), 32768},   {bStringHashConst("LANGUAGE_HELP_KOREAN"), 131072},
    {bStringHashConst("LANGUAGE_TITLE_CHINESE"), 131072},   {bStringHashConst("LANGUAGE_BUTTONS_CHINESE"), 32768},
    {bStringHashConst("LANGUAGE_HELP_CHINESE"), 131072},    {bStringHashConst("LANGUAGE_TITLE_JAPANESE"), 131072},
    {bStringHashConst("LANGUAGE_BUTTONS_JAPANESE"), 32768}, {bStringHashConst("LANGUAGE_HELP_JAPANESE"), 131072},
    {bStringHashConst("LANGUAGE_FONT_KOREAN"), 262144},     {bStringHashConst("LANGUAGE_FONT_CHINESE"), 262144},
    {bStringHashConst("LANGUAGE_FONT_JAPANESE"), 262144},
};

const uint32_t kOrdinalSuffixLabels[10] = {0x7447C0E3u, 0xBC4CE12Fu, 0x63EB6A03u, 0xBD498562u, 0x46573B3Fu,
                                           0xBC4CAE38u, 0xBD383957u, 0xE2AB0284u, 0x438DA7C0u, 0xBCDD9448u};

int sCurrentLanguage = -1;

uint32_t ReadU32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Entry (row, c) of a character map, c in 0x80..0xFF.
uint16_t MapEntry(const uint8_t *map, int row, int c)
{
    uint16_t v;
    // Two 16-bit values come before the rows, and each row has 128 entries. Row 1 with byte 0xE9
    // is entry 2 + 128 + 105 = 235, at byte 470. With c below 0x80 the entry would fall before its
    // row.
    std::memcpy(&v, map + 2 * (2 + 128 * row + (c - 128)), 2);
    return v;
}

int PartCount(const uint32_t *list)
{
    int n = 0;
    while (n < 8 && list[n] != 0)
        n++;
    return n;
}

const LanguageRow *CurrentRow()
{
    // SetCurrentLanguage stores any number, so the range is tested here.
    return sCurrentLanguage >= 0 && sCurrentLanguage < LANGUAGE_COUNT ? &kLanguages[sCurrentLanguage] : nullptr;
}

void LoadPart(LanguageTextures *t, int part)
{
    if (t->Loaded[part])
        return;
    eLoadStreamingTextures(t->Parts[part], PartCount(t->Parts[part]), nullptr, nullptr, LANGUAGE_POOL);
    // Set once the load has been asked for, not when it has ended; LoadLanguageResources does the
    // waiting.
    t->Loaded[part] = 1;
}

void UnloadPart(LanguageTextures *t, int part)
{
    if (!t->Loaded[part])
        return;
    eUnloadStreamingTextures(t->Parts[part], PartCount(t->Parts[part]));
    t->Loaded[part] = 0;
}

bool BundlesIdle(void *)
{
    return IsResourceLoadingIdle();
}

} // namespace

const char *GetLanguageName(int id)
{
    return id >= 0 && id < LANGUAGE_COUNT ? kLanguages[id].Name : "UNKNOWN";
}

const char *GetLanguageBundleName(int id)
{
    return id >= 0 && id < LANGUAGE_COUNT ? kLanguages[id].Bundle : nullptr;
}

int GetCurrentLanguage()
{
    return sCurrentLanguage;
}

void SetCurrentLanguage(int language)
{
    sCurrentLanguage = language;
}

void SetFrontEndLanguage(int languageId)
{
    SetCurrentLanguage(languageId < 0 ? 0 : languageId);
}

// The text of record i, or of the first of the records before it with the same label: a label
// given more than one text shows its first.
static const char *FirstTextOfLabel(const LanguageTable &t, uint32_t i)
{
    const uint32_t label = ReadU32(t.Labels + i * 8);
    // Equal labels lie side by side because the table is sorted. For labels 5, 9, 9, 9 and i = 3
    // this walks back to record 1.
    while (i > 0 && ReadU32(t.Labels + (i - 1) * 8) == label)
        i--;
    // A record is 8 bytes: the label, then the offset of its text in Strings. The result points
    // into the table and is no copy, so it must not be kept past the release of the bundle.
    return t.Strings + ReadU32(t.Labels + i * 8 + 4);
}

// A bisection over the sorted label records with unsigned comparisons. With no table loaded
// (count 0) nothing is read.
const char *FindLanguageString(uint32_t label)
{
    const LanguageTable &t = GetLanguageTable();
    if (t.Count == 0)
        return nullptr;
    uint32_t lo = 0, hi = t.Count - 1, mid = hi / 2;
    const uint8_t *r = t.Labels;
    while (ReadU32(r + mid * 8) != label)
    {
        // mid rounds down and never reaches hi while lo is below it, so both ends are compared
        // once the span is small. With labels 10, 20, 30, 40, 50 and 50 wanted, mid goes from
        // record 2 to 3, and record 4 is found here as hi.
        if (hi - lo <= 2)
        {
            if (ReadU32(r + lo * 8) == label)
                return FirstTextOfLabel(t, lo);
            if (ReadU32(r + hi * 8) == label)
                return FirstTextOfLabel(t, hi);
        }
        // Only neighbours are left and both were compared above. Looking for 45 in the same table,
        // lo and mid meet at record 3 and the label is missing.
        if (mid == lo)
            return nullptr;
        if (ReadU32(r + mid * 8) > label)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    return FirstTextOfLabel(t, mid);
}

const char *GetLanguageString(uint32_t label)
{
    const char *text = FindLanguageString(label);
    return text != nullptr ? text : FindLanguageString(LANGUAGE_FALLBACK_LABEL);
}

void CopyLanguageString(char *buffer, int length, uint32_t label)
{
    if (buffer == nullptr || length <= 0)
        return;
    const char *text = GetLanguageString(label);
    int i = 0;
    for (; text != nullptr && i < length - 1 && text[i] != 0; i++)
        buffer[i] = text[i];
    buffer[i] = 0;
}

uint32_t GetOrdinalSuffixLabel(int position)
{
    // 10 shares the label of last digit 9, while 20 and 30 take entry 0.
    if (position == 10)
        return 0xBCDD9448u;
    const int digit = position % 10;
    // The remainder has the sign of the position, so -3 gives -3 and is turned into entry 3.
    return kOrdinalSuffixLabels[digit < 0 ? -digit : digit];
}

const char *GetOrdinalSuffix(int position)
{
    return GetLanguageString(GetOrdinalSuffixLabel(position));
}

bool ConvertToFEChars(const uint8_t *map, wchar16 *out, int count, const char *text)
{
    if (out == nullptr || count <= 0)
        return false;
    bool known = true;
    int n = 0;
    const uint8_t *p = (const uint8_t *)(text != nullptr ? text : "");
    while (n < count - 1 && *p != 0)
    {
        const uint8_t b = *p++;
        uint32_t c = b;
        if (b >= 0x80)
        {
            // Row 1 decides: 128 and up is the character itself, 0 keeps the byte, and 1 to 127
            // names the row for the next byte. If the entry is 5 and 0xA1 follows, the character
            // is entry 2 + 640 + 33 = 675 of the map, and two bytes fill one place in `out`.
            const uint16_t v = MapEntry(map, 1, b);
            if (v >= 128)
                c = v;
            else if (v != 0)
            {
                // A lead byte: the next byte picks the character in row v. The terminator is never
                // taken as that byte: the text ends with the unknown character.
                const uint8_t d = *p;
                if (d == 0)
                    c = 0;
                else
                {
                    p++;
                    // The second byte is used up even when it is below 0x80, so the pair yields a
                    // single '_'.
                    c = d >= 0x80 ? MapEntry(map, v, d) : 0;
                }
            }
        }
        if (c == 0)
        {
            c = '_';
            known = false;
        }
        out[n++] = (wchar16)c;
    }
    out[n] = 0;
    return known;
}

bool ConvertTextToFE(wchar16 *out, int count, const char *text)
{
    const LanguageTable &t = GetLanguageTable();
    if (t.Map != nullptr)
        return ConvertToFEChars(t.Map, out, count, text);
    if (out == nullptr || count <= 0)
        return false;
    int n = 0;
    for (const uint8_t *p = (const uint8_t *)(text != nullptr ? text : ""); n < count - 1 && *p != 0; p++)
        out[n++] = *p;
    out[n] = 0;
    return true;
}

bool ConvertLanguageTextToFE(wchar16 *out, int count, uint32_t label)
{
    const char *text = FindLanguageString(label);
    if (text == nullptr)
    {
        if (out != nullptr && count > 0)
            out[0] = 0;
        return false;
    }
    // The result is not passed on: true means that the label has a text, even if some of its
    // characters became '_'.
    ConvertTextToFE(out, count, text);
    return true;
}

bool ConvertUTF8ToFEChars(wchar16 *out, int count, const char *utf8)
{
    if (out == nullptr || count <= 0)
        return false;
    bool valid = true;
    int n = 0;
    const uint8_t *p = (const uint8_t *)(utf8 != nullptr ? utf8 : "");
    while (n < count - 1 && *p != 0)
    {
        // A terminator never passes as a continuation byte, and the tests stop at the first
        // failure, so a form cut off by the end of the text reads nothing beyond it.
        const uint8_t b = p[0];
        if (b < 0x80)
        {
            out[n++] = b;
            p++;
        }
        else if ((b & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80)
        {
            // The mask drops the marker bits of the lead byte: for 0xC3 0xA9, 0x30C0 & 0x7FF is
            // 0xC0, and with 0x29 that makes 0xE9.
            out[n++] = (wchar16)(((b * 64) & 0x7FF) | (p[1] & 0x3F));
            p += 2;
        }
        else if ((b & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
        {
            uint32_t v = ((b & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            // 0xFF80 to 0xFFFF are folded to 0x80 to 0xFF: the bytes EF BF A9 decode to 0xFFE9 and
            // are stored as 0xE9.
            if (v >= 0xFF80)
                v &= 0xFF;
            out[n++] = (wchar16)v;
            p += 3;
        }
        else
        {
            out[n++] = b;
            p++;
            valid = false;
        }
    }
    out[n] = 0;
    return valid;
}

void ConvertFEToChars(char *out, int count, const wchar16 *text)
{
    if (out == nullptr || count <= 0)
        return;
    int n = 0;
    for (const wchar16 *p = text; p != nullptr && *p != 0 && n < count - 1; p++)
    {
        // Seen as signed, 0xFFE9 is -23 and is kept as byte 0xE9, while 0x00E9 is 233 and is
        // dropped.
        const int16_t v = (int16_t)*p;
        if (v >= -128 && v <= 127)
            out[n++] = (char)(uint8_t)*p;
    }
    out[n] = 0;
}

int GetLanguageMemoryPoolSize(int territory)
{
    const LanguageTextures *t = kLanguages[territory == 2 ? 8 : 0].Textures;
    int sum = 0;
    for (int i = 0; i < 8 && t->Parts[0][i] != 0; i++)
        for (const TextureSize &s : kTextureSizes)
            if (s.Hash == t->Parts[0][i])
                sum += s.Bytes;
    // Only part 0 counts in the sum, and the total is rounded down to a multiple of 64. Territory
    // 2 gives 225528 + 131072 = 356600, so 356544; the others give 289784 + 65536 = 355320, so
    // 355264.
    return ((territory == 2 ? 225528 : 289784) + sum) & ~63;
}

void InitLanguageMemory(int territory)
{
    // An existing pool is kept. If the memory cannot be had there is no pool, and the bundle later
    // goes to pool 0.
    if (LANGUAGE_POOL != 0 && bGetMemoryPool(LANGUAGE_POOL) == nullptr)
    {
        const int size = GetLanguageMemoryPoolSize(territory);
        void *memory = bMalloc(size, 0);
        if (memory != nullptr)
            bInitMemoryPool(LANGUAGE_POOL, memory, size, "LanguageMemoryPool");
    }
    if (eLoadStreamingTexturePack(LANGUAGE_TEXTURE_PACK, nullptr, nullptr, 0))
        eWaitForStreamingTexturePack(LANGUAGE_TEXTURE_PACK);
}

// Zero for a part means release it, not leave it alone, so each call states the whole set wanted.
// Part 2 comes before part 1 in the arguments.
bool LoadLanguageResources(int bundleAndPart0, int part2, int part1, int wait)
{
    const LanguageRow *row = CurrentRow();
    if (row == nullptr)
        return false;
    LanguageTextures *t = row->Textures;
    // The bundle is found by its name each time: bundles may be cleared behind this module's back.
    ResourceFile *bundle = FindResourceFile(row->Bundle);
    // The releases all come before the first load, so that the room they give back is there for
    // it.
    if (!bundleAndPart0)
    {
        if (bundle != nullptr)
            UnloadResourceFile(bundle);
        UnloadPart(t, 0);
    }
    if (!part2)
        UnloadPart(t, 2);
    if (!part1)
        UnloadPart(t, 1);
    if (bundleAndPart0)
    {
        if (bundle == nullptr)
        {
            bundle = CreateResourceFile(row->Bundle, RESOURCE_CATEGORY_GLOBAL, 0, 0, 0);
            if (bundle != nullptr)
            {
                // The bundle goes to the language pool unless it cannot hold it.
                const int pool =
                    bGetMemoryPool(LANGUAGE_POOL) != nullptr && bLargestMalloc(LANGUAGE_POOL) >= bundle->Size + 128
                        ? LANGUAGE_POOL
                        : 0;
                bundle->SetAllocationInfo(pool | 0x2000, row->Bundle);
                bundle->BeginLoad(nullptr, nullptr);
                if (wait)
                {
                    ServiceResourceFiles();
                    bWaitForReads(BundlesIdle, nullptr, READ_WAIT_BUNDLES, "the language bundle");
                }
            }
        }
        LoadPart(t, 0);
    }
    if (part2)
        LoadPart(t, 2);
    if (part1)
        LoadPart(t, 1);
    // The answer tells of the texture pack alone, and a pack that is not open is not waited for.
    if (!wait || !eIsStreamingTexturePackOpen(LANGUAGE_TEXTURE_PACK))
        return true;
    return eWaitForStreamingTexturePack(LANGUAGE_TEXTURE_PACK);
}
