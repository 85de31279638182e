// The demo front end's packages as written: every movie object names a movie among its package's
// resources (a movie object pointing at a font would start no movie at all), the boot
// screens' movies are files of the data set in each of the demo's languages, and every shop
// screen that takes no input before its package is up hears from its package that it is.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/text/FETextLayout.h"
#include "tools/DemoAccessoryShopData.h"
#include "tools/DemoBootData.h"
#include "tools/DemoCareerSponsorData.h"
#include "tools/DemoData.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoHudData.h"
#include "tools/DemoMovie.h"
#include "tools/DemoPerformanceShopData.h"
#include "tools/DemoFonts.h"
#include "tools/DemoQRTrackPackage.h"
#include "tools/LanguageWriter.h"
#include "tools/DemoShopMenusData.h"
#include "tools/DemoShopScreensData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

TEST(DemoFrontEndPackages, EveryMovieObjectNamesAMovieResource)
{
    std::vector<std::string> packages(kDemoBootPackages, kDemoBootPackages + DEMO_BOOT_PACKAGES);
    packages.push_back("LS_Demo_Marketing.fng");
    int movies = 0;
    for (const std::string &name : packages)
    {
        const FEngPackageDesc p = DemoFrontEndPackageDesc(name.c_str());
        for (const FEngObjectDesc &o : p.Objects)
        {
            if (o.Type != 7)
                continue;
            movies++;
            ASSERT_LT(o.ResourceIndex, p.Resources.size()) << name << " " << o.Name;
            const FEngResourceDesc &resource = p.Resources[o.ResourceIndex];
            EXPECT_EQ(resource.Type, 4u) << name << " " << o.Name << " names " << resource.Name;
            EXPECT_NE(resource.Name.find("MOVIES\\"), std::string::npos) << name << " " << o.Name;
        }
    }
    EXPECT_EQ(movies, 4) << "the blank, logo, intro and marketing movies";
}

TEST(DemoFrontEndPackages, TheBootMoviesAreThereInEachLanguageOfTheDemo)
{
    std::vector<DemoFile> files;
    AppendDemoMovieFiles(files);
    const int kEnglish = 0, kGerman = 2;
    for (int language : {kEnglish, kGerman})
        for (const char *movie : {"blank", "zjlogo", "FMVOpening"})
        {
            char path[64];
            FEMoviePath(movie, language, path, sizeof(path));
            bool found = false;
            for (const DemoFile &f : files) found = found || f.Name == path;
            EXPECT_TRUE(found) << path << " (language " << language << ")";
        }
}


// A shop screen that waits for its package's INIT_COMPLETE before it takes the pad (the paint
// screen ignores accept and back until then) would leave the player stuck on it: each of these
// packages sends the message from an "Init" script, which runs as the package comes up.
TEST(DemoFrontEndPackages, EveryShopScreenWaitingForItsPackageHearsThatItIsUp)
{
    const uint32_t kInitComplete = 0x35F8620Bu;
    const char *const packages[] = {
        "UI_Paint.fng",          "UI_ChoosePaintCategory.fng",    "UI_ChoosePerformanceCategory.fng",
        "UI_ChoosePerformancePackage.fng", "UI_BuyPerformanceParts.fng", "UI_PerformanceBrandSelect.fng",
        "UI_DecalMain.fng",      "UI_DecalsOverlay.fng",          "UI_ChooseVinylLayer.fng",
        "UI_ICEMAIN.fng",        "UI_GenericParts_Browser.fng",
    };
    for (const char *name : packages)
    {
        SCOPED_TRACE(name);
        const FEngPackageDesc p = DemoFrontEndPackageDesc(name);
        ASSERT_FALSE(p.Objects.empty());
        int sent = 0;
        for (const FEngObjectDesc &o : p.Objects)
            for (const FEngScriptDesc &script : o.Scripts)
                if (script.Name == "Init")
                    for (const FEngEventDesc &e : script.Events)
                        sent += e.Message == kInitComplete ? 1 : 0;
        EXPECT_EQ(sent, 1);
    }
}

