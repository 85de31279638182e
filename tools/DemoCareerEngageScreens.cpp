#include "tools/DemoCareerEngageScreens.h"

#include <cstring>

namespace
{

struct Text
{
    uint32_t Label;
    const char *English;
    const char *German;
};

// The in-game world map: its two views, the legend categories not named elsewhere and the
// destination questions.
const Text kWorldMapTexts[] = {
    {0xD00905F2u, "WHOLE CITY", "GANZE STADT"},
    {0xB46377BCu, "ZEZ RACE", "ZEZ-RENNEN"},
    {0x2E37E28Bu, "SHOWCASE", "FOTOSHOOTING"},
    {0xB4636FA7u, "SUV RACE", "SUV-RENNEN"},
    {0x373DAD1Au, "PAINT SHOP", "LACKIEREREI"},
    {0x40C7F697u, "PARTS SHOP", "TEILEHANDEL"},
    {0xB46342BAu, "CAR AUDIO", "CAR-HIFI"},
    {0xD6F5819Bu, "PERFORMANCE SHOP", "TUNINGWERKSTATT"},
    {0x93FF4A6Eu, "CAR LOT", "AUTOHANDEL"},
    {0x9D53BD10u, "CRIB", "BUDE"},
    {0x63477036u, "SET THIS PLACE AS YOUR DESTINATION?", "DIESEN ORT ALS ZIEL SETZEN?"},
    {0x12C23B2Cu, "YOU ALREADY HAVE A DESTINATION. CLEAR IT?", "DU HAST SCHON EIN ZIEL. ENTFERNEN?"},
};

} // namespace

bool IsDemoCareerEngagePackage(const char *)
{
    return false;
}

FEngPackageDesc DemoCareerEngagePackage(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    return p;
}

void AddDemoCareerEngageStrings(LanguageDesc &language, bool german)
{
    for (const Text &t : kWorldMapTexts) language.Strings.push_back({t.Label, german ? t.German : t.English});
}
