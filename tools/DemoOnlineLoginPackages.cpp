/*
 * Builds the menu packages of the online login, news and disconnect pages, and adds the English or
 * German texts that go with them. Two constant tables drive it, one of pages and one of texts. A
 * page name is looked up in the first, and the entry found decides which objects are put on top of
 * a common shell and option page. Packages and texts are made by separate calls and meet through
 * label numbers: a page's header label is hashed from its name on both sides, so package and
 * language agree without a stored number. No state is kept between calls, and they may come in
 * either order.
 */
#include "tools/DemoOnlineLoginPackages.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using namespace DemoPackageParts;

// One entry of the page table. The header strings are tested by their first character, so a page
// without a header needs "" there and not a null pointer.
struct OnlinePage
{
    // Looked up with its exact case, and also hashed into the header label. Renaming a page
    // therefore moves its label in the package and the language together, but both have to be
    // built again.
    const char *Name;
    const char *Header;  // English and German, shown through the page's header label
    // Read only when the English header is not empty, so a German header on its own would never be
    // shown.
    const char *GermanHeader;
    // False for the news and disconnect dialogs, which bring their own row of three buttons.
    bool Done; // the page has a done button
};
// The first entry is also what DemoOnlineLoginPackage falls back to, so its place matters; the
// order of the others does not. Umlauts are written as single-byte codes. "ALTERSPR\xdc" "FUNG" is
// in two pieces because a hex escape takes in every hex digit that follows, and the F would
// otherwise become part of the code.
const OnlinePage kPages[] = {
    {"UI_OLISPConnect.fng", "", "", true},
    {"UI_OLZJLogin.fng", "ONLINE LOGIN", "ONLINE-ANMELDUNG", false},
    {"UI_OLUseExisting.fng", "EXISTING ACCOUNT", "BESTEHENDES KONTO", true},
    {"UI_OLForgotAccountName.fng", "FORGOTTEN ACCOUNT NAME", "KONTONAME VERGESSEN", true},
    {"UI_OLSelectPersona.fng", "", "", false},
    {"UI_OLPassword.fng", "", "", true},
    {"UI_OLCreateUser.fng", "CREATE ACCOUNT", "KONTO ANLEGEN", true},
    {"UI_OLAgeVerif.fng", "AGE VERIFICATION", "ALTERSPR\xdc" "FUNG", true},
    {"UI_OLAgeTooYoung.fng", "", "", false},
    {"UI_OL_WebOffer.fng", "ONLINE", "ONLINE", false},
    {"UI_OL_WebOffer2.fng", "TERMS OF SERVICE", "NUTZUNGSBEDINGUNGEN", false},
    {"UI_OL_News.fng", "", "", false},
    {"UI_OL_Disconnect_BG.fng", "", "", false},
    {"UI_OL_Disconnect.fng", "", "", false},
};

// The label of a page's header.
uint32_t HeaderLabel(const OnlinePage &page)
{
    // For "UI_OLZJLogin.fng" the hashed string is "OL_HEADER_UI_OLZJLogin.fng". Page and
    // AddDemoOnlineLoginStrings both have to get the number from here; if one of them built it
    // differently, the header would find no text.
    return FEHashUpper((std::string("OL_HEADER_") + page.Name).c_str());
}

// The name must not be null, as it goes straight to strcmp. The pointer returned leads into the
// constant table, so it stays valid and is not to be freed.
const OnlinePage *Find(const char *name)
{
    for (const OnlinePage &page : kPages)
        if (std::strcmp(page.Name, name) == 0)
            return &page;
    return nullptr;
}

