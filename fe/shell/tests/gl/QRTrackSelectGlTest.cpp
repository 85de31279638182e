// The quick-race track select drawn on the software rasteriser with the demo's package, fonts,
// labels, track icons and the circuit's map: the title, the row of three icons (the locked track
// last, with its padlock), the map in its frame once the row has rested, and the current track's
// name and details beside it. The frame is written as a PNG (into VX_SHOT_DIR, else the
// temporary folder) for a look.
#include "feng/tests/gl/FEngGlFixture.h"

#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "fe/shell/QRTrackSelectLinks.h"
#include "fe/shell/UIQRTrackSelect.h"
#include "feng/FEDatabase.h"
#include "feng/FEPackageFiles.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "runstate/FrameClock.h"
#include "tools/BundleWriter.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoQRTrackPackage.h"
#include "tools/DemoTrackMap.h"
#include "tools/ImageFile.h"
#include "tools/LanguageWriter.h"
#include "world/TrackInfo.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// Pixels of a rectangle of the frame that are not the backdrop or the panels' dark blues.
int LitIn(const ImageData &image, int x0, int y0, int x1, int y1)
{
    int lit = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
            const int r = (int)(p >> 16 & 0xFF), g = (int)(p >> 8 & 0xFF), b = (int)(p & 0xFF);
            if (r + g + b > 3 * 90)
                lit++;
        }
    return lit;
}

bool Locked4000(int, int track)
{
    return track != 4000;
}

TrackInfo ListedTrack(int number, int category, uint32_t metres)
{
    TrackInfo t = {};
    t.TrackNumber = (int16_t)number;
    t.Category = (int16_t)category;
    t.Flags = 0x1;
    t.RouteLength = metres;
    return t;
}
} // namespace

class QRTrackSelectGlTest : public FEngGlFixture
{
  protected:
    void SetUp() override
    {
        FEngGlFixture::SetUp();
        ASSERT_TRUE(Data.Create("qrtrackgl"));
        InitQueuedFiles();
        InitResourceFiles();
        const uint32_t white[16] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        RegisterTexture("FE_BUTTON", 4, 4, white);
        RegisterTexture("FE_HIGHLIGHT", 4, 4, white);
        // The track icons by the hashes the screen asks for.
        std::vector<TextureDesc> icons;
        AppendDemoQRTrackIcons(icons);
        for (const TextureDesc &icon : icons)
        {
            TextureInfo *t = MakePatternTexture(icon.Name, icon.Width, icon.Height, icon.Texels.data());
            ASSERT_TRUE(eRegisterRuntimeTexture(icon.Hash, t));
            Registered.push_back(icon.Hash);
        }
        // The circuit's map: its texture, and a bundle standing for it that the display loads.
        Map = DrawDemoTrackMapTexels(true);
        RegisterTexture("TRACKMAP4021", DEMO_MAP_TEXELS, DEMO_MAP_TEXELS, Map.data());
        ChunkWriter bundle;
        bundle.AddPadding(16);
        ByteWriter out;
        WriteBundle(bundle.Bytes().Data(), bundle.Bytes().Size(), BUNDLE_PLAIN, &out);
        ASSERT_TRUE(Data.Write("TRACKS\\TRACKMAP4021.bin", out.Bytes().data(), out.Bytes().size()));

        ChunkWriter w;
        for (DemoFontId id : {DEMO_FONT_BODY, DEMO_FONT_TITLE, DEMO_FONT_SMALL})
        {
            TrueTypeFont font;
            std::string error;
            ASSERT_TRUE(BuildDemoFont(id, &font, &error)) << error;
            RegisterTexture(font.Texture.Name, font.Texture.Width, font.Texture.Height, font.Texture.Texels.data(), 1);
            AddFEngFontChunk(w, font.Font);
        }
        AddDemoFrontEndPackage(w, QR_TRACK_SELECT_PACKAGE);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{QR_TRACK_SELECT_PACKAGE, CreateUIQRTrackSelect}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        Language.reset(new LanguageTableFixture(DemoLanguage("ENGLISH")));
        ASSERT_TRUE(Language->Loaded());
        SetCurrentLanguage(0);

        float left = 0, top = 0, size = 0;
        GetDemoCourseMapWindow(&left, &top, &size);
        Tracks = {ListedTrack(4000, 0, 3000), ListedTrack(4021, 0, 1000), ListedTrack(4177, 1, 2400)};
        Tracks[1].MapWindowLeft = left;
        Tracks[1].MapWindowTop = top;
        Tracks[1].MapWindowSize = size;
    Tracks[1].ReferenceTimeForward = 60000.0f; // a minute's par time stands for the best time
        TrackInfoTable = Tracks.data();
        TrackInfoCount = (int)Tracks.size();
        TheFEDatabase.GameMode = GAME_MODE_CAREER_MENUS;
        TheFEDatabase.GetRaceOptions().Init();
        TheFEDatabase.GetRaceOptions().SetRaceType(0);
        TheFEDatabase.GetRaceOptions().GetTrackSettings().SetTrackNumber(4021);
        TheFEDatabase.Profiles[0].Game.SpeedoUnits = 1;
        gQRTrackSelectLinks.IsTrackUnlockedByEvents = Locked4000;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        FEScreenClearRegistrations();
        ResetQRTrackSelectLinks();
        ClearResourceFiles();
        TrackInfoTable = nullptr;
        TrackInfoCount = 0;
        TheFEDatabase.GameMode = 0;
        SetCurrentLanguage(-1);
        Language.reset();
        FEngGlFixture::TearDown();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
        {
            TheFrameClock.TimeStep = 0.05f;
            TheFrameClock.RealTime4000 += 200;
            FrontEndTick();
            gFEngine->DispatchMessages();
            ASSERT_TRUE(bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "gl"));
        }
    }
    static void Shot(const ImageData &image, const char *name)
    {
        const char *dir = std::getenv("VX_SHOT_DIR");
        const std::string folder = dir != nullptr ? dir : std::filesystem::temp_directory_path().string();
        std::string error;
        EXPECT_TRUE(WritePngFile((folder + "/" + name + ".png").c_str(), image, &error)) << error;
    }
    TestDataFolder Data;
    std::unique_ptr<LanguageTableFixture> Language;
    std::vector<TrackInfo> Tracks;
    std::vector<uint32_t> Map;
};

TEST_F(QRTrackSelectGlTest, TheTrackSelectShowsTheRowTheMapAndTheDetails)
{
    ASSERT_TRUE(FEngPushPackage(QR_TRACK_SELECT_PACKAGE, nullptr, 1, nullptr));
    Frames(1);
    UIQRTrackSelect *screen = dynamic_cast<UIQRTrackSelect *>(FEngFindMenuScreen(QR_TRACK_SELECT_PACKAGE));
    ASSERT_NE(screen, nullptr);
    const ImageData before = Draw();
    // The map's place (screen x 58..282, y 198..422) is empty before the row has rested.
    const int emptyFrame = LitIn(before, 70, 210, 270, 410);
    Frames(40);
    ASSERT_EQ(screen->Map.Shown, 4021);
    const ImageData image = Draw();
    Shot(image, "shell-qr-track-select");
    EXPECT_GT(LitIn(image, 70, 210, 270, 410), emptyFrame + 2000) << "the map is drawn in its frame";
    EXPECT_GT(LitIn(image, 0, 0, 640, 40), 50) << "the title";
    EXPECT_GT(LitIn(image, 200, 60, 440, 150), 300) << "the icon row";
    EXPECT_GT(LitIn(image, 340, 180, 620, 340), 300) << "the track's details";
}
