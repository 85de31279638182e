#include "tools/DemoQRTrackPackage.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"

#include <cmath>
#include <cstdio>

using namespace DemoPackageParts;

namespace
{
const uint32_t kExitComplete = 0xE1FDE1D1u, kInitComplete = 0x35F8620Bu;
const uint32_t kExitLength = 360; // 0.3 s in front-end time units

const uint32_t kPanel = 0xFF1C2A40, kAccent = 0xFFE0A020, kCaption = 0xFF8FA8C8;

// The labels the screen shows that no other screen writes.
struct TrackSelectLabel
{
    uint32_t Hash;
    const char *English;
    const char *German;
};
const TrackSelectLabel kLabels[] = {
    {0xE5D63BB5u, "QUICK RACE - TRACK", "SCHNELLES RENNEN - STRECKE"},
    {0x1BF733BDu, "SPLIT SCREEN - TRACK", "SPLITSCREEN - STRECKE"},
    {0x766A0EDFu, "ONLINE LOBBY - TRACK", "ONLINE-LOBBY - STRECKE"},
    {0x3BC6066Du, "ONLINE RACE - TRACK", "ONLINE-RENNEN - STRECKE"},
    {0xDCB9F861u, "POINT TO POINT", "PUNKT ZU PUNKT"},
    {0x6F2421B7u, "FREE ROAM", "FREIE FAHRT"},
    {0xB5D640B1u, "KM", "KM"},
    {0xAC3A4F4Cu, "MI", "MEILEN"},
    {0xDB0C5EFDu, "BEST LAP", "BESTE RUNDE"},
    {0x3B7B9567u, "BEST SCORE", "BESTE PUNKTZAHL"},
    {0x3B4A1ECBu, "BEST TIME", "BESTZEIT"},
    {0x8D9B9EC7u, "%s", "%s"},
};
// The caption of the package's own length text.
uint32_t LengthCaption()
{
    return FEHashUpper("QR_TRACK_LENGTH_CAPTION");
}

// A track icon: a rounded loop (or a line for a sprint) in the category's colour on a dark tile,
// or a padlock.
TextureDesc TrackIconTexture(const char *name, uint32_t hash, uint32_t colour, int shape)
{
    const int n = 32;
    TextureDesc t = SolidColourTexture(name, n, 0xFF101826u);
    t.Height = n;
    t.Texels.assign((size_t)n * n, 0xFF101826u);
    t.Hash = hash;
    auto set = [&](int x, int y, uint32_t c) {
        if (x >= 0 && x < n && y >= 0 && y < n)
            t.Texels[(size_t)y * n + x] = c;
    };
    for (int i = 0; i < n; i++)
    {
        set(i, 0, colour), set(i, n - 1, colour), set(0, i, colour), set(n - 1, i, colour);
    }
    if (shape == 0)
    {
        // A loop of two straights and two bends, two texels thick.
        for (int a = 0; a < 256; a++)
        {
            const float angle = 6.2831853f * (float)a / 256.0f;
            const float c = std::cos(angle), s = std::sin(angle);
            const float x = 16.0f + 11.0f * c, y = 16.0f + 7.0f * s;
            set((int)std::lround(x), (int)std::lround(y), 0xFFFFFFFFu);
            set((int)std::lround(x), (int)std::lround(y) + 1, 0xFFFFFFFFu);
        }
        for (int y = 7; y < 11; y++)
            set(16, y, colour); // the start line
    }
    else if (shape == 1)
    {
        // A winding line from corner to corner with a flag at its end.
        for (int x = 4; x < 28; x++)
        {
            const int y = 22 - (x - 4) * 12 / 24 + (int)std::lround(3.0 * std::sin(x * 0.5));
            set(x, y, 0xFFFFFFFFu), set(x, y + 1, 0xFFFFFFFFu);
        }
        for (int y = 4; y < 12; y++)
            for (int x = 24; x < 29; x++)
                set(x, y, ((x + y) & 1) != 0 ? colour : 0xFFFFFFFFu);
    }
    else
    {
        // A padlock: the shackle over the body.
        for (int y = 15; y < 26; y++)
            for (int x = 9; x < 23; x++)
                set(x, y, colour);
        for (int a = 0; a <= 64; a++)
        {
            const float angle = 3.14159265f * (float)a / 64.0f;
            const int x = (int)std::lround(16.0f + 5.0f * std::cos(angle)), y = (int)std::lround(15.0f - 6.0f * std::sin(angle));
            set(x, y, colour), set(x + (x < 16 ? 1 : -1), y, colour);
        }
        set(16, 19, 0xFF101826u), set(16, 20, 0xFF101826u), set(16, 21, 0xFF101826u);
    }
    return t;
}

FEngObjectDesc Caption(uint32_t guid, const char *name, float x, float y, uint32_t label)
{
    FEngObjectDesc o = Label(guid, name, 0, x, y, label, "", kSmallFont, kLeftCentredDown);
    o.Start = FEngObjectStart(2, x, y, 5.0f, 1, 1, kCaption);
    return o;
}

FEngObjectDesc Value(uint32_t guid, const char *name, uint32_t hash, float x, float y, uint32_t font)
{
    return Label(guid, name, hash, x, y, 0, "", font, kLeftCentredDown);
}
} // namespace