// One text in both languages under its label number. The same words may stand under several
// labels: "Account name" is there as 0x6B6538A1 and as 0x65929D97, so a change of wording may be
// needed in more than one entry.
struct OnlineText
{
    uint32_t Label;
    const char *English;
    // Keeps the same %s and %d placeholders in the same order as the English text, since one label
    // serves both languages. As in the page table, a string is split after a hex escape when the
    // next letter is a to f, as in "Pr\xfc" "fe".
    const char *German;
};
// Every text the login pages and their dialogs show.
const OnlineText kTexts[] = {
    {0x0023E142u, "Please wait...", "Bitte warten..."},
    {0x780207CAu, "Reading the terms of service...", "Die Nutzungsbedingungen werden gelesen..."},
    {0x9016A670u, "The terms of service could not be read.", "Die Nutzungsbedingungen konnten nicht gelesen werden."},
    {0xEF6E7CDBu, "The connection to the online service was lost.", "Die Verbindung zum Online-Dienst ist abgebrochen."},
    {0x3F920248u, "You are no longer connected to the internet.", "Du bist nicht mehr mit dem Internet verbunden."},
    {0xC91A3FDEu, "The connection to the LAN game was lost.", "Die Verbindung zum LAN-Spiel ist abgebrochen."},
    {0xD5344356u, "CONNECTING TO THE INTERNET", "VERBINDUNG MIT DEM INTERNET"},
    {0x69A8BC54u, "BROADBAND CONNECTION", "BREITBANDVERBINDUNG"},
    {0x1DB81DB6u, "INTERNET CONNECTION", "INTERNETVERBINDUNG"},
    {0xD857CE14u, "Stop going online?", "Online-Verbindung abbrechen?"},
    {0x5A6F817Fu, "Could not connect to the online service.", "Keine Verbindung zum Online-Dienst."},
    {0x82159A60u, "Your car could not be sent to the online service.", "Dein Wagen konnte nicht gesendet werden."},
    {0xA3F55E1Fu, "The request failed. Try again?", "Die Anfrage ist gescheitert. Erneut versuchen?"},
    {0xC04643B0u, "The persona could not be selected.", "Die Persona konnte nicht gew\xe4hlt werden."},
    {0x106AE8C8u, "The login failed.", "Die Anmeldung ist gescheitert."},
    {0x07190CABu, "This account is barred.", "Dieses Konto ist gesperrt."},
    {0x25CB7F0Cu, "The account database is not available.", "Die Kontendatenbank ist nicht erreichbar."},
    {0x4A69F7AAu, "The account name or password is not valid.", "Kontoname oder Passwort ung\xfcltig."},
    {0x3B33C4FCu, "This account is locked.", "Dieses Konto ist gesperrt worden."},
    {0x6CACF1ECu, "This account is logged in already.", "Dieses Konto ist bereits angemeldet."},
    {0xC042C11Cu, "The password is wrong.", "Das Passwort ist falsch."},
    {0xBB298A80u, "REQUIRED", "ERFORDERLICH"},
    {0x10073C4Fu, "A newer version of the game is available. Open the update page?",
     "Eine neuere Version des Spiels ist verf\xfc" "gbar. Update-Seite \xf6" "ffnen?"},
    {0x144849C1u, "Logging in...", "Anmeldung..."},
    {0x3D0447AAu, "Log in as %s", "Anmelden als %s"},
    {0xED21B47Fu, "Create a new account", "Neues Konto anlegen"},
    {0x036E79B9u, "Use an existing account", "Bestehendes Konto benutzen"},
    {0xAFFF7C7Au, "Leave online play?", "Online-Spiel verlassen?"},
    {0x6B6538A1u, "Account name", "Kontoname"},
    {0xB34AB032u, "Password", "Passwort"},
    {0xADBC52F2u, "Forgotten password", "Passwort vergessen"},
    {0x03CD7C4Cu, "Forgotten account name", "Kontoname vergessen"},
    {0x8AA2AA13u, "Your password has been sent to your e-mail address.",
     "Dein Passwort wurde an deine E-Mail-Adresse gesendet."},
    {0x5DAFD047u, "Enter your account name first.", "Gib zuerst deinen Kontonamen ein."},
    {0x2756FB2Fu, "Logging in as %s...", "Anmeldung als %s..."},
    {0x9DA1F76Du, "Enter an account name and a password.", "Gib Kontoname und Passwort ein."},
    {0x05B2B70Fu, "E-mail", "E-Mail"},
    {0x7E77208Cu, "The e-mail address is not valid.", "Die E-Mail-Adresse ist ung\xfcltig."},
    {0xD4966F2Cu, "Your account name has been sent to your e-mail address.",
     "Dein Kontoname wurde an deine E-Mail-Adresse gesendet."},
    {0x9700A5ADu, "New persona", "Neue Persona"},
    {0x72BB728Eu, "Persona name", "Persona-Name"},
    {0x50EAC1E3u, "DELETE A PERSONA", "PERSONA L\xd6SCHEN"},
    {0x5DC29751u, "CHOOSE A PERSONA", "PERSONA W\xc4HLEN"},
    {0x46527FD0u, "Delete this persona?", "Diese Persona l\xf6schen?"},
    {0x10A27A02u, "The persona and its statistics will be lost. Delete it?",
     "Persona und Statistik gehen verloren. L\xf6schen?"},
    {0x167BCF0Bu, "The persona could not be deleted.", "Die Persona konnte nicht gel\xf6scht werden."},
    {0xB709ACA9u, "Deleting %s...", "%s wird gel\xf6scht..."},
    {0x17828BEAu, "Creating %s...", "%s wird angelegt..."},
    {0x150DFD4Cu, "The persona could not be created.", "Die Persona konnte nicht angelegt werden."},
    {0x1CB0C3FCu, "Selecting %s...", "%s wird gew\xe4hlt..."},
    {0xB368B7A5u, "The persona could not be used.", "Die Persona konnte nicht benutzt werden."},
    {0x6A4EC4ABu, "The persona was not deleted.", "Die Persona wurde nicht gel\xf6scht."},
    {0x5498E449u, "That persona name is taken.", "Dieser Persona-Name ist vergeben."},
    {0x346CA432u, "That persona name is not allowed.", "Dieser Persona-Name ist nicht erlaubt."},
    {0xE16C24E3u, "That persona name is not valid.", "Dieser Persona-Name ist ung\xfcltig."},
    {0x4904CDDEu, "A persona name has %d to %d letters.", "Ein Persona-Name hat %d bis %d Zeichen."},
    {0x39B57034u, "The persona could not be made.", "Die Persona konnte nicht erstellt werden."},
    {0x332C0B6Fu, "Enter the password", "Passwort eingeben"},
    {0xD29A1A18u, "A password has %d to %d characters.", "Ein Passwort hat %d bis %d Zeichen."},
    {0x65929D97u, "Account name", "Kontoname"},
    {0xB32F2B49u, "Enter an account name", "Kontonamen eingeben"},
    {0x0903E809u, "Password", "Passwort"},
    {0x99659496u, "Confirm password", "Passwort best\xe4tigen"},
    {0x09E275BFu, "Enter the password again", "Passwort wiederholen"},
    {0xBEDF2B09u, "Enter your e-mail address", "E-Mail-Adresse eingeben"},
    {0x1492D7BEu, "Birthday", "Geburtstag"},
    {0xCB6B7CFFu, "Gender", "Geschlecht"},
    {0x00193F3Eu, "MALE", "M\xc4NNLICH"},
    {0x5B5AD1C9u, "FEMALE", "WEIBLICH"},
    {0xDA3CDDBBu, "Share my information with partners", "Meine Daten an Partner weitergeben"},
    {0x9B985275u, "Send me news about the game", "Neuigkeiten zum Spiel zusenden"},
    {0xAD18D273u, "YOUR BIRTHDAY", "DEIN GEBURTSTAG"},
    {0xA5CF4291u, "Fill in every required field.", "F\xfclle alle erforderlichen Felder aus."},
    {0xFF99D845u, "The passwords do not match.", "Die Passw\xf6rter stimmen nicht \xfc" "berein."},
    {0xA8DA51CFu, "Enter your birthday.", "Gib deinen Geburtstag ein."},
    {0x7E630FACu, "Create the account with these details?", "Konto mit diesen Angaben anlegen?"},
    {0x91C92A94u, "The online service is not available.", "Der Online-Dienst ist nicht erreichbar."},
    {0x4DA10F66u, "An account name has %d to %d characters.", "Ein Kontoname hat %d bis %d Zeichen."},
    {0x536C452Du, "An account name may not start with a digit.", "Ein Kontoname darf nicht mit einer Ziffer beginnen."},
    {0x906B132Au, "The account could not be requested.", "Das Konto konnte nicht angefordert werden."},
    {0x44345F7Fu, "Creating the account...", "Konto wird angelegt..."},
    {0x87983521u, "You are too young to play online.", "Du bist zu jung f\xfcr das Online-Spiel."},
    {0x2EB94B88u, "The account could not be created.", "Das Konto konnte nicht angelegt werden."},
    {0x67F1D911u, "That account name is taken.", "Dieser Kontoname ist vergeben."},
    {0x6864BFEDu, "The e-mail address is too long.", "Die E-Mail-Adresse ist zu lang."},
    {0xFE641264u, "That account name is not allowed.", "Dieser Kontoname ist nicht erlaubt."},
    {0x0020747Cu, "Parent's e-mail", "E-Mail der Eltern"},
    {0x34D83742u, "Check the parent's e-mail address and try again.",
     "Pr\xfc" "fe die E-Mail-Adresse der Eltern und versuche es erneut."},
    {0x371B340Fu, "Players under 13 need a parent's e-mail address.",
     "Spieler unter 13 brauchen die E-Mail-Adresse eines Elternteils."},
};

