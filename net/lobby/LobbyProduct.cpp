/*
 * Supplies the fixed words that identify the game and looks up its stock codes by territory and
 * language. BuildLobbyVersionRecord gathers these, together with the values read through
 * gLobbyGameLinks, into one tagged text record in the caller's buffer. Optional values that come
 * back null leave their tag out.
 */
#include "net/lobby/LobbyProduct.h"

#include "net/lib/NetLibrary.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameLinks.h"

#include <cstdio>
#include <cstring>

const char *GetProductWord()
{
    return "qrv";
}

const char *GetPlatformWord()
{
    return "pc";
}

const char *GetProductTitle()
{
    return "Vexorun";
}

static bool IsEuropean(int territory)
{
    // Must agree with the null gaps in kOthers (1 and 5 to 9), which stand for the territories
    // handled by language.
    return territory == 1 || (territory >= 5 && territory <= 9);
}

const char *GetTerritoryStockCodeFor(int territory, int language)
{
    static const char *const kEuropean[7] = {"VXR-EU-EN", "VXR-EU-FR", "VXR-EU-DE", "VXR-EU-IT",
                                              "VXR-EU-ES", "VXR-EU-NL", "VXR-EU-ND"};
    static const char *const kOthers[13] = {"VXR-US", nullptr, "VXR-KR", "VXR-JP", "VXR-TW", nullptr, nullptr,
                                            nullptr,  nullptr, nullptr,  "VXR-KR", "VXR-CN", "VXR-TH"};
    if (IsEuropean(territory))
    {
        if (language < 0 || language > 7) return nullptr;
        // Language 7 shares entry 6, so territory 5 with language 7 gives "VXR-EU-ND", while
        // territory 10 ignores the language and gives "VXR-KR".
        return kEuropean[language == 7 ? 6 : language];
    }
    if (territory < 0 || territory > 12) return nullptr;
    return kOthers[territory];
}

const char *GetTerritoryStockCode()
{
    return GetTerritoryStockCodeFor(gLobbyGameLinks.Territory(), gLobbyGameLinks.FrontEndLanguage());
}

const char *GetTerritoryProductCode()
{
    return gLobbyGameLinks.ProductCode();
}

int BuildLobbyVersionRecord(char *out, int capacity)
{
    if (out == nullptr || capacity < 1) return 0;
    // The setters work on text already in the buffer and strlen measures it at the end, so it must
    // start as an empty string.
    out[0] = 0;
    TagFieldSetString(out, capacity, "REGN", gLobbyGameLinks.RegionCode());
    TagFieldSetInt(out, capacity, "CLST", 116183);
    TagFieldSetInt(out, capacity, "NETV", 6);
    const char *country = gLobbyGameLinks.CountryCode();
    if (country != nullptr) TagFieldSetString(out, capacity, "FROM", country);
    const char *language = gLobbyGameLinks.LanguageCode();
    if (language != nullptr) TagFieldSetString(out, capacity, "LANG", language);
    TagFieldSetString(out, capacity, "MID", NetMachineId());
    char text[64];
    std::snprintf(text, sizeof(text), "%s-%s-%s", GetProductWord(), GetPlatformWord(), "2005");
    TagFieldSetString(out, capacity, "PROD", text);
    // Starts empty so that the VERS text stays well formed even if VersionText writes nothing.
    char version[16] = "";
    gLobbyGameLinks.VersionText(version, sizeof(version));
    std::snprintf(text, sizeof(text), "%s/%s-%s", GetPlatformWord(), version, "Oct 17 2004");
    TagFieldSetString(out, capacity, "VERS", text);
    const char *product = GetTerritoryProductCode();
    if (product != nullptr) TagFieldSetString(out, capacity, "PCOD", product);
    const char *stock = GetTerritoryStockCode();
    if (stock != nullptr) TagFieldSetString(out, capacity, "SKU", stock);
    return (int)std::strlen(out);
}
