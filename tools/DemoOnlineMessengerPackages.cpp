/*
 * Assembles six overlay packages for the messenger, friend dialogue, player search, search
 * results, conversation and feedback, together with their status textures and texts. A caller
 * gives a package name, the dispatcher picks the matching builder function, and that function adds
 * objects to a DemoOnlinePanel and returns its package P. The panel numbers objects as it goes, so
 * objects made by hand must take their GUID from the same counter. Labels connect the two halves:
 * an object stores the hash of a caption name, and the string function files the text under the
 * same hash.
 */
#include "tools/DemoOnlineMessengerPackages.h"

#include "base/StringHash.h"
#include "tools/DemoLabels.h"
#include "tools/DemoOnlinePanel.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"
#include "tools/DemoShopScreensData.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using namespace DemoPackageParts;

const char kMessenger[] = "UI_OLZJMessenger.fng";
const char kFriendDialogue[] = "UI_OL_FriendDialogue.fng";
const char kSearch[] = "PC_OL_SEARCH.fng";
const char kResults[] = "UI_OLX_FindResults.fng";
const char kMessage[] = "UI_OLX_Message.fng";
const char kFeedback[] = "UI_OL_Feedback.fng";
// Used as both the box width and the wrap width in MessagePackage, so the text breaks at the edges
// of its box.
const uint32_t kMessageWidth = 440; // the conversation's text width

using namespace DemoOnlinePanelLooks;

// Labels of the packages' own captions (hashes of their names).
uint32_t Caption(const char *name)
{
    // The builders and AddDemoOnlineMessengerStrings both go through this function; a name hashed
    // another way, or spelled differently in one place, would leave an object pointing at no text.
    return FEHashUpper(name);
}

using Builder = DemoOnlinePanel;

std::string Numbered(const char *format, int n)
{
    return DemoNumbered(format, n);
}

FEngPackageDesc MessengerPackage()
{
    Builder b(kMessenger);
    // Coordinates are measured from the panel's centre: 440 by 400 spans -220 to 220 across and
    // -200 to 200 down.
    b.AddPanel(440, 400);
    b.AddText("TITLE", 0x64AFF8D3u, 0, -185, 0, "", kTitleFont, kCentreAcross);
    b.AddImage("L_TRIGGER", 0xCF6F0439u, -170, -150, 20, 14, kEdge);
    b.AddImage("R_TRIGGER", 0xABA93D3Fu, 170, -150, 20, 14, kEdge);
    // The group's name; the engine knows names in any case, so the screen's "option_header"
    // (whose "HIGHLIGHT" it runs) is this object too.
    b.AddText("OPTION_HEADER", 0, 0, -158, 0, "", kBodyFont, kCentreAcross);
    // AddText has already copied the object into P, so the extra script goes on back(); an object
    // added in between would get it instead.
    b.P.Objects.back().Scripts.push_back(Script("HIGHLIGHT", 0));
    b.AddText("option_header(70)", 0, -200, 128, 0, "---", kSmallFont);
    for (int n = 1; n <= 11; n++)
    {
        // Rows are 22 apart: n = 1 gives -128, n = 10 gives 70 and n = 11 gives 92. The eleventh
        // has only a status image and a group flag, no name or highlight. The text is placed 8
        // above the row's centre line.
        const float y = -128.0f + 22.0f * (float)(n - 1);
        if (n <= 10)
        {
            b.AddText(Numbered("OPTION_NAME_%d", n).c_str(), 0, -140, y - 8, 0, "", kBodyFont);
            b.AddRowLight(Numbered("HIGH_LIGHT_%d", n).c_str(), 0, y, 400);
        }
        b.AddImage(Numbered("STATUS_%d", n).c_str(), 0, -165, y, 16, 16, 0xFFFFFFFF, 15.0f, false, true);
        // The colour has alpha 0, so the flag starts unseen; showHide derives Show as 0xFFE0C040
        // and Hide as 0x00E0C040 from it.
        b.AddImage(Numbered("Group_Flag_%d", n).c_str(), 0, -190, y, 8, 8, 0x00E0C040, 15.0f, true);
    }
    b.AddImage("STATUS_12", 0, 190, -185, 16, 16, 0xFFFFFFFF, 15.0f, false, true);
    // The arrows are the scroll bar's (their hashes are its arrows' names).
    b.AddImage("UP_ARROW", 0x444969FDu, 205, -128, 14, 10, kEdge);
    b.AddImage("DOWN_ARROW", 0x444969FEu, 205, 70, 14, 10, kEdge);
    // withArrows is false because the two arrows are added above by hand with their own hashes.
    // The bar runs from -115 to 55, between them.
    b.AddScrollBar("ScrollBar", 205, -115, 170, false);
    // The buttons along the bottom: search, group flag, back, continue.
    b.AddGroup("GROUP_FLAG_GROUP");
    b.AddGroup("CONTINUE_GROUP");
    // Each row makes two objects at one X. The first gives the image MESS_SEARCH_BUTTON, which
    // carries the hash 0xFA2CA290, and the text MESS_SEARCH, which is passed hash 0 and the
    // caption's label.
    const struct
    {
        const char *Script;
        uint32_t Image;
        const char *Label;
        float X;
    } buttons[] = {{"MESS_SEARCH", 0xFA2CA290u, "OL_MESSENGER_SEARCH", -160},
                   {"GROUP_FLAG", 0x69BA0836u, "OL_MESSENGER_GROUP", -55},
                   {"BACK", 0x69BA0837u, "OL_MESSENGER_BACK", 55},
                   {"CONTINUE", 0x69BA0838u, "OL_MESSENGER_CONTINUE", 160}};
    for (const auto &button : buttons)
    {
        b.AddImage((std::string(button.Script) + "_BUTTON").c_str(), button.Image, button.X, 170, 96, 22, 0xFF30465C);
        b.AddText(button.Script, 0, button.X, 163, Caption(button.Label), "", kSmallFont, kCentreAcross);
    }
    return b.P;
}