bool IsImage(uint32_t type)
{
    return type == FE_OBJECT_IMAGE || type == FE_OBJECT_CBV_IMAGE || type == FE_OBJECT_ANIM_IMAGE ||
           type == FE_OBJECT_SIMPLE_IMAGE;
}

bool IsTextureName(std::string name)
{
    for (char &c : name) c = (char)std::toupper((unsigned char)c);
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".TGA") == 0;
}

// An image the front end draws without a texture comes out black on GL, whatever its colour: every
// image of every demo package names a texture among its package's resources (a plain one the white
// front-end texture, which it draws in its own colour).
TEST(DemoFrontEndPackages, EveryImageNamesATexture)
{
    const std::vector<std::string> names = GetDemoFrontEndPackageNames(nullptr);
    ASSERT_GT(names.size(), 100u);
    int images = 0;
    for (const std::string &name : names)
    {
        const FEngPackageDesc p = DemoFrontEndPackageDesc(name.c_str());
        for (const FEngObjectDesc &o : p.Objects)
        {
            // A library reference draws the library's object.
            if (!IsImage(o.Type) || (o.Flags & FE_OBJ_LIBRARY_REF) != 0)
                continue;
            images++;
            EXPECT_LT(o.ResourceIndex, p.Resources.size()) << name << " " << o.Name << " has no texture";
            if (o.ResourceIndex >= p.Resources.size())
                continue;
            const FEngResourceDesc &resource = p.Resources[o.ResourceIndex];
            EXPECT_TRUE(resource.Type != FE_RESOURCE_MOVIE && IsTextureName(resource.Name))
                << name << " " << o.Name << " names " << resource.Name;
        }
    }
    EXPECT_GT(images, 500);
}

// The screens hide an object by playing its "Hide" script: a script with nothing in it leaves the
// object showing (the package screen showed a check square beside every part, bought or not; the
// icon menus a lock and a button bar under every option). Each one ends with the object's alpha
// gone, and the object's "Show" gives it back.
TEST(DemoFrontEndPackages, EveryHideScriptHidesItsObject)
{
    auto finalAlpha = [](const FEngScriptDesc &s) -> int {
        for (const FEngTrackDesc &t : s.Tracks)
            if (t.ValueType == 6 && !t.Keys.empty()) // a colour track
                return (int)t.Keys.back().Value[3];
        return -1;
    };
    int hides = 0, shows = 0;
    for (const std::string &name : GetDemoFrontEndPackageNames(nullptr))
    {
        const FEngPackageDesc p = DemoFrontEndPackageDesc(name.c_str());
        for (const FEngObjectDesc &o : p.Objects)
        {
            const FEngScriptDesc *hide = nullptr, *show = nullptr;
            for (const FEngScriptDesc &s : o.Scripts)
            {
                if (s.Name == "Hide" || s.Name == "HIDE")
                    hide = &s;
                if (s.Name == "Show" || s.Name == "SHOW")
                    show = &s;
            }
            if (hide == nullptr)
                continue;
            hides++;
            EXPECT_EQ(finalAlpha(*hide), 0) << name << " " << o.Name << " keeps showing when hidden";
            if (show == nullptr)
                continue;
            shows++;
            EXPECT_GT(finalAlpha(*show), 0) << name << " " << o.Name << " stays hidden when shown again";
        }
    }
    EXPECT_GT(hides, 40);
    EXPECT_GT(shows, 30);
}