FEngPackageDesc DemoQRTrackSelectPackage()
{
    FEngPackageDesc p = ShellBase("UI_QRTrackSelect.fng");
    FEngObjectDesc backdrop = Backdrop(0xFF0A101C);
    backdrop.Scripts[0].Events = {{kInitComplete, -1, 12}};
    p.Objects.push_back(backdrop);
    // The title on its band, from the band's left end: the now-playing banner comes in over the
    // band's right end.
    p.Objects.push_back(Placed(1, 2, "TITLE_BAND", 0, 0, -212, 640, 44, kPanel, 0));
    FEngObjectDesc stripe = Placed(1, 3, "TITLE_STRIPE", 0, 0, -189, 640, 3, kAccent, 0);
    p.Objects.push_back(stripe);
    p.Objects.push_back(Label(4, "Header_text", 0x42ADB44Cu, -304, -222, 0, "", kTitleFont, kLeftTop));

    // The icon row: the template gives the centre; the icons are laid out from it.
    p.Objects.push_back(Placed(1, 10, "ICON_MASTER", 0, 0, -132, 72, 72, 0xFFFFFFFF, 0));
    for (uint32_t i = 1; i <= DEMO_QR_TRACK_ICONS; i++)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "TRACK_ICON%u", i);
        FEngObjectDesc icon = Placed(1, 10 + i, name, 0, 0, -132, 72, 72, 0xFFFFFFFF, 0);
        icon.Flags |= 0x1; // shown by the row once it carries a track
        p.Objects.push_back(icon);
    }
    // The highlight frame round the current icon (the row draws its icons a tenth of their height
    // below its centre).
    FEngObjectDesc ring = Placed(1, 20, "ICON_RING", 0, 0, -125, 84, 84, kAccent, 0);
    ring.Start = FEngObjectStart(1, 0, -125, 20.0f, 84, 84, kAccent);
    p.Objects.push_back(ring);
    FEngObjectDesc hole = Placed(1, 21, "ICON_RING_INNER", 0, 0, -125, 78, 78, 0xFF0A101C, 0);
    hole.Start = FEngObjectStart(1, 0, -125, 15.0f, 78, 78, 0xFF0A101C);
    p.Objects.push_back(hole);

    // The scroll bar under the row, with the left and right arrows at its ends.
    static const char *const kParts[6] = {"_Backing", "_Handle", "_Arrow_1", "_Arrow_2", "_Backing_End_1",
                                          "_Backing_End_2"};
    const float y = -80, left = -150, width = 300;
    const float xs[6] = {left + width / 2, left + 20, left - 20, left + width + 20, left, left + width};
    const float ws[6] = {width, 40, 14, 14, 4, 4};
    const float hs[6] = {6, 6, 18, 18, 10, 10};
    for (uint32_t i = 0; i < 6; i++)
    {
        char name[40];
        std::snprintf(name, sizeof(name), "ScrollBar%s", kParts[i]);
        const uint32_t colour = i == 1 || i == 2 || i == 3 ? kAccent : 0xFF405070;
        FEngObjectDesc o = Placed(1, 30 + i, name, 0, xs[i], y, ws[i], hs[i], colour, 0);
        if (i == 1)
            o.Start = FEngObjectStart(1, xs[i], y, 5.0f, ws[i], hs[i], colour); // over the backing
        RowLooks(o, colour);
        p.Objects.push_back(o);
    }

    // The map preview in its frame on the left.
    p.Objects.push_back(Placed(1, 40, "MAP_FRAME", 0, -150, 70, 236, 236, kPanel, 0));
    FEngObjectDesc map = Placed(1, 41, "TRACK_MAP", 0x90FE80F3u, -150, 70, 224, 224, 0xFFFFFFFF, 0);
    map.Start = FEngObjectStart(1, -150, 70, 5.0f, 224, 224, 0xFFFFFFFF);
    map.Flags |= 0x1; // hidden until a map is in
    p.Objects.push_back(map);

    // The track's details on the right.
    p.Objects.push_back(Placed(1, 50, "INFO_PANEL", 0, 150, 70, 280, 236, kPanel, 0));
    p.Objects.push_back(Value(51, "TRACK_NAME", 0xF601F2D4u, 22, -30, kTitleFont));
    FEngObjectDesc reverse = Value(52, "TRACK_REVERSE", 0x53C956C4u, 230, -30, kSmallFont);
    p.Objects.push_back(reverse);
    FEngObjectDesc type = Value(53, "RACE_TYPE", 0x15E1351Bu, 22, 0, kBodyFont);
    type.Start = FEngObjectStart(2, 22, 0, 5.0f, 1, 1, kAccent);
    p.Objects.push_back(type);
    p.Objects.push_back(Caption(54, "LENGTH_CAPTION", 22, 32, LengthCaption()));
    p.Objects.push_back(Value(55, "TRACK_LENGTH", 0x080C9DAAu, 150, 32, kBodyFont));
    FEngObjectDesc best = Caption(56, "BEST_CAPTION", 22, 56, 0);
    best.NameHash = 0x36227EE9u;
    p.Objects.push_back(best);
    p.Objects.push_back(Value(57, "BEST_VALUE", 0x0555EECAu, 150, 56, kBodyFont));
    FEngObjectDesc comment = Value(58, "TRACK_COMMENT", 0x258E6A24u, 22, 90, kSmallFont);
    comment.Extra.U32(0x7753, 250);
    p.Objects.push_back(comment);

    // The online objects: the icon group (its "Show" and "Hide"), the online panel and the
    // player's name, hidden offline.
    FEngObjectDesc icons = Placed(1, 60, "OL_ICON_GROUP", 0x2BAC0CEEu, 280, -212, 20, 20, 0xFF60D060, 0);
    for (const char *name : {"Show", "Hide"})
        icons.Scripts.push_back(Script(name, 0));
    DemoFillHideAndShow(icons);
    p.Objects.push_back(icons);
    FEngObjectDesc online = Placed(1, 61, "ONLINE_PANEL", 0x4FD28546u, 0, 170, 600, 24, kPanel, 0);
    online.Flags |= 0x1;
    p.Objects.push_back(online);
    p.Objects.push_back(Label(62, "PLAYER_NAME", 0xEB406FECu, -300, -222, 0, "", kSmallFont, kLeftCentredDown));

    // The exit: a veil over everything that fades in and then tells the screen it is done.
    FEngObjectDesc veil = Placed(1, 70, "MENU_ROOT", 0x47FF4E7Cu, 0, 0, 640, 480, 0x00000000, 0);
    veil.Start = FEngObjectStart(1, 0, 0, 1.0f, 640, 480, 0x00000000);
    FEngScriptDesc forward = Script("FORWARD", kExitLength);
    forward.Tracks.push_back(FEngColourTrack((int32_t)kExitLength, {{0, {0, 0, 0, 0}}, {(int32_t)kExitLength, {0, 0, 0, 255}}}));
    forward.Events.push_back({kExitComplete, -1, kExitLength});
    veil.Scripts.push_back(forward);
    p.Objects.push_back(veil);
    PassToScreen(p, {FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK, FE_BUTTON_PRESSED});
    return p;
}

void AppendDemoQRTrackIcons(std::vector<TextureDesc> &textures)
{
    textures.push_back(TrackIconTexture("TRACK_ICON_CIRCUIT", 0xB5A633A0u, 0xFFE0A020u, 0));
    textures.push_back(TrackIconTexture("TRACK_ICON_SPRINT", 0x79CEAD40u, 0xFF40B0E0u, 1));
    textures.push_back(TrackIconTexture("TRACK_ICON_LOCKED", 0xF05704ACu, 0xFF808890u, 2));
    textures.push_back(TrackIconTexture("TRACK_ICON_DEFAULT", 0x74CE8C0Bu, 0xFF60C060u, 0));
}

void AddDemoQRTrackSelectStrings(LanguageDesc &language, bool german)
{
    for (const TrackSelectLabel &l : kLabels)
        language.Strings.push_back({l.Hash, german ? l.German : l.English});
    language.Strings.push_back({LengthCaption(), german ? "L\xc4NGE" : "LENGTH"});
}
