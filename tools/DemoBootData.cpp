#include "tools/DemoBootData.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoPackageParts.h"
#include "tools/DemoFonts.h"

#include <cstring>

const char *const kDemoBootPackages[DEMO_BOOT_PACKAGES] = {
    "LS_Demo_Warning.fng", "LS_Demo_ESRB.fng",   "LS_BlankMovie.fng", "LS_ZJlogo.fng",
    "LS_Demo_Legal.fng",   "LS_Demo_PSA.fng",    "HV_LS_IntroFMV.fng", "HV_LS_Splash.fng",
};

namespace
{

// The packages' resources, in this order.
const uint32_t kPanel = 0, kBody = 1, kTitle = 2, kSmall = 3, kMovie = 4;
// Strings centred across at their position, or centred both ways.
const uint32_t kAcross = 1, kBothWays = 5;
// Front-end time units a second.
const uint32_t kSecond = 1200;

// Labels of the boot texts the screens set, and those the packages carry themselves.
const uint32_t kWarningText = 0x3FE6FAB9u, kPsaText = 0x0A23978Bu, kPsaSecondText = 0x4E98A8A8u,
               kPressStartText = 0x1F182080u;
// Objects the screens know by hash.
const uint32_t kLegalSecond = 0x94DCE36Au, kPsaSecond = 0x3F8558B1u, kIntroMovie = 0x72CF9F38u,
               kSplash50Hz = 0x43D41F73u, kSplashHidden1 = 0x13CF446Du, kSplashHidden2 = 0x8C0BD743u,
               kSplashFade = 0x4C46F86Au;
const uint32_t kInitComplete = 0x35F8620Bu;

FEngPackageDesc BootBase(const char *name, const char *movie)
{
    FEngPackageDesc p;
    p.Name = name;
    p.Resources = {{"FRONTEND\\FE_BUTTON.tga"},
                   {kDemoFonts[DEMO_FONT_BODY].Resource},
                   {kDemoFonts[DEMO_FONT_TITLE].Resource},
                   {kDemoFonts[DEMO_FONT_SMALL].Resource}};
    if (movie != nullptr)
        p.Resources.push_back({movie, 4});
    return p;
}

// An object of the type centred at (x, y) at a depth (larger is further back), with an empty Init.
FEngObjectDesc Placed(uint32_t type, uint32_t guid, const char *name, float x, float y, float depth, float w,
                      float h, uint32_t argb, uint32_t resource)
{
    FEngObjectDesc o;
    o.Type = type;
    o.GUID = guid;
    o.Name = name;
    o.ResourceIndex = resource;
    o.Start = FEngObjectStart(type, x, y, depth, w, h, argb);
    o.Scripts.push_back(FEngInitScript());
    return o;
}

FEngObjectDesc Panel(uint32_t guid, const char *name, float x, float y, float w, float h, uint32_t argb)
{
    return Placed(1, guid, name, x, y, 50.0f, w, h, argb, kPanel);
}

// A String with a language label (its text comes from the language) or a fixed text.
FEngObjectDesc Words(uint32_t guid, const char *name, float x, float y, uint32_t font, uint32_t label,
                     const char *text, uint32_t argb = 0xFFFFFFFF, uint32_t justification = kAcross)
{
    FEngObjectDesc o = Placed(2, guid, name, x, y, 5.0f, 1, 1, argb, font);
    o.Extra.U32(0x6A53, justification);
    // A text of its own (flag 0x2) would stand in place of the label's.
    if (label != 0)
        o.Extra.U32(0x4853, label);
    else
    {
        o.Flags = 0x2;
        o.Extra.Wide(0x7453, text);
    }
    return o;
}

// A colour script that takes the object's alpha from one value to another over the length,
// keeping its colour.
FEngScriptDesc AlphaScript(const char *name, uint32_t argb, uint32_t fromAlpha, uint32_t toAlpha, uint32_t length)
{
    FEngScriptDesc s = FEngInitScript(length);
    s.Name = name;
    FEngTrackDesc t;
    t.ValueType = 6;
    t.ValueSize = 16;
    t.Length = (int32_t)length;
    const uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    t.Keys = {{0, {0, 0, 0, 0}}, {0, {b, g, r, fromAlpha}}, {(int32_t)length, {b, g, r, toAlpha}}};
    s.Tracks.push_back(t);
    return s;
}

FEngObjectDesc FullScreenMovie(uint32_t guid, const char *name, uint32_t nameHash)
{
    FEngObjectDesc o = Placed(7, guid, name, 0, 0, 20.0f, 640, 480, 0xFFFFFFFF, kMovie);
    o.NameHash = nameHash;
    return o;
}

// A dark page with thin amber rules above and below the text block.
void Page(FEngPackageDesc &p, uint32_t backdrop)
{
    p.Objects.push_back(Placed(1, 1, "BACKGROUND", 0, 0, 100.0f, 640, 480, backdrop, kPanel));
    p.Objects.push_back(Panel(2, "RULE_TOP", 0, -150, 420, 2, 0xFFE0A030));
    p.Objects.push_back(Panel(3, "RULE_BOTTOM", 0, 150, 420, 2, 0xFFE0A030));
}

FEngPackageDesc Warning()
{
    FEngPackageDesc p = BootBase("LS_Demo_Warning.fng", nullptr);
    Page(p, 0xFF000000);
    p.Objects.push_back(Words(10, "TITLE", 0, -130, kTitle, FEHashUpper("BOOT_WARNING_TITLE"), "WARNING", 0xFFE0A030));
    p.Objects.push_back(Words(11, "LicenseBlurb", 0, -70, kBody, 0, ""));
    return p;
}

// The rating card: a white card with the rating's letters and its caption under it.
FEngPackageDesc Rating()
{
    FEngPackageDesc p = BootBase("LS_Demo_ESRB.fng", nullptr);
    p.Objects.push_back(Placed(1, 1, "BACKGROUND", 0, 0, 100.0f, 640, 480, 0xFF000000, kPanel));
    p.Objects.push_back(Panel(2, "CARD", 0, -20, 120, 170, 0xFFF0F0F0));
    p.Objects.push_back(Panel(3, "CARD_BAND", 0, 45, 120, 36, 0xFF101010));
    p.Objects.push_back(Words(10, "RATING", 0, -40, kTitle, 0, "RP", 0xFF101010, kBothWays));
    p.Objects.push_back(Words(11, "RATING_BAND", 0, 45, kSmall, 0, "ESRB", 0xFFF0F0F0, kBothWays));
    p.Objects.push_back(Words(12, "RATING_CAPTION", 0, 100, kBody, FEHashUpper("BOOT_RATING_PENDING"), "RATING PENDING"));
    return p;
}

FEngPackageDesc MoviePage(const char *name, const char *movie)
{
    FEngPackageDesc p = BootBase(name, movie);
    p.Objects.push_back(Placed(1, 1, "BACKGROUND", 0, 0, 100.0f, 640, 480, 0xFF000000, kPanel));
    p.Objects.push_back(FullScreenMovie(2, "zjlogo", 0));
    return p;
}

// The legal page: two blocks of text, one after the other; each fades in and then out.
FEngPackageDesc Legal()
{
    FEngPackageDesc p = BootBase("LS_Demo_Legal.fng", nullptr);
    Page(p, 0xFF05070C);
    // Both blocks start unseen: the screen fades the first in at once and the second after it (a
    // block that started seen would show whole in the frame the package comes in, before its
    // fade-in's first key applies).
    FEngObjectDesc first = Words(10, "LicenseBlurb", 0, -120, kBody, FEHashUpper("BOOT_LEGAL_1"), "", 0x00FFFFFF);
    first.Scripts.push_back(AlphaScript("ANIMATE_1", 0xFFFFFF, 0, 255, kSecond / 2));
    first.Scripts.push_back(AlphaScript("ANIMATE_1_GO", 0xFFFFFF, 255, 0, kSecond / 2));
    p.Objects.push_back(first);
    FEngObjectDesc second = Words(11, "LEGAL_SECOND", 0, -120, kBody, FEHashUpper("BOOT_LEGAL_2"), "", 0x00FFFFFF);
    second.NameHash = kLegalSecond;
    second.Scripts.push_back(AlphaScript("Hide", 0xFFFFFF, 0, 0, 0));
    second.Scripts.push_back(AlphaScript("ANIMATE_2", 0xFFFFFF, 0, 255, kSecond / 2));
    second.Scripts.push_back(AlphaScript("ANIMATE_2_GO", 0xFFFFFF, 255, 0, kSecond / 2));
    p.Objects.push_back(second);
    return p;
}

FEngPackageDesc PublicService()
{
    FEngPackageDesc p = BootBase("LS_Demo_PSA.fng", nullptr);
    Page(p, 0xFF0A1020);
    p.Objects.push_back(Words(10, "LicenseBlurb", 0, -120, kTitle, 0, "", 0xFFE0A030));
    FEngObjectDesc second = Words(11, "PSA_TEXT", 0, -40, kBody, 0, "");
    second.NameHash = kPsaSecond;
    p.Objects.push_back(second);
    return p;
}

FEngPackageDesc Intro()
{
    FEngPackageDesc p = BootBase("HV_LS_IntroFMV.fng", "MOVIES\\FMVOpening.vp6");
    p.Objects.push_back(Placed(1, 1, "BACKGROUND", 0, 0, 100.0f, 640, 480, 0xFF000000, kPanel));
    p.Objects.push_back(FullScreenMovie(2, "INTRO_MOVIE", kIntroMovie));
    DemoPackageParts::PassToScreen(p, {FE_PAD_ACCEPT, FE_PAD_START});
    return p;
}

// The splash: the game's name over an amber stripe fade in on a night-blue backdrop; the press
// line waits at the bottom. The package tells its screen when it is built (INIT_COMPLETE).
FEngPackageDesc Splash()
{
    FEngPackageDesc p = BootBase("HV_LS_Splash.fng", nullptr);
    FEngObjectDesc backdrop = Placed(1, 1, "BACKGROUND", 0, 0, 100.0f, 640, 480, 0xFF0B1426, kPanel);
    FEngScriptDesc init = FEngInitScript(12);
    init.Events.push_back({kInitComplete, -1, 12});
    backdrop.Scripts[0] = init;
    p.Objects.push_back(backdrop);
    p.Objects.push_back(Panel(2, "HORIZON", 0, 90, 640, 120, 0xFF16213A));
    FEngObjectDesc stripe = Panel(3, "STRIPE", 0, -40, 520, 6, 0x00E0A030);
    stripe.NameHash = kSplashFade;
    stripe.Scripts.push_back(AlphaScript("FadeIn", 0xE0A030, 0, 255, kSecond));
    p.Objects.push_back(stripe);
    FEngObjectDesc title = Words(4, "Group", 0, -100, kTitle, 0, "VEXORUN", 0x00FFFFFF, kBothWays);
    title.Scripts.push_back(AlphaScript("FadeIn", 0xFFFFFF, 0, 255, kSecond));
    p.Objects.push_back(title);
    p.Objects.push_back(Words(5, "TAGLINE", 0, -15, kBody, FEHashUpper("BOOT_TAGLINE"), "", 0xFFB0C0E0));
    p.Objects.push_back(Words(6, "start_click", 0, 130, kBody, 0, "", 0xFFFFFFFF, kBothWays));
    FEngObjectDesc rate = Words(7, "RATE_NOTE", 0, 200, kSmall, FEHashUpper("BOOT_COPYRIGHT"), "", 0xFF8090B0);
    rate.NameHash = kSplash50Hz;
    p.Objects.push_back(rate);
    FEngObjectDesc news = Panel(8, "NEWS_BACKING", 240, 180, 100, 24, 0xFF304060);
    news.NameHash = kSplashHidden1;
    p.Objects.push_back(news);
    FEngObjectDesc newsButton = Panel(9, "NEWS_BUTTON", 240, 180, 100, 24, 0xFF405070);
    newsButton.NameHash = kSplashHidden2;
    newsButton.Flags = 0x10000000;
    p.Objects.push_back(newsButton);
    p.Buttons = 1;
    p.Objects.push_back(Words(10, "LicenseBlurb", 0, 160, kSmall, 0, ""));
    DemoPackageParts::PassToScreen(p, {FE_PAD_ACCEPT, FE_PAD_START});
    return p;
}

} // namespace

