#include "tools/LanguageWriter.h"

#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "feng/text/LanguageChunk.h"
#include "tools/ByteWriter.h"

#include <algorithm>

void LanguageMapDesc::Set(int row, uint8_t byte, uint16_t character)
{
    const size_t at = 2 + 128 * (size_t)row + (byte - 128);
    if (Words.size() <= at)
        Words.resize(2 + 128 * ((size_t)row + 1), 0);
    Words[at] = character;
}

std::vector<uint8_t> BuildLanguagePayload(const LanguageDesc &language)
{
    std::vector<LanguageStringDesc> sorted = language.Strings;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LanguageStringDesc &a, const LanguageStringDesc &b) { return a.Label < b.Label; });
    ByteWriter b;
    const uint32_t labels = 16;
    const uint32_t strings = labels + 8 * (uint32_t)sorted.size();
    uint32_t offset = 0;
    b.WriteU32(0); // the map's offset, patched below
    b.WriteU32((uint32_t)sorted.size());
    b.WriteU32(labels);
    b.WriteU32(strings);
    for (const LanguageStringDesc &s : sorted)
    {
        b.WriteU32(s.Label);
        b.WriteU32(offset);
        offset += (uint32_t)s.Text.size() + 1;
    }
    for (const LanguageStringDesc &s : sorted)
        b.WriteBytes(s.Text.c_str(), s.Text.size() + 1);
    while (b.Size() % 2 != 0)
        b.WriteU8(0);
    b.PatchU32(0, (uint32_t)b.Size());
    for (uint16_t w : language.Map.Words)
        b.WriteU16(w);
    return b.Bytes();
}

void AddLanguageChunk(ChunkWriter &w, const LanguageDesc &language)
{
    const std::vector<uint8_t> payload = BuildLanguagePayload(language);
    w.AddChunk(BCHUNK_LANGUAGE, payload.data(), payload.size());
}

LanguageDesc DemoLanguage(const char *name)
{
    const bool german = std::string(name) == "GERMAN";
    LanguageDesc l;
    auto add = [&l](uint32_t label, const char *text) { l.Strings.push_back({label, text}); };
    add(0xC01A6F63u, german ? "TEXT FEHLT" : "MISSING TEXT");
    add(1593, "OK");
    add(63344, german ? "JA" : "YES");
    add(1564, german ? "NEIN" : "NO");
    add(0x541389E5u, german ? "ABBRECHEN" : "CANCEL");
    const char *const suffixes[10] = {"TH", "ST", "ND", "RD", "TH", "TH", "TH", "TH", "TH", "TH"};
    const uint32_t suffixLabels[10] = {0x7447C0E3u, 0xBC4CE12Fu, 0x63EB6A03u, 0xBD498562u, 0x46573B3Fu,
                                       0xBC4CAE38u, 0xBD383957u, 0xE2AB0284u, 0x438DA7C0u, 0xBCDD9448u};
    for (int i = 0; i < 10; i++)
        add(suffixLabels[i], german ? "." : suffixes[i]);
    add(FEHashUpper("HELP_MAIN_MENU"), german ? "W\xc4HLE EIN RENNEN.^ZUR\xdc" "CK MIT ESC."
                                              : "CHOOSE A RACE.^PRESS ESC TO GO BACK.");
    add(FEHashUpper("DIALOG_QUIT_GAME"), german ? "SPIEL BEENDEN?" : "QUIT THE GAME?");
    add(FEHashUpper("DIALOG_SAVE_FAILED"), german ? "SPEICHERN FEHLGESCHLAGEN." : "THE SAVE FAILED.");
    add(FEHashUpper("DEFAULT_PLAYER_NAME_1"), "PLAYER 1");
    add(FEHashUpper("DEFAULT_PLAYER_NAME_2"), "PLAYER 2");
    // The main menu's choices and the on-screen keyboard's control keys.
    add(FEHashUpper("MAIN_FREE_ROAM"), german ? "FREIE FAHRT" : "FREE ROAM");
    add(FEHashUpper("MAIN_FREE_ROAM_DESC"), german ? "FAHR DURCH DIE STADT." : "DRIVE AROUND THE CITY.");
    add(FEHashUpper("MAIN_QUICK_RACE"), german ? "SCHNELLES RENNEN" : "QUICK RACE");
    add(FEHashUpper("MAIN_QUICK_RACE_DESC"), german ? "EIN RENNEN SOFORT." : "A RACE RIGHT NOW.");
    add(FEHashUpper("MAIN_ONLINE"), "ONLINE");
    add(FEHashUpper("MAIN_ONLINE_DESC"), german ? "GEGEN ANDERE FAHRER." : "RACE OTHER DRIVERS.");
    add(FEHashUpper("MAIN_OPTIONS"), german ? "OPTIONEN" : "OPTIONS");
    add(FEHashUpper("MAIN_OPTIONS_DESC"), german ? "SPIEL EINSTELLEN." : "SET THE GAME UP.");
    const uint32_t keyboardLabels[5] = {0x0E00AF3Fu, 0x0E0204F4u, 0x0E013D55u, 0xCF4E278Cu, 0xCF52681Au};
    const char *const keyboardTexts[2][5] = {{"DELETE", "DONE", "CAPS", "SHIFT", "SPACE"},
                                             {"L\xd6SCHEN", "FERTIG", "FESTSTELL", "UMSCHALT", "LEER"}};
    for (int i = 0; i < 5; i++)
        add(keyboardLabels[i], keyboardTexts[german ? 1 : 0][i]);
    // One character through the map's row 1 and one double-byte character (lead 0x81, row 2).
    add(FEHashUpper("DEMO_MAPPED_TEXT"), german ? "STRA\xdf" "E \x81\xa1" : "TRADE\x99 \x81\xa1");
    l.Map.SetSingle(0x99, 0x2122);
    l.Map.SetSingle(0xC4, 0x00C4);
    l.Map.SetSingle(0xDC, 0x00DC);
    l.Map.SetSingle(0xDF, 0x00DF);
    l.Map.SetLead(0x81, 2);
    l.Map.Set(2, 0xA1, 0x3042);
    return l;
}

LanguageTableFixture::LanguageTableFixture(const LanguageDesc &language)
{
    ChunkWriter w;
    AddLanguageChunk(w, language);
    mBytes = w.Bytes().Bytes();
    LanguageChunk::Load((bChunk *)mBytes.data());
    const uint8_t *labels = GetLanguageTable().Labels;
    mLoaded = labels >= mBytes.data() && labels < mBytes.data() + mBytes.size();
}

LanguageTableFixture::~LanguageTableFixture()
{
    LanguageChunk::Unload((bChunk *)mBytes.data());
}