// The replay screen hides and shows its controls by the menu object's "HIDE" and "SHOW": that
// object is the group holding the buttons, so the buttons go and come back with it.
TEST(DemoFrontEndPackages, TheReplayControlsGoWithTheirMenuObject)
{
    const uint32_t kMenuObject = 0x47FF4E7Cu;
    const FEngPackageDesc p = DemoFrontEndPackageDesc("UI_ReplayControl.fng");
    const FEngObjectDesc *menu = nullptr;
    for (const FEngObjectDesc &o : p.Objects)
        if (o.NameHash == kMenuObject)
            menu = &o;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Type, (uint32_t)FE_OBJECT_GROUP);
    int buttons = 0;
    for (const char *button : {"REPLAY_PLAY", "REPLAY_PAUSE", "REPLAY_SLOW", "SKIP_BACK", "SKIP_FORWARD",
                               "REPLAY_MOVE_CAMERA", "REPLAY_EXIT", "REPLAY_HIDE"})
        for (const FEngObjectDesc &o : p.Objects)
            if (o.Name == button)
            {
                buttons++;
                EXPECT_EQ(o.Parent, menu->GUID) << button;
            }
    EXPECT_EQ(buttons, 8);
}

// An image's rectangle from its start values (position at words 7 and 8, the centre; size at
// words 14 and 15), as left, top, right, bottom.
struct DescRect
{
    float Left, Top, Right, Bottom;
};
DescRect ImageRect(const FEngObjectDesc &o)
{
    auto at = [&](size_t word) {
        float f = 0.0f;
        if (word < o.Start.size()) std::memcpy(&f, &o.Start[word], sizeof(f));
        return f;
    };
    const float x = at(7), y = at(8), w = at(14), h = at(15);
    return {x - w * 0.5f, y - h * 0.5f, x + w * 0.5f, y + h * 0.5f};
}

// Whether a rectangle lies clear of the now-playing banner in the top right corner.
bool ClearOfBanner(const DescRect &r)
{
    const DescRect banner = {kDemoChyronX - kDemoChyronWidth * 0.5f, kDemoChyronY - kDemoChyronHeight * 0.5f,
                             kDemoChyronX + kDemoChyronWidth * 0.5f, kDemoChyronY + kDemoChyronHeight * 0.5f};
    return r.Right <= banner.Left || r.Left >= banner.Right || r.Bottom <= banner.Top || r.Top >= banner.Bottom;
}

// The now-playing banner slides in over the in-game screens at the top right: the career status
// page's tab row (its backing, its scroll bar and both arrows) lies clear of it.
TEST(DemoFrontEndPackages, TheCareerStatusTabRowIsClearOfTheNowPlayingBanner)
{
    const FEngPackageDesc p = DemoFrontEndPackageDesc("UI_Status_Master.fng");
    int checked = 0;
    for (const FEngObjectDesc &o : p.Objects)
    {
        if (o.Type != FE_OBJECT_IMAGE || (o.Name != "Scroll_Area" && o.Name.compare(0, 9, "ScrollBar") != 0)) continue;
        const DescRect r = ImageRect(o);
        EXPECT_TRUE(ClearOfBanner(r)) << o.Name << " " << r.Left << "," << r.Top << " - " << r.Right << "," << r.Bottom;
        checked++;
    }
    EXPECT_EQ(checked, 7) << "the backing, the bar's four parts and the two arrows (the bar's own)";
}

// The in-game world map's zoom buttons stand above the map's top edge, the banner's height: they
// and their signs lie left of the banner, which would cover the zoom-in button's end.
TEST(DemoFrontEndPackages, TheWorldMapsZoomButtonsAreClearOfTheNowPlayingBanner)
{
    const FEngPackageDesc p = DemoFrontEndPackageDesc("UI_InGame_WorldMap.fng");
    int checked = 0;
    for (const FEngObjectDesc &o : p.Objects)
    {
        if (o.Name.compare(0, 4, "Zoom") != 0) continue;
        const DescRect r = ImageRect(o);
        EXPECT_TRUE(ClearOfBanner(r)) << o.Name << " " << r.Left << "," << r.Top << " - " << r.Right << "," << r.Bottom;
        checked++;
    }
    EXPECT_EQ(checked, 4) << "the two buttons and their signs";
}

