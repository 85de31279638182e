// The icons the screens over a race give their images are textures of the demo data's global pack,
// the one pack resident in a race: an image whose texture no resident pack holds draws black.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fe/hud/minimap/Minimap.h"
#include "fe/hud/popups/EventIndicator.h"
#include "fe/race/postrace/PauseMenu.h"
#include "fe/race/postrace/PostRaceMenu.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/FEDatabase.h"
#include "feng/widgets/OptionsMenuItems.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "race/rules/RaceParameters.h"
#include "tools/DemoFrontEndData.h"

namespace
{

std::set<uint32_t> GlobalTextures()
{
    std::set<uint32_t> hashes;
    for (const TextureDesc &t : DemoGlobalFrontEndTextures()) hashes.insert(TextureDescHash(t));
    return hashes;
}

// Every option the pause menu can offer, whatever the race and the game, and the pause options'
// groups.
TEST(InRaceIcons, ThePauseMenusIconsAreResidentInARace)
{
    const std::set<uint32_t> resident = GlobalTextures();
    std::set<PauseOptionKind> kinds;
    for (int raceMode : {RACE_MODE_FREE_ROAM, RACE_MODE_RACE, RACE_MODE_GET_AWAY})
        for (int gameMode : {FE_MODE_QUICK_RACE, FE_MODE_CAREER_WORLD, FE_MODE_ONLINE, FE_MODE_LAN})
            for (uint8_t freeRoam : {0, 1})
            {
                const PauseMenuConditions c = {raceMode, gameMode, freeRoam, 1};
                PauseOptionLook looks[PM_OPTION_KINDS];
                const int n = PauseMenuOptions(c, looks);
                for (int i = 0; i < n; i++)
                {
                    kinds.insert(looks[i].Kind);
                    EXPECT_TRUE(resident.count(looks[i].Icon) != 0)
                        << "pause option " << looks[i].Kind << ": texture " << std::hex << looks[i].Icon;
                }
            }
    EXPECT_EQ(kinds.size(), (size_t)PM_OPTION_KINDS) << "every kind of option was offered";
    for (OptionsMenuItem *item : {NewOMAudio(), NewOMDisplay(), NewOMGameplay(), NewOMPlayer()})
    {
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(resident.count(item->IconHash) != 0) << "pause options group: texture " << std::hex << item->IconHash;
        delete item;
    }
}

TEST(InRaceIcons, ThePostRaceMenusIconsAreResidentInARace)
{
    const std::set<uint32_t> resident = GlobalTextures();
    PostRaceMenuOption shown[PR_OPTION_COUNT];
    const int n = PostRaceMenuOptions(true, true, shown);
    ASSERT_EQ(n, (int)PR_OPTION_COUNT) << "career free roam with a replay offers every option";
    for (int i = 0; i < n; i++)
        EXPECT_TRUE(resident.count(PostRaceOptionIcon(shown[i])) != 0)
            << "post-race option " << shown[i] << ": texture " << std::hex << PostRaceOptionIcon(shown[i]);
}

// The pop-up's badge, lit and idle (the idle one shows through every race).
TEST(InRaceIcons, TheHudPopUpsBadgeIsResidentInARace)
{
    const std::set<uint32_t> resident = GlobalTextures();
    for (uint32_t hash : {(uint32_t)POPUP_ICON_LIT, (uint32_t)POPUP_ICON_IDLE})
        EXPECT_TRUE(resident.count(hash) != 0) << std::hex << hash;
}

// The pop-up's key image of every key that has one (the event kinds, the invitation, the shops,
// the showcase, the task and the messages): each a picture of its own, opaque at its centre.
TEST(InRaceIcons, ThePopUpsKeyImagesAreResidentInARace)
{
    std::set<uint32_t> keyImages;
    for (int key = 1; key <= POPUP_KEY_TIMED; key++)
        if (PopupKeyTexture(key) != 0)
            keyImages.insert(PopupKeyTexture(key));
    ASSERT_GT(keyImages.size(), 10u);
    std::set<std::vector<uint32_t>> pictures;
    for (const TextureDesc &t : DemoGlobalFrontEndTextures())
    {
        if (keyImages.count(TextureDescHash(t)) == 0) continue;
        keyImages.erase(TextureDescHash(t));
        ASSERT_EQ(t.Texels.size(), (size_t)t.Width * t.Height);
        EXPECT_EQ(t.Texels[(size_t)(t.Height / 2) * t.Width + t.Width / 2] >> 24, 0xFFu) << std::hex << TextureDescHash(t);
        EXPECT_TRUE(pictures.insert(t.Texels).second) << "a picture of its own: " << std::hex << TextureDescHash(t);
    }
    for (uint32_t missing : keyImages) ADD_FAILURE() << "no key image " << std::hex << missing;
}

// The option rows' arrows (the pause options are option rows), each pointing left: the inked texels
// of its left third span fewer rows than those of its right third (the right arrows mirror it).
TEST(InRaceIcons, TheOptionRowsArrowsAreResidentInARace)
{
    std::set<uint32_t> arrows = {FE_WIDGET_ARROW_TEXTURE, FE_WIDGET_ARROW_TEXTURE_ALT, FE_WIDGET_ARROW_TEXTURE_GREY_LEFT,
                                 FE_WIDGET_ARROW_TEXTURE_GREY_RIGHT};
    for (const TextureDesc &t : DemoGlobalFrontEndTextures())
    {
        if (arrows.erase(TextureDescHash(t)) == 0) continue;
        const auto rowsInked = [&t](int x0, int x1) {
            int rows = 0;
            for (int y = 0; y < t.Height; y++)
                for (int x = x0; x < x1; x++)
                    if ((t.Texels[(size_t)y * t.Width + x] >> 24) != 0 && (t.Texels[(size_t)y * t.Width + x] & 0xFF) > 0x60)
                    {
                        rows++;
                        break;
                    }
            return rows;
        };
        EXPECT_LT(rowsInked(0, t.Width / 3), rowsInked(2 * t.Width / 3, t.Width)) << std::hex << TextureDescHash(t);
    }
    for (uint32_t missing : arrows) ADD_FAILURE() << "no arrow " << std::hex << missing;
}

// The minimap's event icons, in progress or not; the marker of an event not in progress is a disc
// the icon's colour tints (white inside), ringed dark, clear in its corners.
TEST(InRaceIcons, TheMinimapsEventMarkersAreResidentInARace)
{
    const std::set<uint32_t> resident = GlobalTextures();
    for (uint32_t hash : {(uint32_t)MINIMAP_EVENT_TEXTURE, (uint32_t)MINIMAP_EVENT_IN_PROGRESS_TEXTURE})
        EXPECT_TRUE(resident.count(hash) != 0) << std::hex << hash;
    for (const TextureDesc &t : DemoGlobalFrontEndTextures())
    {
        if (TextureDescHash(t) != MINIMAP_EVENT_TEXTURE) continue;
        ASSERT_EQ(t.Texels.size(), (size_t)t.Width * t.Height);
        EXPECT_NE(t.BlendMode, 0) << "its corners are clear";
        const auto at = [&t](int x, int y) { return t.Texels[(size_t)y * t.Width + x]; };
        const int w = t.Width, h = t.Height;
        EXPECT_EQ(at(0, 0) >> 24, 0u) << "a clear corner";
        const uint32_t fill = at(w / 2, h / 2 - h / 4), rim = at(w / 2, h / 2 + (h * 42) / 100);
        EXPECT_EQ(fill, 0xFFFFFFFFu) << "white inside, for the icon's colour";
        EXPECT_EQ(rim >> 24, 0xFFu) << "an opaque rim";
        EXPECT_LT(rim & 0xFF, 0x40u) << "a dark rim";
        EXPECT_LT(at(w / 2, h / 2) & 0xFF, 0x40u) << "a dark dot at the centre";
    }
}

} // namespace