FEngPackageDesc FriendDialoguePackage()
{
    Builder b(kFriendDialogue);
    b.AddPanel(300, 250);
    b.AddText("OPTION_NAME_1", 0, 0, -110, 0, "", kTitleFont, kCentreAcross);
    for (int n = 1; n <= 7; n++)
    {
        const float y = -70.0f + 25.0f * (float)(n - 1);
        b.AddText(Numbered("option_%d", n).c_str(), 0, -120, y - 8, 0, "", kBodyFont);
        b.AddRowLight(Numbered("HIGH_LIGHT_%d", n).c_str(), 0, y, 281);
    }
    // The invitation's row is "option_2" (the screen's 0x4B4E3889).
    b.AddImage("UI_PC_BACK", 0, 130, -110, 22, 18, 0xFF30465C);
    // Alpha 0 keeps the area unseen while it covers the rows: centred on 5 and 175 high, it spans
    // -82.5 to 92.5, exactly seven rows of 25. A change to the row count or spacing has to be
    // carried over to it. Depth 40 puts it between the panel (50) and the row lights (30).
    b.AddImage("scroll_area", 0, 0, 5, 281, 175, 0x00000000, 40.0f);
    b.AddScrollBar("scrollbar", 140, -75, 150);
    return b.P;
}

FEngPackageDesc SearchPackage()
{
    Builder b(kSearch);
    b.AddPanel(300, 90);
    b.AddGroup("PC_NAME_ENTRY");
    b.AddText("PROMPT", 0, 0, -30, Caption("OL_SEARCH_HEADER"), "", kBodyFont, kCentreAcross);
    // Depth 30 sets the box behind the entry text, which AddText puts at 10. The text begins at
    // -110, 10 inside the box's left edge at -120.
    b.AddImage("ENTRY_BOX", 0, 0, 12, 240, 24, 0xFF101820, 30.0f);
    b.AddText("ENTRY", 0x5B9D88B9u, -110, 4, 0, "", kBodyFont);
    return b.P;
}