// A tagged field's 32-bit value from an object's extra fields; fallback when it has none.
uint32_t ExtraU32(const FEngObjectDesc &o, uint16_t tag, uint32_t fallback)
{
    const std::vector<uint8_t> &b = o.Extra.Bytes();
    for (size_t at = 0; at + 4 <= b.size();)
    {
        uint16_t t = 0, n = 0;
        std::memcpy(&t, &b[at], 2);
        std::memcpy(&n, &b[at + 2], 2);
        if (t == tag && n == 4 && at + 8 <= b.size())
        {
            uint32_t v = 0;
            std::memcpy(&v, &b[at + 4], 4);
            return v;
        }
        at += 4 + n;
    }
    return fallback;
}

// A text's width in the title font: the sum of its characters' advances.
float TitleTextWidth(const std::string &text)
{
    const DemoFontSpec &font = kDemoFonts[DEMO_FONT_TITLE];
    float width = 0.0f;
    for (unsigned char c : text)
    {
        TrueTypeGlyphMetrics m;
        std::string error;
        EXPECT_TRUE(ReadTrueTypeGlyphMetrics(DemoFontPath(font.File).c_str(), font.PixelSize, c, &m, &error)) << error;
        width += m.Advance;
    }
    return width;
}

// The track select's title band runs under the now-playing banner's corner: each of the screen's
// titles, in either language, ends left of the banner, so that the banner never covers its end.
TEST(DemoFrontEndPackages, TheTrackSelectsTitlesEndLeftOfTheNowPlayingBanner)
{
    const uint32_t kHeader = 0x42ADB44Cu, kJustification = 0x6A53;
    const uint32_t titles[] = {0xE5D63BB5u, 0x1BF733BDu, 0x766A0EDFu, 0x3BC6066Du};
    const FEngPackageDesc p = DemoQRTrackSelectPackage();
    const FEngObjectDesc *header = nullptr;
    for (const FEngObjectDesc &o : p.Objects)
        if (o.NameHash == kHeader) header = &o;
    ASSERT_NE(header, nullptr);
    float x = 0.0f, y = 0.0f;
    std::memcpy(&x, &header->Start[7], sizeof(x));
    std::memcpy(&y, &header->Start[8], sizeof(y));
    const uint32_t justification = ExtraU32(*header, kJustification, 0);
    const float bannerLeft = kDemoChyronX - kDemoChyronWidth * 0.5f;
    const float bannerBottom = kDemoChyronY + kDemoChyronHeight * 0.5f;
    ASSERT_LT(y, bannerBottom) << "the title stands level with the banner";
    for (bool german : {false, true})
    {
        LanguageDesc language;
        AddDemoQRTrackSelectStrings(language, german);
        for (uint32_t title : titles)
        {
            std::string text;
            for (const LanguageStringDesc &s : language.Strings)
                if (s.Label == title) text = s.Text;
            ASSERT_FALSE(text.empty()) << std::hex << title;
            const float w = TitleTextWidth(text);
            const float right = x + FEngJustifyX(justification, w) + w;
            EXPECT_LE(right, bannerLeft) << text << " (" << w << " wide)";
        }
    }
}

