#include "tools/DemoCareerEngageScreens.h"

#include "feng/input/FEPadMessages.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>

using namespace DemoPackageParts;

namespace
{

// The in-game world map: its two views, the legend categories not named elsewhere and the
// destination questions.
const DemoLabel kWorldMapTexts[] = {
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
    // The help bar's caption of the map's destination key, without a destination and with one.
    {0x43512519u, "SET DESTINATION", "ZIEL SETZEN"},
    {0x11159F62u, "CLEAR DESTINATION", "ZIEL L\xd6SCHEN"},
};

// The phone: categories, the subject and sender formats and the delete question.
const DemoLabel kPhoneTexts[] = {
    {0xC06E138Au, "NEW MESSAGES", "NEUE NACHRICHTEN"},
    {0xF8CB19A3u, "CREW", "CREW"},
    {0x06F8E5BFu, "RACES", "RENNEN"},
    {0xE2442059u, "SHOPS", "L\xc4" "DEN"},
    {0x4B5DE3E9u, "%s", "%s"},
    {0x9F29D70Du, "FROM: %s", "VON: %s"},
    {0xF0A6E6B5u, "DELETE THIS MESSAGE?", "DIESE NACHRICHT ENTFERNEN?"},
};

// The engage dialogs: race titles by kind and class, the shops' texts and buttons, the failed
// task and the shop pictures' titles.
const DemoLabel kEngageTexts[] = {
    {0x17EA64F8u, "%s", "%s"},
    {0x9B39C122u, "CIRCUIT RACE", "RUNDSTRECKENRENNEN"},
    {0x9EC5F82Fu, "SPRINT RACE", "SPRINTRENNEN"},
    {0x57F833ADu, "STREET X RACE", "STREET-X-RENNEN"},
    {0xE45A7387u, "DRAG RACE", "DRAGRENNEN"},
    {0x3A10A7C2u, "DRIFT CONTEST", "DRIFTWETTBEWERB"},
    {0x80B8267Cu, "ZEZ CHALLENGE", "ZEZ-HERAUSFORDERUNG"},
    {0x0F037A7Bu, "SPONSOR CIRCUIT", "SPONSOR-RUNDKURS"},
    {0x07216A68u, "SPONSOR SPRINT", "SPONSOR-SPRINT"},
    {0xC5F7902Cu, "SPONSOR STREET X", "SPONSOR-STREET-X"},
    {0x3D6A70E6u, "SPONSOR DRAG", "SPONSOR-DRAG"},
    {0xB5205101u, "SPONSOR DRIFT", "SPONSOR-DRIFT"},
    {0x78D5F70Fu, "ENTER", "BETRETEN"},
    {0x6E3CDA8Eu, "CAR AUDIO: LOUDER IS BETTER.", "CAR-HIFI: LAUTER IST BESSER."},
    {0x054B17DCu, "LISTEN", "ANSPIELEN"},
    {0xB80E6A27u, "MORE POWER FOR YOUR CAR.", "MEHR LEISTUNG F\xdcR DEIN AUTO."},
    {0x62AE717Du, "A NEW COAT OF PAINT.", "EINE NEUE LACKIERUNG."},
    {0xB285FD2Bu, "BODY KITS, SPOILERS AND RIMS.", "BODYKITS, SPOILER UND FELGEN."},
    {0xC4DF3B44u, "TIME IS UP. TRY AGAIN?", "DIE ZEIT IST UM. NOCH EINMAL?"},
    {0x039DF715u, "RETRY", "NOCHMAL"},
    {0x34C1D90Fu, "PERFORMANCE SHOP", "LEISTUNGSWERKSTATT"},
    {0x6EB0ECCBu, "BODY SHOP", "KAROSSERIEWERKSTATT"},
    {0xF83505E5u, "PAINT SHOP", "LACKIERWERKSTATT"},
};

const uint32_t kPadButton1 = FE_PAD_BUTTON0 + 1;

char *Numbered(char (&name)[40], const char *format, int n)
{
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

// A text object a screen fills, known by its hash, centred across its position.
struct TextSpot
{
    const char *Name;
    uint32_t Hash;
    float X, Y;
    uint32_t Font;
};
void AddTexts(FEngPackageDesc &p, uint32_t &guid, std::initializer_list<TextSpot> texts)
{
    for (const TextSpot &t : texts)
        p.Objects.push_back(Label(guid++, t.Name, t.Hash, t.X, t.Y, 0, "", t.Font, kCentreAcross));
}

// A package of the shell's resources over a backdrop of the colour.
FEngPackageDesc OverBackdrop(const char *name, uint32_t argb, uint32_t &guid)
{
    FEngPackageDesc p = ShellBase(name);
    p.Objects.push_back(Backdrop(argb));
    p.Objects.back().GUID = guid++;
    return p;
}

// The phone's frame: a dark handset with its title and sender lines.
void PhoneFrame(FEngPackageDesc &p, uint32_t &guid)
{
    p.Objects.push_back(Placed(1, guid++, "PhoneBody", 0, 0, 0, 420, 400, 0xF0203040u, 1));
    AddTexts(p, guid, {{"Title", 0x2C167533u, 0, -170, kTitleFont}, {"Sender", 0xFECED617u, 0, -140, kSmallFont}});
    PassToScreen(p, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK, kPadButton1,
                     FE_PAD_LTRIGGER, FE_PAD_RTRIGGER});
}

FEngPackageDesc MailboxPackage(const char *name)
{
    uint32_t guid = 1;
    FEngPackageDesc p = OverBackdrop(name, 0xE0101820u, guid);
    PhoneFrame(p, guid);
    char n[40];
    // The category row with its arrows, the list's ten rows with their icons and highlights,
    // the row arrows and the list's frame.
    p.Objects.push_back(Label(guid++, "Category", 0x980822B3u, 0, -110, 0, "", kBodyFont, kCentreAcross));
    RowLooks(p.Objects.back(), 0xFFFFFFFFu);
    for (const char *script : {"Show", "Hide"}) p.Objects.back().Scripts.push_back(Script(script, 0));
    DemoFillHideAndShow(p.Objects.back());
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
        DemoFillHideAndShow(p.Objects.back());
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
    uint32_t guid = 1;
    FEngPackageDesc p = OverBackdrop(name, 0xE0101820u, guid);
    PhoneFrame(p, guid);
    char n[40];
    for (int i = 1; i <= 10; i++)
        p.Objects.push_back(Label(guid++, Numbered(n, "Body_Text_%d", i), 0, -180, -100.0f + 24.0f * (float)(i - 1),
                                  0, "", kBodyFont, kLeftCentredDown));
    // The body lines' width: the first line's wrap width, the panel's inside less the scroll bar.
    p.Objects[p.Objects.size() - 10].Extra.U32(0x7753, 360);
    ScrollBar(p, guid, "SideScrollBar", 190, -100, 240);
    return p;
}

// A dialog's button: a String known by its name, a button of the package.
FEngObjectDesc Button(uint32_t guid, const char *name, float x, float y, uint32_t label)
{
    FEngObjectDesc o = Label(guid, name, 0, x, y, label, "", kBodyFont, kCentreAcross);
    o.Flags |= 0x10000000; // a button
    // Accept on the current button tells the dialog's screen which button was pressed.
    o.Responses = {{FE_BUTTON_PRESSED, {{2, FE_BUTTON_PRESSED}}}};
    RowLooks(o, 0xFFFFFFFFu);
    o.Scripts.push_back(Script("FadeIn", 0));
    return o;
}

// The engage dialogs: a panel with a title, a body, a sender line and accept, cancel and a third
// button; the race's adds its kind, length and map, the shop's its name and body.
FEngPackageDesc EngagePackage(const char *name)
{
    uint32_t guid = 1;
    FEngPackageDesc p = OverBackdrop(name, 0x80000000u, guid);
    p.Objects.push_back(Placed(1, guid++, "Panel", 0, 0, 20, 460, 300, 0xE0182838u, 1));
    AddTexts(p, guid, {{"Title", 0x2C167533u, 0, -110, kTitleFont}, {"Sender", 0xFECED617u, 0, -85, kSmallFont},
                       {"Body", 0xDE075B62u, 0, -40, kBodyFont}});
    p.Objects.push_back(Button(guid++, "Accept_Button", -100, 140, 0xF770u));
    p.Objects.push_back(Button(guid++, "Cancel_Button", 100, 140, 0x61Cu));
    p.Objects.push_back(Button(guid++, "Button3", 0, 140, 0xDE02CF84u));
    p.Objects.push_back(Placed(1, guid++, "dialog_highlight_03", 0xB1000CC8u, 0, 140, 140, 26, 0x60FFFFFFu, 1));
    p.Objects.back().Scripts.push_back(Script("FadeIn", 0));
    if (std::strcmp(name, "UI_EngageEventDialog.fng") == 0)
    {
        // The task's artwork, hidden for a showcase item; the third button waits for one.
        p.Objects.push_back(Placed(1, guid++, "TaskArt1", 0x949F4947u, -180, 20, 60, 60, 0xFF406080u, 1));
        p.Objects.push_back(Placed(1, guid++, "TaskArt2", 0x949F4948u, 180, 20, 60, 60, 0xFF406080u, 1));
    }
    if (std::strcmp(name, "UI_EngageRaceDialog.fng") == 0)
    {
        AddTexts(p, guid, {{"RaceKind", 0x15E1351Bu, -120, 0, kBodyFont}, {"distance", 0x080C9DAAu, -120, 30, kBodyFont},
                           {"BestTime", 0xB54B81A7u, -120, 80, kSmallFont}});
        p.Objects.push_back(Placed(1, guid++, "TrackMap", 0x0F365871u, 120, 20, 120, 120, 0xFFFFFFFFu, 0));
        p.Objects.push_back(Placed(1, guid++, "BestTimeMark", 0x038283AEu, -120, 60, 16, 16, 0xFFFFFFFFu, 1));
    }
    if (std::strcmp(name, "UI_EngageShopDialog.fng") == 0)
        AddTexts(p, guid, {{"ShopName", 0x02EDBDE5u, 0, -20, kTitleFont}, {"ShopBody", 0x04A04E7Cu, 0, 20, kBodyFont}});
    PassToScreen(p, {FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK});
    FEngCountButtons(p);
    return p;
}

// The picture of a shop that cannot be entered, with its title.
FEngPackageDesc ShopPreviewPackage(const char *name)
{
    uint32_t guid = 1;
    FEngPackageDesc p = OverBackdrop(name, 0xC0000000u, guid);
    p.Objects.push_back(Placed(1, guid++, "ShopPicture", 0x7F23EA83u, 0, 0, 400, 260, 0xFFFFFFFFu, 0));
    AddTexts(p, guid, {{"ShopTitle", 0xC5FBC710u, 0, -160, kTitleFont}});
    PassToScreen(p, {FE_PAD_ACCEPT});
    return p;
}

const char *const kEngagePackages[] = {"UI_EngageEventDialog.fng", "UI_EngageShopDialog.fng", "UI_EngageRaceDialog.fng"};

} // namespace

bool IsDemoCareerEngagePackage(const char *name)
{
    for (const char *p : kEngagePackages)
        if (std::strcmp(name, p) == 0) return true;
    return std::strcmp(name, "UI_SMS_Mailbox.fng") == 0 || std::strcmp(name, "UI_EngageMessageDialog.fng") == 0 ||
           std::strcmp(name, "DEMO_ShopPreview.fng") == 0;
}

FEngPackageDesc DemoCareerEngagePackage(const char *name)
{
    if (std::strcmp(name, "UI_SMS_Mailbox.fng") == 0) return MailboxPackage(name);
    if (std::strcmp(name, "UI_EngageMessageDialog.fng") == 0) return MessagePackage(name);
    if (std::strcmp(name, "DEMO_ShopPreview.fng") == 0) return ShopPreviewPackage(name);
    return EngagePackage(name);
}

void AddDemoCareerEngageStrings(LanguageDesc &language, bool german)
{
    AddDemoLabels(language, german, kWorldMapTexts);
    AddDemoLabels(language, german, kPhoneTexts);
    AddDemoLabels(language, german, kEngageTexts);
}
