/*
 * Builds the front-end package descriptions of the online game room and its host and client
 * popups, and supplies the texts they show. IsDemoOnlineRoomPackage tells whether a name belongs
 * here; DemoOnlineRoomPackage then picks the popup or the room layout for it. Both layouts start
 * from a Builder, which numbers the objects and appends them to one package, and both finish by
 * listing the messages for the screen and counting the buttons. Layout labels and the rows of
 * kTexts meet only by hash, so a caption needs the same key in both places.
 */
#include "tools/DemoOnlineRoomPackages.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"
#include "tools/DemoShopScreensData.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace DemoPackageParts;

namespace
{
const char kRoomPc[] = "PC_OL_GameRoom.fng";
const char kRoomUi[] = "UI_OLGameRoom.fng";
const char kHost[] = "UI_OLGameRoom_host.fng";
const char kClient[] = "UI_OLGameRoom_client.fng";

const uint32_t kButtonFlag = 0x10000000u;
const uint32_t kUndimComplete = 0x0153E234u;
const uint32_t kFlashLength = 1200;    // one countdown step: a second of front-end time
const uint32_t kChatWidth = 380;       // the chat window's line width
const uint32_t kText = 0xFFFFFFFFu, kPanel = 0xE0101830u, kEdge = 0xFF60D060u;

// The layout's own captions (hashes of their names).
uint32_t Caption(const char *name)
{
    // The same call makes the label in the layout and the key in kTexts, so a caption renamed in
    // one place must be renamed in the other.
    return FEHashUpper(name);
}

// Fills in one number of a numbered object name, so "Player_Name_%d" with 3 gives "Player_Name_3".
// The buffer holds 39 characters and longer names are cut short. Callers pass c_str() of the
// returned temporary, which lives only to the end of that full expression, so the pointer must not
// be stored.
std::string Numbered(const char *format, int n)
{
    char name[40];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

// Collects one package while handing out object ids in sequence. Image, Text and Group return a
// reference to the object just stored, so that callers can add scripts or flags to it. Use that
// reference before adding the next object, because growing the list may move its elements.
struct Builder
{
    FEngPackageDesc P;
    // The next free object id. Code that adds objects without Image, Text or Group must advance it
    // too, as AddVeil and the scroll bar calls do.
    uint32_t Guid = 20;
    uint32_t White = 0;

    // The white texture's index is looked up before any object is made, since Image uses it for
    // each picture. The backdrop is the last object once construction ends, and PopupPackage
    // relies on that.
    explicit Builder(const char *name) : P(ShellBase(name))
    {
        White = DemoWhiteTextureResourceIndex(P);
        P.Objects.push_back(Backdrop(0xFF0C1424));
    }

    // Makes a plain white-textured rectangle, tinted by argb and centred on x, y. Each entry in
    // looks becomes a colour script of that name. An image with argb 0 starts clear and stays
    // unseen until one of its scripts colours it. Smaller z lies nearer the viewer: panels use 60,
    // rows the default 20 and the veil 1.
    FEngObjectDesc &Image(const char *name, uint32_t hash, float x, float y, float w, float h, uint32_t argb,
                          std::initializer_list<std::pair<const char *, uint32_t>> looks = {}, float z = 20.0f)
    {
        FEngObjectDesc o = DemoPackageObject(1, Guid++, name, hash, x, y, w, h, argb, White, z);
        for (const auto &look : looks)
            o.Scripts.push_back(DemoColourScript(look.first, look.second));
        // Runs once the caller's looks are on the object, so that it works on the full set of
        // scripts.
        DemoFillHideAndShow(o);
        P.Objects.push_back(o);
        return P.Objects.back();
    }
    // Makes a text line. Lines with fixed wording get a label hash from kTexts, while lines made
    // with label 0 and "" carry no wording of their own. Objects that must be found get either a
    // name or an explicit hash; the fixed captions mostly have neither.
    FEngObjectDesc &Text(const char *name, uint32_t hash, float x, float y, uint32_t label, const char *text,
                         uint32_t font = kSmallFont, uint32_t justification = kLeftCentredDown)
    {
        FEngObjectDesc o = Label(Guid++, name, hash, x, y, label, text, font, justification);
        RowLooks(o, kText);
        DemoFillHideAndShow(o);
        P.Objects.push_back(o);
        return P.Objects.back();
    }
    // Show and Hide keep the colour white and change only the alpha, from 0xFF to 0x00.
    FEngObjectDesc &Group(const char *name, uint32_t hash)
    {
        FEngObjectDesc g = DemoPackageObject(5, Guid++, name, hash, 0, 0, 1, 1, 0xFFFFFFFF, 0);
        g.Scripts.push_back(DemoColourScript("Show", 0xFFFFFFFF));
        g.Scripts.push_back(DemoColourScript("Hide", 0x00FFFFFF));
        P.Objects.push_back(g);
        return P.Objects.back();
    }
};

// The veil over the room: "DIM" shades it, "UNDIM" clears it and tells the screen.
void AddVeil(Builder &b)
{
    // Built directly instead of through Image, so it takes its own id from the Builder. It covers
    // the full 640 by 480 at depth 1, in front of everything else in the room, and starts clear.
    FEngObjectDesc veil = DemoPackageObject(1, b.Guid++, "VEIL", 0x47FF4E7Cu, 0, 0, 640, 480, 0x00000000, b.White, 1.0f);
    FEngScriptDesc dim = Script("DIM", 240);
    // Black throughout: only the last component, the alpha, moves, from 0 to 150 of 255, so the
    // room stays visible beneath. UNDIM runs the same range backwards.
    dim.Tracks.push_back(FEngColourTrack(240, {{0, {0, 0, 0, 0}}, {240, {0, 0, 0, 150}}}));
    veil.Scripts.push_back(dim);
    FEngScriptDesc undim = Script("UNDIM", 240);
    undim.Tracks.push_back(FEngColourTrack(240, {{0, {0, 0, 0, 150}}, {240, {0, 0, 0, 0}}}));
    // The event sits at 240, the script's own length, so it comes only when the veil has fully
    // cleared. If the fade length changes, this time must change with it.
    undim.Events.push_back({kUndimComplete, -1, 240});
    veil.Scripts.push_back(undim);
    b.P.Objects.push_back(veil);
}

FEngPackageDesc RoomPackage(const char *name)
{
    Builder b(name);
    // The origin is the middle of the screen, so the left and upper parts have negative
    // coordinates. Row n starts at top + 24 * n: the button is row 0 at -170 and the players are
    // rows 1 to 6, from -146 to -26.
    const float left = -300, top = -170, row = 24;
    b.Text("TITLE", 0, 0, -215, Caption("OL_ROOM_TITLE"), "", kTitleFont, kCentreAcross);
    // Round the rows and the list's scroll bar with its upper arrow.
    b.Image("PLAYER_PANEL", 0, -150, -92, 300, 186, kPanel, {}, 60.0f);
    // Images are placed by their centre, so this one is centred on the seven rows: -170 - 4 + 84 =
    // -90 with a height of 168, which covers y from -174 to -6.
    b.Image("scroll_area", 0, -150, top - 4 + 3.5f * row, 290, 7 * row, 0x00000000, {}, 55.0f);
    // The button row.
    FEngObjectDesc &button = b.Text("Option_Button_1", 0, left + 20, top, 0, "", kBodyFont);
    button.Flags |= kButtonFlag;
    button.Scripts.push_back(DemoColourScript("Ready", 0xFF60D060));
    button.Scripts.push_back(DemoColourScript("GreyedOut", 0xFF707070));
    button.Scripts.push_back(DemoColourScript("Dim", 0xFF505050));
    // A highlight is centred 8 below its row's y to sit behind the text, and is 2 shorter than the
    // row so that neighbouring highlights do not touch.
    b.Image("dialog_highlight_02", 0, -153, top + 8, 284, row - 2, 0x00000000,
            {{"Highlight", 0xFF304868}, {"UnHighlight", 0x00000000}, {"Dim", 0x00000000}});
    b.Image("Button_Highlight", 0, -290, top + 8, 6, row - 2, 0x00000000,
            {{"Highlight", 0xFFFFD040}, {"UnHighlight", 0x00000000}, {"Dim", 0x00000000}});
    // The six player rows: name, highlight by rank tier, ready light and status icon.
    for (int n = 1; n <= 6; n++)
    {
        const float y = top + row * (float)n;
        b.Text(Numbered("Player_Name_%d", n).c_str(), 0, left + 40, y, 0, "", kBodyFont);
        // Each D1 to D4 tier has its own colour pair. The selected look is opaque, while the
        // unselected one keeps a similar tint at alpha 0x40, about a quarter, so the tier still
        // shows on rows that are not selected. The plain UnHighlight is fully clear.
        b.Image(Numbered("High_Light_%d", n).c_str(), 0, -153, y + 8, 284, row - 2, 0x00000000,
                {{"Highlight", 0xFF304868},
                 {"UnHighlight", 0x00000000},
                 {"D1_Highlight", 0xFF2E6A3C},
                 {"D1_UnHighlight", 0x40207030},
                 {"D2_Highlight", 0xFF2E5AA0},
                 {"D2_UnHighlight", 0x402050A0},
                 {"D3_Highlight", 0xFF8040A0},
                 {"D3_UnHighlight", 0x40603080},
                 {"D4_Highlight", 0xFFC09020},
                 {"D4_UnHighlight", 0x40A07010}});
        // An open slot hides its ready light and status icon.
        b.Image(Numbered("Ready_Indicator_%d", n).c_str(), 0, left + 20, y + 8, 12, 12, 0x00000000,
                {{"Ready", 0xFF40D040}, {"Not Ready", 0xFFD04030}, {"Hide", 0x00000000}});
        b.Image(Numbered("STATUS_%d", n).c_str(), 0, -15, y + 8, 12, 12, 0x00000000, {{"HIDE", 0x00000000}});
    }
    ScrollBar(b.P, b.Guid, "scrollbar", -2, top, 7 * row);
    // ScrollBar was given the current id to number its parts from. Stepping over six ids keeps
    // later objects from sharing them, so this step must grow if the scroll bar ever uses more.
    b.Guid += 6;
    // The settings.
    b.Group("Group(72)", 0);
    b.Image("SETTINGS_PANEL", 0, 160, -110, 280, 110, kPanel, {}, 60.0f);
    // Each row pairs a fixed caption with an empty value line. The type value is identified by its
    // hash, the other three by their names, so a row needs one or the other.
    const struct
    {
        const char *Caption;
        const char *Data;
        uint32_t Hash;
    } settings[] = {{"OL_ROOM_TYPE", "", 0x23EAE8B9u},
                    {"OL_ROOM_TRACK", "DATA_2", 0},
                    {"OL_ROOM_DIRECTION", "Direction_data", 0},
                    {"OL_ROOM_LAPS", "DATA_3", 0}};
    for (int i = 0; i < 4; i++)
    {
        const float y = -155.0f + 22.0f * (float)i;
        b.Text("", 0, 35, y, Caption(settings[i].Caption), "");
        b.Text(settings[i].Data, settings[i].Hash, 140, y, 0, "");
    }
    // The chosen player: car, class difference, rank and ping.
    b.Group("", 0xA61BD578u);
    // The panel, down past the ping lights of its last row, and its caption go while a player
    // popup is open.
    b.Image("INFO_PANEL", 0xFC8C5406u, 160, 16, 280, 112, kPanel, {{"Show", kPanel}, {"Hide", 0x00000000}}, 60.0f);
    FEngObjectDesc &caption = b.Text("", 0xCD3F1D2Fu, 35, -32, Caption("OL_ROOM_PLAYER"), "");
    caption.Scripts.push_back(DemoColourScript("Show", kText));
    // Masking off the top byte turns 0xFFFFFFFF into 0x00FFFFFF: still white, but with alpha 0.
    caption.Scripts.push_back(DemoColourScript("Hide", kText & 0x00FFFFFFu));
    const struct
    {
        const char *Caption;
        uint32_t Hash;
    } info[] = {{"OL_ROOM_CAR", 0xB26C37AEu}, {"OL_ROOM_CLASS", 0xCC878E5Bu}, {"OL_ROOM_RANK", 0x72979984u}};
    for (int i = 0; i < 3; i++)
    {
        const float y = -10.0f + 22.0f * (float)i;
        b.Text("", 0, 35, y, Caption(info[i].Caption), "");
        b.Text("", info[i].Hash, 140, y, 0, "");
    }
    b.Text("", 0, 35, 56, Caption("OL_ROOM_PING"), "");
    // Image gives every picture the white texture, so the ping lights swap in the disc through the
    // returned reference. That works because the reference is to the stored object and not to a
    // copy. The three lights stand at x 148, 166 and 184.
    const uint32_t disc = DemoDiscTextureResourceIndex(b.P);
    for (int n = 1; n <= 3; n++)
        b.Image(Numbered("Ping_Circle_%d", n).c_str(), 0, 130.0f + 18.0f * (float)n, 57, 12, 12, 0x00000000,
                {{"GoodConnection", 0xFF40D040},
                 {"RegConnection", 0xFFE0C040},
                 {"BadConnection", 0xFFD04030},
                 {"Unknown", 0xFF808080},
                 {"Off", 0x00000000}})
            .ResourceIndex = disc;
    // An open slot: the invitation line.
    FEngObjectDesc &privateGroup = b.Group("Private_Group", 0);
    // Replaces the opaque start that Group gives with alpha 0, so this group begins hidden and
    // needs its Show script to appear.
    privateGroup.Start = FEngObjectStart(5, 0, 0, 0, 1, 1, 0x00FFFFFF);
    b.Text("Inivite_text", 0, 35, 10, 0, "");
    // The countdown.
    FEngObjectDesc &countdown = b.Text("", 0xA6F52EE0u, 160, 95, 0, "", kTitleFont, kCentreAcross);
    // Each run fades the number from full alpha to 60 of 255. The script length and the last key
    // both use kFlashLength, so one change keeps them in step.
    FEngScriptDesc flash = Script("Flash", kFlashLength);
    flash.Tracks.push_back(FEngColourTrack((int32_t)kFlashLength,
                                           {{0, {255, 255, 255, 255}}, {(int32_t)kFlashLength, {255, 255, 255, 60}}}));
    countdown.Scripts.push_back(flash);
    // The chat: four lines, its scroll bar and arrows, the entry line.
    b.Image("CHAT_PANEL", 0, 0, 160, 600, 120, kPanel, {}, 60.0f);
    FEngObjectDesc &chat = b.Text("", 0x4162454Cu, -290, 150, 0, "", kSmallFont);
    chat.Extra.U32(0x7753, kChatWidth).U32(0x6253, 1024);
    ScrollBar(b.P, b.Guid, "Chat_ScrollBar", 290, 120, 70); // its arrows inside the panel
    b.Guid += 6;
    // This label is the hash of the "Press Enter to chat" row in kTexts. With the button row, this
    // is one of the two objects in the room that carry the button flag.
    FEngObjectDesc &entry = b.Text("", 0x759898CBu, -290, 205, 0x7D485221u, "", kSmallFont);
    entry.Flags |= kButtonFlag;
    AddVeil(b);
    // The room lists the two triggers and two further messages besides the four that the popups
    // list.
    PassToScreen(b.P, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_ACCEPT, FE_PAD_BACK, FE_PAD_LTRIGGER, FE_PAD_RTRIGGER,
                       0xC519BFC0u, 0xC519BFC1u});
    // Comes after all objects are added and the button flags are set, so that the count takes in
    // the finished package.
    FEngCountButtons(b.P);
    return b.P;
}

// Host and client share one layout; the flag changes only the package name and the names of the
// option rows and their highlights.
FEngPackageDesc PopupPackage(bool host)
{
    Builder b(host ? kHost : kClient);
    // Over the room, which stays in view around it: the popup's backdrop is clear.
    b.P.Objects.back().Start = FEngObjectStart(1, 0, 0, 100.0f, 640, 480, 0x000C1424u);
    // The edge is 4 larger than the panel in both directions and lies behind it (70 against 65),
    // which leaves a frame 2 wide on every side.
    b.Image("POPUP_EDGE", 0, 0, 0, 224, 214, kEdge, {}, 70.0f);
    b.Image("POPUP_PANEL", 0, 0, 0, 220, 210, kPanel, {}, 65.0f);
    FEngObjectDesc &title = b.Text("Title", 0, 0, -95, 0, "", kBodyFont, kCentreAcross);
    title.Scripts.push_back(DemoColourScript("Active", 0xFFFFD040));
    for (int n = 1; n <= 7; n++)
    {
        // Seven rows 24 apart run from -70 to 74. The last highlight, centred at 82 and 22 high,
        // ends at 93, inside the panel's lower edge at 105.
        const float y = -70.0f + 24.0f * (float)(n - 1);
        // The row's object holds the row's text (the screen knows it by name and by its hash).
        b.Text(Numbered(host ? "Host_Option_%d" : "Client_Option_%d", n).c_str(), 0, -95, y, 0, "");
        b.Image(Numbered(host ? "Host_High_Light_%d" : "Client_High_Light_%d", n).c_str(), 0, 0, y + 8, 200, 22,
                0x00000000, {{"Highlight", 0xFF304868}, {"UnHighlight", 0x00000000}});
    }
    ScrollBar(b.P, b.Guid, "ScrollBar", 100, -75, 170);   // its handle is the screen's 0x3FBB7A4E
    b.Guid += 6;
    b.Image("", 0x9C7C3C73u, 100, 100, 8, 8, kEdge);
    PassToScreen(b.P, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_ACCEPT, FE_PAD_BACK});
    FEngCountButtons(b.P);
    return b.P;
}