// The car selects stand over the help bar: their hints (customise, the car's class), the trigger
// icons and every other image or text but the whole-screen veil end above the bar's top, where the
// bar would cover them.
TEST(DemoFrontEndPackages, TheCarSelectsObjectsEndAboveTheHelpBar)
{
    float lineHeight[DEMO_FONT_COUNT] = {};
    for (int i = 0; i < DEMO_FONT_COUNT; i++)
    {
        TrueTypeFont f;
        std::string error;
        ASSERT_TRUE(BuildDemoFont((DemoFontId)i, &f, &error)) << error;
        lineHeight[i] = (float)(f.Ascender + f.Descender);
    }
    // The packages' font resources: body 2, title 3, small 4.
    auto fontOf = [](uint32_t resource) {
        return resource == 3 ? DEMO_FONT_TITLE : (resource == 4 ? DEMO_FONT_SMALL : DEMO_FONT_BODY);
    };
    for (const char *name : {"UI_QRCarSelect.fng", "UI_OLCarSelect.fng"})
    {
        const FEngPackageDesc p = DemoFrontEndPackageDesc(name);
        int checked = 0;
        for (const FEngObjectDesc &o : p.Objects)
        {
            const DescRect r = ImageRect(o);
            float bottom = 0.0f;
            if (o.Type == FE_OBJECT_IMAGE)
            {
                if (r.Right - r.Left >= 640.0f && r.Bottom - r.Top >= 480.0f) continue; // the veil
                bottom = r.Bottom;
            }
            else if (o.Type == FE_OBJECT_STRING)
            {
                const float y = (r.Top + r.Bottom) * 0.5f, h = lineHeight[fontOf(o.ResourceIndex)];
                bottom = y + FEngJustifyY(ExtraU32(o, 0x6A53, 0), h) + h;
            }
            else
                continue;
            EXPECT_LE(bottom, kDemoHelpBarTop) << name << " " << o.Name;
            checked++;
        }
        EXPECT_GE(checked, 20) << name;
    }
}

// The menus shown over the showroom's car (the crib, the start of a career) keep their strip, its
// icons, marks and arrows in a band below the car, which stands above y 100 on the demo camera.
TEST(DemoFrontEndPackages, TheMenusOverTheShowroomsCarLeaveItClear)
{
    const float kCarFoot = 100.0f;
    for (const char *name : {"UI_CareerCrib.fng", "UI_StartCareer.fng"})
    {
        const FEngPackageDesc p = DemoFrontEndPackageDesc(name);
        int checked = 0;
        for (const FEngObjectDesc &o : p.Objects)
        {
            int item = 0;
            const bool strip = o.Name == "STRIP_FRAME" || o.Name == "OPTION_MASTER" || o.Name == "BUTTON_MASTER" ||
                               o.Name.compare(0, 15, "ScrollBar_Arrow") == 0 ||
                               std::sscanf(o.Name.c_str(), "option_%d", &item) == 1;
            if (o.Type != FE_OBJECT_IMAGE || !strip) continue;
            EXPECT_GE(ImageRect(o).Top, kCarFoot) << name << " " << o.Name;
            checked++;
        }
        EXPECT_GE(checked, 6) << name;
    }
}

// The hash a package's texture resource is found by: its file name without folder or extension,
// in capitals.
uint32_t ResourceTextureHash(const std::string &resource)
{
    const size_t slash = resource.find_last_of("\\/");
    std::string name = resource.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    for (char &c : name) c = (char)std::toupper((unsigned char)c);
    return bStringHash(name.c_str());
}

std::set<uint32_t> TextureHashes(const std::vector<TextureDesc> &textures)
{
    std::set<uint32_t> hashes;
    for (const TextureDesc &t : textures) hashes.insert(TextureDescHash(t));
    return hashes;
}