// Three buttons ("Button1" to "Button3", texts the screen fills) and their highlights
// ("dialog_highlight_01" to "_03") in a row at the height.
void AddDialogButtons(FEngPackageDesc &p, float y)
{
    for (int i = 1; i <= 3; i++)
    {
        // Gives -130, 0 and 130 for the three buttons. With highlights 120 wide this leaves a gap
        // of 10 between neighbours.
        const float x = -130.0f + 130.0f * (float)(i - 1);
        // The highlights get the ids 91 to 93 and the buttons 95 to 97. A page that calls this has
        // to keep its other objects off those ids; the help object of the news page ends just
        // below them, at 90.
        FEngObjectDesc highlight =
            Placed(1, 90 + (uint32_t)i, ("dialog_highlight_0" + std::to_string(i)).c_str(), 0, x, y, 120, 26,
                   0xFF304868, 0);
        highlight.Scripts.push_back(Script("Highlight", 0));
        highlight.Scripts.push_back(Script("UnHighlight", 0));
        p.Objects.push_back(highlight);
        FEngObjectDesc button =
            Label(94 + (uint32_t)i, ("Button" + std::to_string(i)).c_str(), 0, x, y, 0, "", kBodyFont, kCentred);
        // Or-ed in, so that the flags Label has set stay as they are. The done button in Page gets
        // the same bit.
        button.Flags |= 0x10000000;
        RowLooks(button, 0xFFFFFFFF);
        // The assignment replaces whatever responses the object had, so this single answer to the
        // press is what remains. It passes the same message on, which is how the screen learns of
        // the press.
        button.Responses = {{FE_BUTTON_PRESSED, {{2, FE_BUTTON_PRESSED}}}};
        p.Objects.push_back(button);
    }
}