bool IsDemoBootPackage(const char *name)
{
    for (const char *boot : kDemoBootPackages)
        if (std::strcmp(boot, name) == 0)
            return true;
    return false;
}

FEngPackageDesc DemoBootPackage(const char *name)
{
    if (std::strcmp(name, "LS_Demo_Warning.fng") == 0) return Warning();
    if (std::strcmp(name, "LS_Demo_ESRB.fng") == 0) return Rating();
    if (std::strcmp(name, "LS_BlankMovie.fng") == 0) return MoviePage(name, "MOVIES\\blank.vp6");
    if (std::strcmp(name, "LS_ZJlogo.fng") == 0) return MoviePage(name, "MOVIES\\zjlogo.vp6");
    if (std::strcmp(name, "LS_Demo_Legal.fng") == 0) return Legal();
    if (std::strcmp(name, "LS_Demo_PSA.fng") == 0) return PublicService();
    if (std::strcmp(name, "HV_LS_IntroFMV.fng") == 0) return Intro();
    return Splash();
}

namespace
{

// A text of the demo languages: its label and its English and German words.
struct DemoText
{
    uint32_t Label;
    const char *English;
    const char *German;
};

template <size_t N> void AddTexts(LanguageDesc &l, bool german, const DemoText (&texts)[N])
{
    for (const DemoText &t : texts)
        l.Strings.push_back({t.Label, german ? t.German : t.English});
}

} // namespace