// A texture is drawn only while its pack is resident. The global bundle's pack is there from
// start-up; the front end's pack only while the front end's bundle is, so the packages of the
// global bundle (the world map, the career status, the help bar, shown in the game) may name only
// the global pack's textures, the front end's packages either. An image naming the front end's
// white texture in a package shown in the game draws black there.
TEST(DemoFrontEndPackages, EveryImagesTextureIsResidentWhereItsPackageIsShown)
{
    const std::set<uint32_t> global = TextureHashes(DemoGlobalFrontEndTextures());
    std::set<uint32_t> frontEnd = global;
    UseDemoFrontEndTextures([&frontEnd](const std::vector<TextureDesc> &textures) {
        const std::set<uint32_t> own = TextureHashes(textures);
        frontEnd.insert(own.begin(), own.end());
    });
    ASSERT_GT(frontEnd.size(), global.size());
    std::vector<std::string> frontEndPackages = GetDemoFrontEndPackageNames("FRONTEND\\FRONTB.LZC");
    frontEndPackages.insert(frontEndPackages.end(), kDemoDialogPackages, kDemoDialogPackages + DEMO_DIALOG_PACKAGES);
    const struct
    {
        const char *Bundle;
        std::vector<std::string> Packages;
        const std::set<uint32_t> &Resident;
    } bundles[] = {{"global", GetDemoFrontEndPackageNames("GLOBAL\\GLOBALB.LZC"), global},
                   {"front end", frontEndPackages, frontEnd}};
    for (const auto &bundle : bundles)
    {
        SCOPED_TRACE(bundle.Bundle);
        ASSERT_GT(bundle.Packages.size(), 20u);
        int images = 0;
        for (const std::string &name : bundle.Packages)
        {
            const FEngPackageDesc p = DemoFrontEndPackageDesc(name.c_str());
            for (const FEngObjectDesc &o : p.Objects)
            {
                if (!IsImage(o.Type) || (o.Flags & FE_OBJ_LIBRARY_REF) != 0 || o.ResourceIndex >= p.Resources.size())
                    continue;
                const FEngResourceDesc &resource = p.Resources[o.ResourceIndex];
                if (resource.Type == FE_RESOURCE_MOVIE || !IsTextureName(resource.Name))
                    continue;
                images++;
                EXPECT_TRUE(bundle.Resident.count(ResourceTextureHash(resource.Name)) != 0)
                    << name << " " << o.Name << " names " << resource.Name << ", not resident with its package";
            }
        }
        EXPECT_GT(images, 100);
    }
}

// The in-game screens give their images textures by hash as they run: the world map legend's
// ticked and unticked checks and sponsor mark, the showcase page's done and open marks.
TEST(DemoFrontEndPackages, TheTexturesTheInGameScreensSetAreResidentInTheGame)
{
    const std::set<uint32_t> global = TextureHashes(DemoGlobalFrontEndTextures());
    for (uint32_t hash : {0x62BC0DFCu, 0xB90F50BBu})
        EXPECT_TRUE(global.count(hash) != 0) << std::hex << hash;
}

// The shop screens stand over the showroom: a tinted backdrop would hide or darken the showroom and
// its car. Every shop package's backdrop is clear.
TEST(DemoFrontEndPackages, EveryShopScreensBackdropLetsTheShowroomThrough)
{
    int shops = 0;
    for (const std::string &name : GetDemoFrontEndPackageNames(nullptr))
    {
        const char *n = name.c_str();
        if (!IsDemoShopMenuPackage(n) && !IsDemoShopScreenPackage(n) && !IsDemoAccessoryShopPackage(n) &&
            !IsDemoPerformanceShopPackage(n))
            continue;
        const FEngPackageDesc p = DemoFrontEndPackageDesc(n);
        for (const FEngObjectDesc &o : p.Objects)
            if (o.Name == "BACKGROUND")
            {
                shops++;
                ASSERT_GE(o.Start.size(), 4u);
                EXPECT_EQ(o.Start[3], 0u) << name << ": the backdrop's alpha (colour " << o.Start[2] << " " << o.Start[1]
                                          << " " << o.Start[0] << ")";
            }
    }
    EXPECT_GT(shops, 20);
}

} // namespace

