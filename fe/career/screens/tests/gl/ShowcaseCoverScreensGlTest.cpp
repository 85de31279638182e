// The showcase shoot's menu and the earned covers' list drawn on the software rasteriser with the
// demo's packages, fonts and labels, driven as a player drives them. Each frame is written as a PNG
// (into VX_SHOT_DIR, else the temporary folder) for a look. The checks take their places from the
// packages' own objects: every entry's name shows in its row, the third button shows its word (the
// view's "BACK" narrower than the menu's "SELECT") and the hidden buttons show nothing; the list's
// header and the chosen cover's title show, and its thumbnail takes the cover's own texture.
#include "fe/shell/tests/gl/ShellGlHelpers.h"
#include "fe/career/screens/tests/gl/CareerGlHelpers.h"

#include "anim/NISDirector.h"
#include "base/StringHash.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "customization/magazines/MagazineMenus.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/MagazineMode.h"
#include "fe/career/MagazineShoot.h"
#include "fe/career/screens/MagazineCoverScreens.h"
#include "fe/career/screens/ShowcasePhotoDialog.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "render/engine/ScreenCapture.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/DemoCareerData.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A pixel is bright when its channels sum above 450 (text is white).
bool Bright(uint32_t p) { return (int)(p >> 16 & 0xFF) + (int)(p >> 8 & 0xFF) + (int)(p & 0xFF) > 450; }

// The screen rectangle (640 x 480 pixels) of a package's object; false when it has none.
bool ScreenRect(const char *package, uint32_t object, int r[4])
{
    return careergl::ScreenRect(FEngFindObject(package, object), r);
}

int BrightIn(const ImageData &image, const int r[4])
{
    int n = 0;
    for (int y = r[1]; y < r[3]; y++)
        for (int x = r[0]; x < r[2]; x++) n += Bright(RenderTestPixel(image, (uint32_t)x, (uint32_t)y)) ? 1 : 0;
    return n;
}

// The columns of a rectangle that hold a bright pixel: the width of the text drawn there.
int BrightColumns(const ImageData &image, const int r[4])
{
    int n = 0;
    for (int x = r[0]; x < r[2]; x++)
    {
        bool any = false;
        for (int y = r[1]; y < r[3] && !any; y++) any = Bright(RenderTestPixel(image, (uint32_t)x, (uint32_t)y));
        n += any ? 1 : 0;
    }
    return n;
}


const uint32_t kThumbColour = 0xFF3080C0u;

class ShowcaseCoverScreensGlTest : public shellgl::ShellGlFixture
{
  protected:
    void SetUp() override
    {
        ShellGlFixture::SetUp();
        ChunkWriter w;
        AddButtonsAndFonts(w);
        for (const char *package : {SHOWCASE_PREVIEW_PACKAGE, MAGAZINE_SELECT_PACKAGE})
            AddDemoFrontEndPackage(w, package);
        AddDemoDialogPackages(w);
        Files.Register(w);
        FEScreenClearRegistrations();
        RegisterShowcaseScreens();
        RegisterMagazineCoverScreens();
        InitQueuedFiles();
        InitResourceFiles();

        ASSERT_TRUE(careergl::LoadDemoCareer(&CareerBytes));
        Items = (const CareerShowcaseItem *)CareerDatabase::GetTable(BCHUNK_CAREER_SHOWCASE_ITEMS, &ItemCount);
        ASSERT_GE(ItemCount, 2);

        Language.reset(new LanguageTableFixture(DemoLanguage("ENGLISH")));
        ASSERT_TRUE(Language->Loaded());
        SetCurrentLanguage(0);
        ScreenCapture::Clear();
    }
    void TearDown() override
    {
        for (int i = 0; i < 8 && FEngGetFirstActivePackage() != nullptr; i++) FEngPopPackageWithJoy(nullptr);
        FEScreenClearRegistrations();
        FEResetDialogs();
        SetCurrentLanguage(-1);
        Language.reset();
        ClearMagazineMode();
        TheMagazineState = MagazineState{};
        gCoverSelectRemembered = 0;
        TheCareerSaveData = CareerSaveData();
        if (!CareerBytes.empty()) CareerDatabase::Unload((bChunk *)CareerBytes.data());
        ClearResourceFiles();
        ClearQueuedFiles();
        ShellGlFixture::TearDown();
    }
    static void Frames(int n) { shellgl::Frames(n); }
    static void Shot(const ImageData &image, const char *name) { shellgl::Shot(image, name); }
    static void Tell(MenuScreen *s, uint32_t message) { s->NotificationMessage(message, nullptr, 1, nullptr); }
    // The index of the first showcase item of a kind.
    int ItemOfKind(int kind) const
    {
        for (int i = 0; i < ItemCount; i++)
            if (Items[i].Kind == kind) return i;
        return -1;
    }

    std::vector<uint8_t> CareerBytes;
    const CareerShowcaseItem *Items = nullptr;
    int ItemCount = 0;
    std::unique_ptr<LanguageTableFixture> Language;
};