void AddDemoBootStrings(LanguageDesc &l, bool german)
{
    const DemoText texts[] = {
        {FEHashUpper("BOOT_WARNING_TITLE"), "WARNING", "WARNUNG"},
        {kWarningText,
         "A FEW PEOPLE MAY HAVE SEIZURES WHEN^SHOWN FLASHING LIGHTS OR PATTERNS.^^"
         "IF YOU FEEL DIZZY, SEE TWITCHING OR^LOSE AWARENESS WHILE PLAYING,^STOP AT ONCE AND SEE A DOCTOR.",
         "BEI MANCHEN MENSCHEN K\xd6NNEN BLINKENDE^LICHTER ODER MUSTER ANF\xc4LLE AUSL\xd6SEN.^^"
         "WENN DIR SCHWINDELIG WIRD ODER DU^ZUCKUNGEN BEMERKST, H\xd6R SOFORT AUF^UND SUCHE EINEN ARZT AUF."},
        {FEHashUpper("BOOT_RATING_PENDING"), "RATING PENDING", "EINSTUFUNG AUSSTEHEND"},
        {FEHashUpper("BOOT_LEGAL_1"),
         "VEXORUN^^THE GAME, ITS ENGINE AND ITS DATA^ARE MADE FROM THE GROUND UP.^ALL CARS, PLACES AND NAMES ARE INVENTED.",
         "VEXORUN^^DAS SPIEL, SEINE ENGINE UND SEINE DATEN^SIND VON GRUND AUF NEU GEMACHT.^ALLE AUTOS, ORTE UND NAMEN SIND ERFUNDEN."},
        {FEHashUpper("BOOT_LEGAL_2"),
         "THE MUSIC, THE PICTURES AND THE SOUNDS^ARE GENERATED BY THE GAME'S OWN TOOLS.^^NO PART MAY BE SOLD ON ITS OWN.",
         "MUSIK, BILDER UND GER\xc4USCHE^ERZEUGEN DIE WERKZEUGE DES SPIELS SELBST.^^KEIN TEIL DARF EINZELN VERKAUFT WERDEN."},
        {kPsaText, "DRIVE SAFELY", "FAHR VORSICHTIG"},
        {kPsaSecondText,
         "STREET RACING BELONGS IN GAMES.^ON REAL ROADS, KEEP TO THE LIMITS,^WEAR YOUR BELT AND NEVER DRINK AND DRIVE.",
         "STRASSENRENNEN GEH\xd6REN INS SPIEL.^AUF ECHTEN STRASSEN: TEMPOLIMIT BEACHTEN,^ANSCHNALLEN, NIE BETRUNKEN FAHREN."},
        {FEHashUpper("BOOT_TAGLINE"), "THE CITY NEVER SLEEPS", "DIE STADT SCHL\xc4" "FT NIE"},
        {kPressStartText, "PRESS ENTER", "DR\xdc" "CKE ENTER"},
        {FEHashUpper("BOOT_COPYRIGHT"), "VEXORUN DEMO", "VEXORUN DEMO"},
    };
    AddTexts(l, german, texts);
}

void AddDemoProfileStrings(LanguageDesc &l, bool german)
{
    const DemoText texts[] = {
        {0xD87133BCu, "PLAYER 1", "SPIELER 1"},
        {0xBCB18F38u, "PROFILE", "PROFIL"},
        {0x4AF2E79Eu, "DELETE PROFILE", "PROFIL L\xd6SCHEN"},
        {0x55423473u, "CREATE NEW", "NEU ANLEGEN"},
        {0x0018ECFFu, "LOAD", "LADEN"},
        {0x001C8ACEu, "SAVE", "SPEICHERN"},
        {0x56B00632u, "DELETE", "L\xd6SCHEN"},
        // The two-player press start's header for each player being set up.
        {0xFC6731A6u, "PLAYER 1^PRESS START", "SPIELER 1^START DR\xdc" "CKEN"},
        {0x5BC4BC1Eu, "PLAYER 2^PRESS START", "SPIELER 2^START DR\xdc" "CKEN"},
    };
    AddTexts(l, german, texts);
}