namespace
{

// The screens and the scroll bars they bind find a package's objects by the hash of their name and
// take the first found: two objects under one hash leave the second out of reach (the career
// status frame had a second pair of tab arrows that nothing hid at the ends). No package the game
// loads has two.
TEST(DemoFrontEndPackages, NoTwoObjectsOfAPackageAnswerToOneName)
{
    // The bundles' packages and the dialogs the front end loads beside them.
    std::vector<std::pair<std::string, FEngPackageDesc>> packages;
    const std::vector<std::string> names = GetDemoFrontEndPackageNames(nullptr);
    for (const std::string &name : names)
        packages.emplace_back(name, DemoFrontEndPackageDesc(name.c_str()));
    for (const char *dialog : kDemoDialogPackages)
        packages.emplace_back(dialog, DemoDialogPackage(dialog));
    for (const char *career : kDemoCareerSponsorPackages)
        EXPECT_NE(std::find(names.begin(), names.end(), career), names.end()) << career;
    int objects = 0;
    for (const auto &[name, p] : packages)
    {
        std::map<uint32_t, std::string> seen;
        for (const FEngObjectDesc &o : p.Objects)
        {
            const uint32_t hash = o.NameHash != 0 ? o.NameHash : o.Name.empty() ? 0u : FEHashUpper(o.Name.c_str());
            if (hash == 0)
                continue;
            objects++;
            const auto found = seen.emplace(hash, o.Name);
            EXPECT_TRUE(found.second) << name << ": " << o.Name << " and " << found.first->second << " share 0x"
                                      << std::hex << hash;
        }
    }
    EXPECT_GT(packages.size(), names.size());
    EXPECT_GT(objects, 1000);
}

} // namespace

namespace
{

// An object of the package by its name, or by its hash for the objects the game knows only by hash.
const FEngObjectDesc *FindDescObject(const FEngPackageDesc &p, const std::string &name, uint32_t hash)
{
    for (const FEngObjectDesc &o : p.Objects)
    {
        const uint32_t own = o.NameHash != 0 ? o.NameHash : FEHashUpper(o.Name.c_str());
        if ((!name.empty() && o.Name == name) || (hash != 0 && own == hash))
            return &o;
    }
    return nullptr;
}

std::string NumberedName(const char *format, int n)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}
} // namespace