// The connection-lost dialog: its box, the message and the three buttons.
void AddDisconnectObjects(FEngPackageDesc &p)
{
    // The box is 460 wide, and the row of buttons spans 380 (from -190 to 190), so the buttons
    // stay inside it.
    p.Objects.push_back(Placed(1, 70, "DISCONNECT_BOX", 0, 0, 0, 460, 220, 0xE0101830, 0));
    p.Objects.push_back(Label(71, "message_blurb", 0, 0, -50, 0, "", kBodyFont, kCentreAcross));
    AddDialogButtons(p, 70);
}

// The news page (its title shows in the option page's header): thirteen lines of scrolling text with their scroll bar, the help
// object and three buttons with their highlights.
void AddNewsObjects(FEngPackageDesc &p)
{
    // The backing has id 61 and the thirteen lines below take 61 + i, so 62 to 74. Their heights
    // run from -140 to 100 in steps of 20, within the 300 units of the backing.
    p.Objects.push_back(Placed(1, 61, "NEWS_BACKING", 0, 0, -20, 520, 300, 0xE0101830, 0));
    for (int i = 1; i <= 13; i++)
        p.Objects.push_back(Label(61 + (uint32_t)i, ("Scroll_Text_" + std::to_string(i)).c_str(), 0, -240,
                                  -160 + 20.0f * (float)i, 0, "", kSmallFont, kLeftCentredDown));
    // The news text's scroll bar stands in for the option page's (the engine knows names in any
    // case, so the page's "scrollbar" would be the one the screen finds).
    p.Objects.erase(std::remove_if(p.Objects.begin(), p.Objects.end(),
                                   [](const FEngObjectDesc &o) { return o.Name.compare(0, 10, "scrollbar_") == 0; }),
                    p.Objects.end());
    // The removal above finds only objects already in the package, so the option page's objects
    // must be added before this function runs. It compares with case, so the capital S here would
    // not match it.
    ScrollBar(p, 80, "Scrollbar", 250, -160, 280);
    FEngObjectDesc help = Label(90, "HELP", 0, 0, 200, 0, "", kSmallFont, kCentreAcross);
    help.Scripts.push_back(Script("Hide", 0));
    DemoFillHideAndShow(help);
    // push_back stores a copy, so the scripts have to be complete by now; a later change to the
    // local object would not reach the page.
    p.Objects.push_back(help);
    // At 160 the buttons stand below the backing, between the news text and the help line at 200.
    AddDialogButtons(p, 160);
}