FEngPackageDesc ResultsPackage()
{
    Builder b(kResults);
    b.AddPanel(320, 260);
    b.AddText("TITLE", 0xB2980BA8u, 0, -115, 0, "", kTitleFont, kCentreAcross);
    for (int n = 1; n <= 8; n++)
    {
        // Eight rows from -80 to 88, 24 apart; the arrows further down use these same two heights.
        const float y = -80.0f + 24.0f * (float)(n - 1);
        b.AddText(Numbered("option_%d", n).c_str(), 0, -110, y - 8, 0, "", kBodyFont);
        b.AddRowLight(Numbered("High_Light_%d", n).c_str(), 0, y, 290);
        b.AddImage(Numbered("STATUS_%d", n).c_str(), 0, -135, y, 14, 14, 0xFFFFFFFF, 15.0f, false, true);
    }
    b.AddImage("UP_ARROW", 0x444969FDu, 150, -80, 14, 10, kEdge);
    b.AddImage("DOWN_ARROW", 0x444969FEu, 150, 88, 14, 10, kEdge);
    // The bar covers -68 to 77, leaving room for the arrows at -80 and 88, so it is made without
    // its own.
    b.AddScrollBar("ScrollBar", 150, -68, 145, false);
    return b.P;
}

FEngPackageDesc MessagePackage()
{
    Builder b(kMessage);
    b.AddPanel(480, 360);
    b.AddText("Header", 0, 0, -165, 0, "", kTitleFont, kCentreAcross);
    // Centred on -5 and 260 high, the box spans -135 to 125, so the conversation's start at -130
    // lies 5 below its top edge.
    b.AddImage("scroll_area", 0, 0, -5, kMessageWidth, 260, 0xFF101820, 45.0f);
    // Built by hand rather than with AddText because the two extra fields must be on the object
    // before push_back copies it. The x of -220 is half of kMessageWidth, the box's left edge.
    FEngObjectDesc text = Label(b.Guid++, "CONVERSATION", 0x6D851451u, -220, -130, 0, "", kSmallFont, 0); // from the top
    text.Start = FEngObjectStart(2, -220, -130, 10.0f, 1, 1, kText);
    text.Extra.U32(0x7753, kMessageWidth).U32(0x6253, 2048); // the wrap width, room for twelve lines
    RowLooks(text, kText);
    b.P.Objects.push_back(text);
    b.AddScrollBar("scrollbar", 230, -125, 240);
    const struct
    {
        uint32_t Hash;
        const char *Label;
        float X;
    } buttons[] = {{0xB8A7C6CCu, "OL_MESSAGE_WRITE", -150}, {0xB8A7C6CDu, "OL_MESSAGE_COMPLAIN", 0},
                   {0xB8A7C6CEu, "OL_MESSAGE_CLOSE", 150}};
    // The loop variable has to be a reference: the index is its distance from the start of the
    // array, so the first entry gives BUTTON_BACKING_1. A copy would have an unrelated address.
    for (const auto &button : buttons)
    {
        b.AddImage(Numbered("BUTTON_BACKING_%d", (int)(&button - buttons) + 1).c_str(), 0, button.X, 150, 120, 22,
                   0xFF30465C);
        // The button's hash goes on the text and not on the backing, the reverse of the
        // messenger's bottom row. button.Label serves as the object's name and, hashed, as its
        // text label.
        FEngObjectDesc o = Label(b.Guid++, button.Label, button.Hash, button.X, 143, Caption(button.Label), "",
                                 kSmallFont, kCentreAcross);
        o.Start = FEngObjectStart(2, button.X, 143, 10.0f, 1, 1, kText);
        RowLooks(o, kText);
        b.P.Objects.push_back(o);
    }
    return b.P;
}