// The game room, its two popups, the pre-race start and the challenge screen find their objects
// by name or hash and run scripts on them: each package holds every such object with the scripts
// its screen runs (a missing object or script leaves a row unlit or a dialog's veil in place).
TEST(DemoFrontEndPackages, TheOnlineRoomPreRaceAndChallengePackagesHoldTheirScreensObjects)
{
    struct Need
    {
        std::string Name;
        uint32_t Hash;
        std::vector<std::string> Scripts;
    };
    auto numbered = [](std::vector<Need> &out, const char *format, int last, std::vector<std::string> scripts) {
        for (int n = 1; n <= last; n++)
            out.push_back({NumberedName(format, n), 0, scripts});
    };
    std::vector<Need> room = {
        {"scroll_area", 0, {}},
        {"scrollbar_Handle", 0, {}},
        {"Option_Button_1", 0, {"Highlight", "UnHighlight", "Ready", "GreyedOut", "Dim"}},
        {"dialog_highlight_02", 0, {"Highlight", "UnHighlight", "Dim"}},
        {"Button_Highlight", 0, {"Dim"}},
        {"Private_Group", 0, {"Show", "Hide"}},
        {"Group(72)", 0, {"Show", "Hide"}},
        {"Inivite_text", 0, {}},
        {"DATA_2", 0, {}},
        {"DATA_3", 0, {}},
        {"Direction_data", 0, {}},
        {"Chat_ScrollBar_Handle", 0, {}},
        {"Chat_ScrollBar_Arrow_1", 0, {"Blink"}},
        {"Chat_ScrollBar_Arrow_2", 0, {"Blink"}},
        {"", 0x23EAE8B9u, {}},
        {"", 0xA6F52EE0u, {"Flash"}},
        {"", 0x759898CBu, {}},
        {"", 0x4162454Cu, {}},
        {"", 0xB26C37AEu, {}},
        {"", 0xCC878E5Bu, {}},
        {"", 0x72979984u, {}},
        {"", 0xA61BD578u, {"Show", "Hide"}},
        {"", 0xFC8C5406u, {"Show", "Hide"}},
        {"", 0xCD3F1D2Fu, {"Show", "Hide"}},
        {"", 0x47FF4E7Cu, {"DIM", "UNDIM"}},
    };
    numbered(room, "Player_Name_%d", 6, {});
    numbered(room, "High_Light_%d", 6,
             {"Highlight", "UnHighlight", "D1_Highlight", "D1_UnHighlight", "D2_Highlight", "D2_UnHighlight",
              "D3_Highlight", "D3_UnHighlight", "D4_Highlight", "D4_UnHighlight"});
    numbered(room, "Ready_Indicator_%d", 6, {"Ready", "Not Ready", "Hide"});
    numbered(room, "STATUS_%d", 6, {"HIDE"});
    numbered(room, "Ping_Circle_%d", 3, {"GoodConnection", "RegConnection", "BadConnection", "Unknown", "Off"});

    std::vector<Need> popups[2];
    for (int host = 0; host < 2; host++)
    {
        std::vector<Need> &popup = popups[host];
        popup = {{"Title", 0, {"Active"}},
                 {"ScrollBar_Handle", 0, {}},
                 {"ScrollBar_Arrow_1", 0, {}},
                 {"ScrollBar_Arrow_2", 0, {}},
                 {"ScrollBar_Backing", 0, {}},
                 {"", 0x3FBB7A4Eu, {}},
                 {"", 0x9C7C3C73u, {}}};
        numbered(popup, host ? "Host_Option_%d" : "Client_Option_%d", 7, {});
        numbered(popup, host ? "Host_High_Light_%d" : "Client_High_Light_%d", 7, {"Highlight", "UnHighlight"});
        for (uint32_t n = 0; n < 7; n++)
            popup.push_back({"", (host ? 0xBD133F65u : 0x09EF01E6u) + n, {}});
    }

    std::vector<Need> preRace;
    for (const char *format : {"Player_Data_%d", "Car_Data_%d", "Time_Data_%d", "Ranking_Data_%d"})
        numbered(preRace, format, 6, {});

    std::vector<Need> challenge = {{"CHALLENGE_NAME", 0, {}},
                                   {"", 0x57AD6797u, {}},
                                   {"", 0x47FF4E7Cu, {"DIM", "UNDIM", "FORWARD"}},
                                   {"", 0xDA473D2Fu, {"Highlight"}},
                                   {"", 0xDA473D30u, {"Highlight"}},
                                   {"", 0xDA473D31u, {"Highlight"}},
                                   {"", 0x72486710u, {}},
                                   {"", 0x72486711u, {}}};
    for (uint32_t n = 0; n < 8; n++)
        challenge.push_back({"", 0x0CA49D8Bu + n, {}});
    for (uint32_t n = 0; n < 5; n++)
        challenge.push_back({"", 0x7248670Au + n, {}});

    const struct
    {
        const char *Package;
        const std::vector<Need> *Needs;
    } packages[] = {{"PC_OL_GameRoom.fng", &room},         {"UI_OLGameRoom.fng", &room},
                    {"UI_OLGameRoom_host.fng", &popups[1]}, {"UI_OLGameRoom_client.fng", &popups[0]},
                    {"UI_OLPreRaceStart.fng", &preRace},    {"UI_OL_Challenge.fng", &challenge}};
    for (const auto &package : packages)
    {
        const FEngPackageDesc p = DemoFrontEndPackageDesc(package.Package);
        for (const Need &need : *package.Needs)
        {
            std::ostringstream what;
            what << package.Package << " " << need.Name;
            if (need.Hash != 0)
                what << "0x" << std::hex << need.Hash;
            const FEngObjectDesc *o = FindDescObject(p, need.Name, need.Hash);
            if (o == nullptr)
            {
                ADD_FAILURE() << what.str() << " is missing";
                continue;
            }
            for (const std::string &script : need.Scripts)
            {
                bool found = false;
                // Scripts go by the hash of their name in capitals.
                for (const FEngScriptDesc &s : o->Scripts)
                    found = found || FEHashUpper(s.Name.c_str()) == FEHashUpper(script.c_str());
                EXPECT_TRUE(found) << what.str() << " lacks the script " << script;
            }
        }
    }
}