TEST_F(ShowcaseCoverScreensGlTest, TheShootsMenuNamesItsEntriesAndItsButtonSaysSelectThenBack)
{
    const int item = ItemOfKind(2);
    ASSERT_GE(item, 0);
    TheCareerSaveData.PreviousSelection = CareerSelection{nullptr, nullptr, nullptr, &Items[item], nullptr};
    ASSERT_TRUE(FEngPushPackage(SHOWCASE_PREVIEW_PACKAGE, nullptr, 1, nullptr));
    Frames(30);
    ShowcaseMagazineDialog *d = (ShowcaseMagazineDialog *)FEngFindMenuScreen(SHOWCASE_PREVIEW_PACKAGE);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Handler, SHOWCASE_HANDLER_MENU);
    // The player steps up to the parts entry.
    Tell(d, FE_PAD_UP);
    Tell(d, FE_PAD_UP);
    ASSERT_EQ(d->CurrentEntry, SHOWCASE_ENTRY_PARTS);
    Frames(30);
    const ImageData menu = Draw();
    Shot(menu, "showcase-menu-en");

    int spot[3][4], entry[4][4];
    for (int i = 0; i < 3; i++) ASSERT_TRUE(ScreenRect(SHOWCASE_PREVIEW_PACKAGE, SHOWCASE_BUTTON_SPOT_1 + (uint32_t)i, spot[i]));
    for (int i = 0; i < 4; i++)
    {
        ASSERT_TRUE(ScreenRect(SHOWCASE_PREVIEW_PACKAGE, SHOWCASE_MENU_HIGHLIGHT_0 + (uint32_t)i, entry[i]));
        EXPECT_GT(BrightIn(menu, entry[i]), 20) << "entry " << i << "'s name";
    }
    EXPECT_EQ(BrightIn(menu, spot[0]), 0) << "the first button is hidden in the menu";
    EXPECT_EQ(BrightIn(menu, spot[1]), 0) << "the second too";
    const int select = BrightColumns(menu, spot[2]);
    EXPECT_GT(select, 10) << "the third button's word";

    // The view keeps its own entry, hides the others and the third button says "BACK".
    d->Act(SHOWCASE_ENTRY_VIEW);
    Frames(30);
    const ImageData view = Draw();
    Shot(view, "showcase-view-en");
    EXPECT_GT(BrightIn(view, entry[0]), 20) << "the view's entry stays";
    for (int i = 1; i < 4; i++) EXPECT_EQ(BrightIn(view, entry[i]), 0) << "entry " << i << " is hidden";
    const int back = BrightColumns(view, spot[2]);
    EXPECT_GT(back, 10) << "the third button's word";
    EXPECT_LT(back, select) << "\"BACK\" is narrower than \"SELECT\"";
    Tell(d, FE_PAD_BACK);
    d->EndShowcase();
}

TEST_F(ShowcaseCoverScreensGlTest, TheCoverListShowsItsHeaderTheCoversTitleAndItsThumbnail)
{
    const int item = ItemOfKind(1);
    ASSERT_GE(item, 0);
    CareerEventEntry *earned = TheCareerSaveData.FindOrAddEventEntry(Items[item].Key);
    ASSERT_NE(earned, nullptr);
    earned->ProgressState = CAREER_PROGRESS_COMPLETED;
    // The cover's thumbnail is the texture named by its subject.
    const std::vector<uint32_t> texels(16, kThumbColour);
    TextureInfo *thumb = MakePatternTexture("THUMB", 4, 4, texels.data(), 0, 0, 0);
    ASSERT_TRUE(eRegisterRuntimeTexture(Items[item].SubjectKey, thumb));
    Registered.push_back(Items[item].SubjectKey);

    TheMagazineState.Variant = 1;
    ASSERT_TRUE(FEngPushPackage(MAGAZINE_SELECT_PACKAGE, nullptr, 1, nullptr));
    Frames(60);
    UIMagazineSelect *s = (UIMagazineSelect *)FEngFindMenuScreen(MAGAZINE_SELECT_PACKAGE);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Scroller.Count(), 1) << "the one earned cover";
    const ImageData image = Draw();
    Shot(image, "magazine-select-en");

    int header[4], title[4], picture[4];
    ASSERT_TRUE(ScreenRect(MAGAZINE_SELECT_PACKAGE, FEHashUpper("HEADER_TEXT"), header));
    EXPECT_GT(BrightIn(image, header), 20) << "the list's header";
    ASSERT_TRUE(ScreenRect(MAGAZINE_SELECT_PACKAGE, 0x9E302291u, title)) << "the cover's title has a text";
    EXPECT_GT(BrightIn(image, title), 20) << "the cover's title";
    ASSERT_TRUE(ScreenRect(MAGAZINE_SELECT_PACKAGE, FEHashUpper("MagThumb"), picture));
    const int area = (picture[2] - picture[0]) * (picture[3] - picture[1]);
    EXPECT_GT(shellgl::ColourIn(image, kThumbColour & 0xFFFFFF, picture[0], picture[1], picture[2], picture[3]),
              area * 9 / 10)
        << "the cover's own texture";
}

} // namespace