// Each row holds the label hash, the English text and the German text. Accented letters are single
// bytes written as hex escapes. Where the next letter is itself a hex digit, the literal is split,
// as in "\xdf" "en", because otherwise the escape would swallow the e. Rows with %s or %d need the
// same placeholder in both languages.
const DemoLabel kTexts[] = {
    // The layout's captions.
    {Caption("OL_ROOM_TITLE"), "GAME ROOM", "SPIELRAUM"},
    {Caption("OL_ROOM_TYPE"), "Type", "Art"},
    {Caption("OL_ROOM_TRACK"), "Track", "Strecke"},
    {Caption("OL_ROOM_DIRECTION"), "Direction", "Richtung"},
    {Caption("OL_ROOM_LAPS"), "Laps", "Runden"},
    {Caption("OL_ROOM_PLAYER"), "PLAYER", "SPIELER"},
    {Caption("OL_ROOM_CAR"), "Car", "Auto"},
    {Caption("OL_ROOM_CLASS"), "Class", "Klasse"},
    {Caption("OL_ROOM_RANK"), "Rank", "Rang"},
    {Caption("OL_ROOM_PING"), "Ping", "Ping"},
    // The screens' texts.
    {0x9A9F1336u, "START RACE", "RENNEN STARTEN"},
    {0xFC00D963u, "READY", "BEREIT"},
    {0xBBF1F488u, "NOT READY", "NICHT BEREIT"},
    {0x0F636A00u, "Open slot", "Freier Platz"},
    {0x7F2F7AD6u, "N/A", "k. A."},
    {0xB881F9EAu, "3 classes lower", "3 Klassen tiefer"},
    {0x6B87BD29u, "2 classes lower", "2 Klassen tiefer"},
    {0x1E8D8068u, "1 class lower", "1 Klasse tiefer"},
    {0xD0942448u, "Same class", "Gleiche Klasse"},
    {0x182FAD46u, "1 class higher", "1 Klasse h\xf6her"},
    {0x1A84D5E7u, "2 classes higher", "2 Klassen h\xf6her"},
    {0x1CD9FE88u, "3 classes higher", "3 Klassen h\xf6her"},
    {0xCC6C959Fu, "Creating the game...", "Spiel wird erstellt..."},
    {0xAB13CAE4u, "The game could not be created.", "Das Spiel konnte nicht erstellt werden."},
    {0x4B5C9721u, "The game is gone.", "Das Spiel gibt es nicht mehr."},
    {0x7D162708u, "You were removed from the game.", "Du wurdest aus dem Spiel entfernt."},
    {0xD616E55Au, "Too few players are ready: the start was cancelled.",
     "Zu wenige Spieler sind bereit: der Start wurde abgebrochen."},
    {0xD99CFE5Eu, "The race could not be started.", "Das Rennen konnte nicht gestartet werden."},
    {0x313F8CC5u, "The countdown could not be started.", "Der Countdown konnte nicht gestartet werden."},
    {0x9C6E60A4u, "Starting the race...", "Das Rennen startet..."},
    {0x9B8C9D7Au, "%d", "%d"},
    {0xEA6EA8DAu, "CANCELLED", "ABGEBROCHEN"},
    {0x9B90975Bu, "The players did not arrive. The race was called off.",
     "Die Spieler kamen nicht an. Das Rennen wurde abgesagt."},
    {0xB62E143Cu, "The host did not start the race. The race was called off.",
     "Der Gastgeber hat das Rennen nicht gestartet. Das Rennen wurde abgesagt."},
    {0xC304FA53u, "Close the game and leave the room?", "Das Spiel schlie\xdf" "en und den Raum verlassen?"},
    {0xA632EEADu, "Leave the game room?", "Den Spielraum verlassen?"},
    {0xACC1F7DAu, "The game could not be left.", "Das Spiel konnte nicht verlassen werden."},
    {0xF2AAB6B5u, "That game is by invitation only.", "Dieses Spiel ist nur mit Einladung."},
    {0xE7440760u, "The player could not be removed.", "Der Spieler konnte nicht entfernt werden."},
    {0x35EC190Eu, "%s cannot be removed now.", "%s kann jetzt nicht entfernt werden."},
    {0x7D1D448Du, "Removing %s...", "%s wird entfernt..."},
    {0xB419C854u, "Waiting for the player's car...", "Warte auf das Auto des Spielers..."},
    {0xFF12B5C5u, "Sending the report...", "Die Meldung wird gesendet..."},
    {0x77FEEC35u, "REPORT", "MELDEN"},
    {0x7D485221u, "Press Enter to chat", "Eingabe dr\xfc" "cken zum Chatten"},
    {0x7A255162u, "View the track", "Strecke ansehen"},
    {0xE2D5AD1Eu, "View the car", "Auto ansehen"},
    {0x69B36B15u, "Private message", "Private Nachricht"},
    {0x35AAA91Cu, "Remove from the game", "Aus dem Spiel entfernen"},
    {0x04D88D82u, "HOST OPTIONS", "GASTGEBER"},
    {0x36422263u, "PLAYER OPTIONS", "SPIELEROPTIONEN"},
};
} // namespace

// An exact, case-sensitive match against the four names. The name must not be null, since strcmp
// reads it.
bool IsDemoOnlineRoomPackage(const char *name)
{
    for (const char *own : {kRoomPc, kRoomUi, kHost, kClient})
        if (std::strcmp(name, own) == 0)
            return true;
    return false;
}

// Any name other than the two popups gets the room layout, so check it with
// IsDemoOnlineRoomPackage first. The two room names yield the same objects, and the name itself is
// passed on to the package.
FEngPackageDesc DemoOnlineRoomPackage(const char *name)
{
    if (std::strcmp(name, kHost) == 0)
        return PopupPackage(true);
    if (std::strcmp(name, kClient) == 0)
        return PopupPackage(false);
    return RoomPackage(name);
}

// Adds the whole table in one language, which german selects. The room and the popups share these
// rows, so one call serves all four packages.
void AddDemoOnlineRoomStrings(LanguageDesc &language, bool german)
{
    AddDemoLabels(language, german, kTexts);
}