// The page: an option page with its header, a done button that tells the screen it was pressed,
// and the objects its screen looks for.
FEngPackageDesc Page(const OnlinePage &page)
{
    FEngPackageDesc p = ShellBase(page.Name);
    // The login choices' and the personas' rows place their backings nearer their names.
    const float backingOffset = std::strcmp(page.Name, "UI_OLZJLogin.fng") == 0         ? 133.0f
                                : std::strcmp(page.Name, "UI_OLSelectPersona.fng") == 0 ? 125.0f
                                                                                         : 276.0f;
    // Comes before the additions for single pages, because the news page takes the option page's
    // scroll bar out again and needs to find it there.
    AddDemoOptionPageObjects(p, page.Name, backingOffset);
    // A page with an empty header gets no header object at all, and AddDemoOnlineLoginStrings
    // skips its text by the same test.
    if (page.Header[0] != 0)
        p.Objects.push_back(Label(40, "OL_HEADER", 0, 0, -215, HeaderLabel(page), "", kTitleFont, kCentreAcross));
    // This text is carried in the package itself under label 0, so it has no entry in the text
    // table.
    if (std::strcmp(page.Name, "UI_OLZJLogin.fng") == 0)
        p.Objects.push_back(Label(41, "OL_LOGIN_ESRB_NOTICE", 0, 0, 150, 0, "Online interactions not rated",
                                  kSmallFont, kCentreAcross));
    // Takes the place and font of the header label. That works because this page's header is empty
    // in the table; filling it in would put two titles on top of each other.
    if (std::strcmp(page.Name, "UI_OLSelectPersona.fng") == 0)
        p.Objects.push_back(Label(42, "PERSONA_TITLE", 0x03C458C1u, 0, -215, 0, "", kTitleFont, kCentreAcross));
    if (std::strcmp(page.Name, "UI_OLAgeVerif.fng") == 0)
        p.Objects.push_back(Label(43, "info_text", 0, 0, 60, 0, "", kSmallFont, kCentreAcross));
    if (std::strcmp(page.Name, "UI_OL_News.fng") == 0)
        AddNewsObjects(p);
    // The ids 70 and 71 used here also occur among the news lines. They do not meet, since a
    // package is built for one page name and gets only that page's objects.
    if (std::strcmp(page.Name, "UI_OL_Disconnect.fng") == 0)
        AddDisconnectObjects(p);
    if (std::strcmp(page.Name, "UI_OL_Disconnect_BG.fng") == 0)
        p.Objects.push_back(Placed(1, 72, "DISCONNECT_DIM", 0, 0, 0, 640, 480, 0x80000000, 0));
    if (page.Done)
    {
        // Has the same position as the button that follows, so the two must be moved together.
        FEngObjectDesc backing = Placed(1, 50, "DONE_BACKING", 0, 0, 170, 120, 26, 0xFF304868, 0);
        p.Objects.push_back(backing);
        FEngObjectDesc done = Label(51, "Done_Button", 0, 0, 170, 0, "DONE", kBodyFont, kCentred);
        done.Flags |= 0x10000000;
        RowLooks(done, 0xFFFFFFFF);
        done.Responses = {{FE_BUTTON_PRESSED, {{2, FE_BUTTON_PRESSED}}}};
        p.Objects.push_back(done);
    }
    // Runs last because it works on the objects the package holds by then; a button added after it
    // would be left out.
    FEngCountButtons(p);
    return p;
}
} // namespace

bool IsDemoOnlineLoginPackage(const char *name)
{
    // The null test has to come first, as Find would pass a null name to strcmp.
    return name != nullptr && Find(name) != nullptr;
}

FEngPackageDesc DemoOnlineLoginPackage(const char *name)
{
    const OnlinePage *page = Find(name);
    // An unknown name gives the package of the first table entry, and under that entry's name, not
    // the one asked for. Callers who need to tell the difference ask IsDemoOnlineLoginPackage
    // first. Here the name must not be null.
    return Page(page != nullptr ? *page : kPages[0]);
}

void AddDemoOnlineLoginStrings(LanguageDesc &language, bool german)
{
    // Appends to the strings already in the language and does not look for labels that are there
    // before, so a second call on the same language would add everything twice.
    for (const OnlineText &text : kTexts)
        language.Strings.push_back({text.Label, german ? text.German : text.English});
    // Headers are not in the text table; they come from the page entries. "UI_OLCreateUser.fng",
    // for example, adds "KONTO ANLEGEN" for German and "CREATE ACCOUNT" otherwise, under the label
    // its package refers to.
    for (const OnlinePage &page : kPages)
        if (page.Header[0] != 0)
            language.Strings.push_back({HeaderLabel(page), german ? page.GermanHeader : page.Header});
}