FEngPackageDesc FeedbackPackage()
{
    Builder b(kFeedback);
    b.AddPanel(400, 330);
    b.AddText("Header_name", 0, 0, -150, 0, "", kTitleFont, kCentreAcross);
    for (int n = 1; n <= 7; n++)
    {
        // Seven rows from -110 to 34; the two texts after the loop, at 70 and 120, continue the
        // numbering as 8 and 9 but have no highlight.
        const float y = -110.0f + 24.0f * (float)(n - 1);
        b.AddText(Numbered("option_name_%d", n).c_str(), 0, -170, y - 8, 0, "", kBodyFont);
        b.AddRowLight(Numbered("High_Light_%d", n).c_str(), 0, y, 360);
    }
    b.AddText("option_name_8", 0, -170, 70, 0, "", kSmallFont);
    b.AddText("option_name_9", 0, -170, 120, 0, "", kSmallFont);
    b.AddImage("UI_PC_BACK", 0, 180, -150, 22, 18, 0xFF30465C);
    b.AddScrollBar("ScrollBar", 185, -110, 150);
    return b.P;
}

// Rows are label hash, English, German, with umlauts as one-byte Latin-1 escapes. A hex escape
// takes in every hex digit that follows, so zur\xfc and ckziehen are separate literals: joined,
// the c would become part of the escape. Both languages hold the same number of %s places; keep it
// so, as one set of values has to fit either text.
const DemoLabel kTexts[] = {
    {0xB7F74A4Cu, "MESSENGER", "MESSENGER"},
    {0x8CAC9D6Au, "EVERYONE", "ALLE"},
    {0xB204477Cu, "FRIENDS", "FREUNDE"},
    {0x0B1B1FC4u, "FRIEND REQUESTS", "FREUNDSCHAFTSANFRAGEN"},
    {0x7087CE45u, "BLOCKED", "BLOCKIERT"},
    {0xF155AB34u, "OTHER CONTACTS", "ANDERE KONTAKTE"},
    {0x221E85B4u, "Offline", "Offline"},
    {0x679FD4E9u, "Racing: %s", "F\xe4hrt: %s"},
    {0x8D3EE1AFu, "Online: %s", "Online: %s"},
    {0x02D32A79u, "Online", "Online"},
    {0x2F0CFB04u, "Searching...", "Suche l\xe4uft..."},
    {0x8B207E1Au, "No player of that name was found.", "Kein Spieler mit diesem Namen gefunden."},
    {0x9A58E01Cu, "The list is full.", "Die Liste ist voll."},
    {0x2C248265u, "Read the group's messages", "Gruppennachrichten lesen"},
    {0x748BC8B9u, "Read messages", "Nachrichten lesen"},
    {0xB8ED90F3u, "Message the group", "Nachricht an die Gruppe"},
    {0x12107FFEu, "Send a message", "Nachricht senden"},
    {0xAB6C5A1Eu, "Remove friend", "Freund entfernen"},
    {0xE59BFB1Eu, "Withdraw friend request", "Anfrage zur\xfc" "ckziehen"},
    {0xF8BCEE28u, "Answer friend request", "Freundschaftsanfrage beantworten"},
    {0x333F7902u, "Add as friend", "Als Freund hinzuf\xfcgen"},
    {0x9633E6C2u, "View career", "Karriere ansehen"},
    {0x452383E7u, "Unblock", "Nicht mehr blockieren"},
    {0x308DB484u, "BLOCK", "BLOCKIEREN"},
    {0x6353F07Eu, "Complain", "Beschweren"},
    {0xCD787311u, "Remove this friend?", "Diesen Freund entfernen?"},
    {0x713B9C46u, "Friends can be removed only from a game room.", "Freunde lassen sich nur im Spielraum entfernen."},
    {0x4B14AF4Eu, "Withdrawing the request to %s...", "Anfrage an %s wird zur\xfc" "ckgezogen..."},
    {0x2C119933u, "DECLINE", "ABLEHNEN"},
    {0xA948A646u, "Asking %s...", "%s wird gefragt..."},
    {0x121F05D4u, "Unblock %s?", "%s nicht mehr blockieren?"},
    {0x78300EBFu, "Blocking...", "Wird blockiert..."},
    {0x8D0A8371u, "Block %s?", "%s blockieren?"},
    {0x2106E2FEu, "There is no friend request to answer.", "Es gibt keine Anfrage zu beantworten."},
    {0x91070FF2u, "Accepting %s...", "%s wird angenommen..."},
    {0xC744B7ABu, "Declining...", "Wird abgelehnt..."},
    {0x7F1025E7u, "Blocking the sender...", "Absender wird blockiert..."},
    {0xA33AA702u, "Unblocking...", "Blockierung wird aufgehoben..."},
    {0xD7A26411u, "The blocked list is full.", "Die Blockierliste ist voll."},
    {0x10600AA4u, "%s is blocked. Messages from %s will not reach you.",
     "%s ist blockiert. Nachrichten von %s erreichen dich nicht."},
    {0xA4B092EEu, "%s is no longer blocked.", "%s ist nicht mehr blockiert."},
    {0xD831EAB3u, "Invitations are sent from a game room.", "Einladungen werden aus einem Spielraum gesendet."},
    {0xED8E446Bu, "Withdrawing the invitation to %s...", "Einladung an %s wird zur\xfc" "ckgezogen..."},
    {0x97B25A02u, "That player is not online.", "Dieser Spieler ist nicht online."},
    {0xA4CA09C8u, "That player is racing.", "Dieser Spieler f\xe4hrt gerade."},
    {0xE973EA37u, "%s cannot take more invitations.", "%s kann keine weiteren Einladungen annehmen."},
    {0x89E3B31Fu, "You have sent too many invitations.", "Du hast zu viele Einladungen gesendet."},
    {0x02AD727Fu, "The invitation was refused.", "Die Einladung wurde abgelehnt."},
    {0x5632D96Du, "Cancel invitation", "Einladung zur\xfc" "ckziehen"},
    {0x3438B351u, "Invite to the game", "Zum Spiel einladen"},
    {0x6729A51Eu, "Invite", "Einladen"},
    {0xC48A4103u, "Answer invitation", "Einladung beantworten"},
    {0x22729437u, "Enter a player name", "Spielernamen eingeben"},
    {0x81AB4717u, "PLAYERS FOUND", "GEFUNDENE SPIELER"},
    {0x53F9FD5Cu, "MESSAGES", "NACHRICHTEN"},
    {0xC91D620Fu, "Offensive name", "Anst\xf6\xdfiger Name"},
    {0xA5B53F2Bu, "Offensive messages", "Anst\xf6\xdfige Nachrichten"},
    {0x0A276384u, "Cheating", "Schummeln"},
    {0xA0C5D893u, "Leaving races", "Rennen verlassen"},
    {0xDBFF7776u, "Ramming on purpose", "Absichtliches Rammen"},
    {0x1C775494u, "Threats", "Drohungen"},
    {0x017B2522u, "Something else", "Etwas anderes"},
    {0xC33D7AE7u, "The player's name is offensive.", "Der Name des Spielers ist anst\xf6\xdfig."},
    {0xDC764D91u, "The player sends offensive messages.", "Der Spieler sendet anst\xf6\xdfige Nachrichten."},
    {0xA403C822u, "The player cheats.", "Der Spieler schummelt."},
    {0xC4C7EDBEu, "The player leaves races before the end.", "Der Spieler verl\xe4sst Rennen vor dem Ende."},
    {0xBAC0F186u, "The player rams others on purpose.", "Der Spieler rammt andere absichtlich."},
    {0x10811591u, "The player threatens others.", "Der Spieler bedroht andere."},
    {0xD152ED92u, "Another reason.", "Ein anderer Grund."},
    {0x3E10EAB2u, "Choose what to report.", "W\xe4hle, was du melden m\xf6" "chtest."},
    {0x5566D903u, "Reporting %s...", "%s wird gemeldet..."},
    {0x04984589u, "The report could not be sent.", "Die Meldung konnte nicht gesendet werden."},
    {0xA19617BDu, "Thank you: the report was sent.", "Danke: die Meldung wurde gesendet."},
    {0x9A2E5F7Bu, "Type a message", "Nachricht eingeben"},
    {0xDF834843u, "Too many messages: wait a moment.", "Zu viele Nachrichten: warte einen Moment."},
    {0x205B2BF8u, "The player's message box is full.", "Das Postfach des Spielers ist voll."},
};

