#include "tools/DemoCareerEngageScreens.h"

#include "tools/DemoPackageParts.h"

#include <cstdio>
#include <cstring>

using namespace DemoPackageParts;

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

// The phone: categories, the subject and sender formats and the delete question.
const Text kPhoneTexts[] = {
    {0xC06E138Au, "NEW MESSAGES", "NEUE NACHRICHTEN"},
    {0xF8CB19A3u, "CREW", "CREW"},
    {0x06F8E5BFu, "RACES", "RENNEN"},
    {0xE2442059u, "SHOPS", "L\xc4" "DEN"},
    {0x4B5DE3E9u, "%s", "%s"},
    {0x9F29D70Du, "FROM: %s", "VON: %s"},
    {0xF0A6E6B5u, "DELETE THIS MESSAGE?", "DIESE NACHRICHT ENTFERNEN?"},
};

const uint32_t kPadUp = 0x72619778u, kPadDown = 0x911C0A4Bu, kPadLeft = 0x9120409Eu, kPadRight = 0xB5971BF1u,
               kPadAccept = 0x406415E3u, kPadBack = 0x911AB364u, kPadButton1 = 0xC519BFC0u,
               kPadLTrigger = 0x5073EF13u, kPadRTrigger = 0xD9FEEC59u;

char *Numbered(char (&name)[40], const char *format, int n)
{
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

// The phone's frame: a dark handset with its title and sender lines.
void PhoneFrame(FEngPackageDesc &p, uint32_t &guid)
{
    p.Objects.push_back(Backdrop(0xE0101820u));
    p.Objects.back().GUID = guid++;
    p.Objects.push_back(Placed(1, guid++, "PhoneBody", 0, 0, 0, 420, 400, 0xF0203040u, 1));
    p.Objects.push_back(Label(guid++, "Title", 0x2C167533u, 0, -170, 0, "", kTitleFont, kCentreAcross));
    p.Objects.push_back(Label(guid++, "Sender", 0xFECED617u, 0, -140, 0, "", kSmallFont, kCentreAcross));
    PassToScreen(p, {kPadUp, kPadDown, kPadLeft, kPadRight, kPadAccept, kPadBack, kPadButton1, kPadLTrigger,
                     kPadRTrigger});
}

FEngPackageDesc MailboxPackage(const char *name)
{
    FEngPackageDesc p = ShellBase(name);
    uint32_t guid = 1;
    PhoneFrame(p, guid);
    char n[40];
    // The category row with its arrows, the list's ten rows with their icons and highlights,
    // the row arrows and the list's frame.
    p.Objects.push_back(Label(guid++, "Category", 0x980822B3u, 0, -110, 0, "", kBodyFont, kCentreAcross));
    RowLooks(p.Objects.back(), 0xFFFFFFFFu);
    for (const char *script : {"Show", "Hide"}) p.Objects.back().Scripts.push_back(Script(script, 0));
    const struct
    {
        const char *Name;
        uint32_t Hash;
        float X, Y;
    } marks[] = {{"CategoryLeft", 0x54049A3Du, -150, -110}, {"CategoryRight", 0xD506A970u, 150, -110},
                 {"ListFrame", 0x31CF7EC2u, 0, 20}, {"ListHelp", 0x7D8C9EE7u, 0, 180}};
    for (const auto &m : marks)
    {
        p.Objects.push_back(Placed(1, guid++, m.Name, m.Hash, m.X, m.Y, m.Hash == 0x31CF7EC2u ? 380 : 16,
                                   m.Hash == 0x31CF7EC2u ? 250 : 16, 0x80406080u, 1));
        p.Objects.back().Scripts.push_back(Script("Show", 0));
        p.Objects.back().Scripts.push_back(Script("Hide", 0));
    }
    for (int i = 1; i <= 10; i++)
    {
        const float y = -85.0f + 24.0f * (float)(i - 1);
        p.Objects.push_back(Placed(1, guid++, Numbered(n, "HIGH_LIGHT_%d", i), 0, 10, y, 340, 22, 0x00FFFFFFu, 1));
        RowLooks(p.Objects.back(), 0x60FFFFFFu);
        p.Objects.push_back(Label(guid++, Numbered(n, "MESSAGE_TEXT_%d", i), 0, -140, y, 0, "", kBodyFont,
                                  kLeftCentredDown));
        p.Objects.push_back(Placed(1, guid++, Numbered(n, "ENGAGE_PHONE_ICON_%d", i), 0, -165, y, 16, 16,
                                   0xFF0E9C0Eu, 0));
    }
    p.Objects.push_back(Placed(1, guid++, "UP_ARROW", 0, 180, -85, 16, 16, 0xFFFFFFFFu, 0));
    p.Objects.push_back(Placed(1, guid++, "DOWN_ARROW", 0, 180, 131, 16, 16, 0xFFFFFFFFu, 0));
    return p;
}

FEngPackageDesc MessagePackage(const char *name)
{
    FEngPackageDesc p = ShellBase(name);
    uint32_t guid = 1;
    PhoneFrame(p, guid);
    char n[40];
    for (int i = 1; i <= 10; i++)
        p.Objects.push_back(Label(guid++, Numbered(n, "Body_Text_%d", i), 0, -180, -100.0f + 24.0f * (float)(i - 1),
                                  0, "", kBodyFont, kLeftCentredDown));
    // The body lines' width: the first line's box.
    p.Objects[p.Objects.size() - 10].Start = FEngObjectStart(2, -180, -100, 5.0f, 360, 22, 0xFFFFFFFFu);
    ScrollBar(p, guid, "SideScrollBar", 190, -100, 240);
    return p;
}

} // namespace

bool IsDemoCareerEngagePackage(const char *name)
{
    return std::strcmp(name, "UI_SMS_Mailbox.fng") == 0 || std::strcmp(name, "UI_EngageMessageDialog.fng") == 0;
}

FEngPackageDesc DemoCareerEngagePackage(const char *name)
{
    if (std::strcmp(name, "UI_SMS_Mailbox.fng") == 0) return MailboxPackage(name);
    return MessagePackage(name);
}

void AddDemoCareerEngageStrings(LanguageDesc &language, bool german)
{
    for (const Text &t : kWorldMapTexts) language.Strings.push_back({t.Label, german ? t.German : t.English});
    for (const Text &t : kPhoneTexts) language.Strings.push_back({t.Label, german ? t.German : t.English});
}
