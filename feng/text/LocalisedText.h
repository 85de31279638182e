#pragma once
// Localised text: the language list, the current language, look-ups of texts by label hash in the
// loaded language table (with the fallback text for missing labels), the conversions of language
// text and UTF-8 text into the front end's 16-bit characters, and the language resources (the
// language memory pool, the language bundle and its textures).
#include "base/bString.h"

#include <cstdint>

enum
{
    LANGUAGE_COUNT = 11,
    LANGUAGE_POOL = 5,
};

const uint32_t LANGUAGE_FALLBACK_LABEL = 0xC01A6F63u;

// The language's name ("ENGLISH" for 0 ... "JAPANESE" for 10), "UNKNOWN" for any other id.
const char *GetLanguageName(int id);
// The language's bundle ("LANGUAGES\ENGLISH.BIN" ...), null for any other id.
const char *GetLanguageBundleName(int id);
const char *const LANGUAGE_TEXTURE_PACK = "LANGUAGES\\LANGUAGETEXTURES.BIN";

// The current language id: -1 until the player's language is chosen.
int GetCurrentLanguage();
void SetCurrentLanguage(int language);
// Applies the install language id to the front end: it becomes the current
// language (the install ids and the front end's numbers are the same).
void SetFrontEndLanguage(int languageId);

// The text of a label in the loaded table; null when it has none, or no table is loaded.
const char *FindLanguageString(uint32_t label);
// The text of a label, or that of the fallback label when it is missing (null when that is
// missing too).
const char *GetLanguageString(uint32_t label);
// The text (with fallback) copied into buffer: at most length - 1 characters and a terminator;
// an empty text when neither is found.
void CopyLanguageString(char *buffer, int length, uint32_t label);
// The label of the ordinal suffix of a race position (its last digit picks one of ten; 10 has
// its own) and its text with fallback.
uint32_t GetOrdinalSuffixLabel(int position);
const char *GetOrdinalSuffix(int position);

// Converts 8-bit language text through a character map (the loaded table's, see LanguageChunk.h)
// into at most count - 1 characters and a terminator. Bytes below 0x80 are copied; others go
// through the map's row 1, which gives the character, keeps the byte (entry 0), or makes it the
// lead byte of a double-byte character found in the named row. A character the map does not
// know becomes '_'. True when every character was known.
bool ConvertToFEChars(const uint8_t *map, wchar16 *out, int count, const char *text);
// Language text to 16-bit characters through the loaded map, or by widening each byte when no
// table is loaded.
bool ConvertTextToFE(wchar16 *out, int count, const char *text);
// The label's text (no fallback) converted; false (and an empty text) when it is missing.
bool ConvertLanguageTextToFE(wchar16 *out, int count, uint32_t label);
// UTF-8 text to 16-bit characters (one-, two- and three-byte forms; at most count - 1 characters
// and a terminator). A byte that starts no valid form is copied as its own value; false then.
bool ConvertUTF8ToFEChars(wchar16 *out, int count, const char *utf8);
// 16-bit text to 8-bit: characters that are -128..127 as signed 16-bit numbers are kept (as their
// low byte), all others dropped; at most count - 1 characters and a terminator.
void ConvertFEToChars(char *out, int count, const wchar16 *text);

// At start-up: sizes and makes "LanguageMemoryPool" (pool 5) for the territory (2 sizes it for
// Korean) and opens the language texture pack.
void InitLanguageMemory(int territory);
// The bytes the language pool gets for a territory.
int GetLanguageMemoryPoolSize(int territory);
// Loads or releases the current language's resources: the bundle with the textures of part 0,
// the textures of part 2 and of part 1; with the wait flag it waits for them and returns whether
// the texture pack finished (true without the wait flag).
bool LoadLanguageResources(int bundleAndPart0, int part2, int part1, int wait);