const struct
{
    const char *Name;
    const char *English;
    const char *German;
} kCaptions[] = {
    {"OL_MESSENGER_SEARCH", "SEARCH", "SUCHEN"},
    {"OL_MESSENGER_GROUP", "GROUP", "GRUPPE"},
    {"OL_MESSENGER_BACK", "BACK", "ZUR\xdc" "CK"},
    {"OL_MESSENGER_CONTINUE", "CHOOSE", "W\xc4HLEN"},
    {"OL_SEARCH_HEADER", "FIND A PLAYER", "SPIELER SUCHEN"},
    {"OL_MESSAGE_WRITE", "WRITE", "SCHREIBEN"},
    {"OL_MESSAGE_COMPLAIN", "COMPLAIN", "BESCHWEREN"},
    {"OL_MESSAGE_CLOSE", "CLOSE", "SCHLIESSEN"},
    {"Cancel Invite", "CANCEL INVITE", "EINLADUNG ZUR\xdc" "CKZIEHEN"},
    {"Send Invite", "SEND INVITE", "EINLADEN"},
};
} // namespace

bool IsDemoOnlineMessengerPackage(const char *name)
{
    // Keep this list level with the six names DemoOnlineMessengerPackage can build; name must not
    // be null, as strcmp reads it.
    for (const char *own : {kMessenger, kFriendDialogue, kSearch, kResults, kMessage, kFeedback})
        if (std::strcmp(name, own) == 0)
            return true;
    return false;
}

FEngPackageDesc DemoOnlineMessengerPackage(const char *name)
{
    if (std::strcmp(name, kMessenger) == 0)
        return MessengerPackage();
    if (std::strcmp(name, kFriendDialogue) == 0)
        return FriendDialoguePackage();
    if (std::strcmp(name, kSearch) == 0)
        return SearchPackage();
    if (std::strcmp(name, kMessage) == 0)
        return MessagePackage();
    if (std::strcmp(name, kFeedback) == 0)
        return FeedbackPackage();
    // No test remains for the results: kResults and any unknown name both end here, so check the
    // name with IsDemoOnlineMessengerPackage first.
    return ResultsPackage();
}

void AppendDemoOnlineMessengerTextures(std::vector<TextureDesc> &textures)
{
    const struct
    {
        const char *Name;
        uint32_t Colour;
    } icons[] = {{"UI_OLX_BLOCK", 0xFFD04030}, {"UI_OLX_Friend_List", 0xFF40A0E0}, {"UI_OLX_MAIL", 0xFFE0C040},
                 {"UI_OLX_FRIEND", 0xFF60D060}, {"UI_OLX_INVITE", 0xFFC060E0}};
    for (const auto &icon : icons)
    {
        textures.push_back(SolidColourTexture(icon.Name, 16, icon.Colour));
        textures.back().Hash = bStringHash(icon.Name);
    }
    // Relies on UI_OLX_INVITE being the last row of icons; a row added after it would receive this
    // hash, and the invitation icon would keep its name's hash.
    textures.back().Hash = 0x41E866A2u; // the invitation icon, known by hash
}

void AddDemoOnlineMessengerStrings(LanguageDesc &language, bool german)
{
    AddDemoLabels(language, german, kTexts);
    for (const auto &caption : kCaptions)
        language.Strings.push_back({Caption(caption.Name), german ? caption.German : caption.English});
}
