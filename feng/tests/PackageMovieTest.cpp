// A package's movie on the movie library: it moves on with the front end's ticks, ends when its
// pictures run out and tells the screens so; meanwhile its movie object shows the player's
// pictures through the movie texture.
#include "base/StringHash.h"
#include "base/core/SysFileSystem.h"
#include "base/core/tests/TempFolder.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngRender.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "gfxlib/shape/Shape.h"
#include "medialib/FrontEndMovie.h"
#include "medialib/MoviePlayer.h"
#include "medialib/MoviePlayerLinks.h"
#include "medialib/movie/FrontEndPlayer.h"
#include "render/packs/TextureInfo.h"
#include "runstate/FrameClock.h"
#include "tools/MadEncoder.h"
#include "tools/MovieFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

// Plays a movie of fifteen small pictures from a real file through the player, the engine and a
// screen. SetUp encodes the movie into a temporary folder, makes that folder the search path and
// registers a package whose one object shows it. The tests push the package and let time pass with
// FrontEndTick. What happens comes back through plain callbacks that fill two file-wide lists,
// sHeard for the end message and sDrawn for the polygons, and both are emptied before each test.
const uint32_t kMovieFinished = 0xC3960EB9u;
const int kMovieFrames = 15; // half a second at 30 frames per second
const int kSide = 32;

std::vector<uint32_t> sHeard;

// Keeps only the message for the movie's end, so that the size of sHeard is the number of times
// the end was told.
class ListeningScreen : public MenuScreen
{
public:
    explicit ListeningScreen(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        if (message == kMovieFinished)
            sHeard.push_back(message);
    }
};

MenuScreen *MakeScreen(const FEScreenCreateData *data)
{
    return new ListeningScreen(data);
}

// The row is matched by package name, so it has to agree with the name SetUp gives the package.
const FEScreenRow kRows[] = {{"UI_Movie.fng", MakeScreen}};

struct Drawn
{
    ePoly Poly;
    TextureInfo *Texture;
};
std::vector<Drawn> sDrawn;

// The polygon is copied, but the texture is kept as a pointer. Reading texels through it later
// therefore shows the picture of that moment, not of the render.
void Record(const ePoly &poly, TextureInfo *texture, bool)
{
    sDrawn.push_back({poly, texture});
}

class PackageMovie : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.Make("packagemovie"));
        // Pictures: the first bright, every later one dark.
        MadEncoder encoder(kSide, kSide, 2184533, 4);
        MovieFileWriter writer(30.0);
        for (int n = 0; n < kMovieFrames; ++n)
        {
            YuvPicture p = YuvPicture::Make(kSide, kSide);
            // 235 and 16 are white and black on the usual video scale for brightness, so the first
            // picture can be told from all later ones by a single texel.
            std::memset(p.Y(), n == 0 ? 235 : 16, (size_t)(kSide * kSide));
            writer.AddFrame(encoder.Encode(p, n == 0 ? 'k' : 'e'));
        }
        const std::vector<uint8_t> movie = writer.Finish();
        std::filesystem::create_directories(Folder.Root + "/MOVIES");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything tries to play it.
        std::ofstream(Folder.Root + "/MOVIES/attract.vp6", std::ios::binary)
            .write((const char *)movie.data(), (std::streamsize)movie.size());
        ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
        ASSERT_TRUE(SysSetSearchPath(("C:" + Folder.Root).c_str()));

        // Saved before the movie library's links go in, so that TearDown can put back whatever
        // allocator was there before.
        SavedShapes = ZJGL::ShapeAllocator;
        AV::InstallMovieLibraryLinks();
        FEScreenClearRegistrations();
        ASSERT_TRUE(FERegisterScreenRows(kRows, 1));
        InitFrontEndEngine();
        SavedStep = TheFrameClock.TimeStep;
        // Fixes a tick at a sixtieth of a second, so that a number of ticks is an exact length of
        // movie time, whatever the speed of the machine.
        TheFrameClock.TimeStep = 1.0f / 60.0f;
        gFEngPolySink = Record;
        sHeard.clear();
        sDrawn.clear();

        FEngPackageDesc p = FEngTestPackage("UI_Movie.fng");
        p.Resources = {{"MOVIES\\attract.vp6", 4}};
        FEngObjectDesc m;
        m.Type = FE_OBJECT_MOVIE;
        m.GUID = 1;
        m.Name = "MOVIE";
        // Entry 0 of the package's resources, the movie file named above.
        m.ResourceIndex = 0;
        m.Start = FEngObjectStart(7, 0, 0, 20.0f, 640, 480, 0xFFFFFFFF);
        m.Scripts.push_back(FEngInitScript());
        p.Objects.push_back(m);
        Files.Add(p);
    }
    // The package and its screen go first, while the files and registrations they use are still
    // there. The player is stopped before its links and the shape allocator are put back.
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        ShutdownFrontEndEngine();
        FEScreenClearRegistrations();
        MoviePlayerStop();
        SetMoviePlaying(false);
        ResetMoviePlayerLinks();
        ZJGL::SetShapeAllocator(SavedShapes);
        TheFrameClock.TimeStep = SavedStep;
        gFEngPolySink = DefaultSink;
        SysFileSystemShutdown();
    }
    // The movie object's polygons of one render.
    std::vector<Drawn> Render()
    {
        sDrawn.clear();
        FEngRenderPackages(gFEngine);
        return sDrawn;
    }
    TempFolder Folder;
    FEngTestFiles Files;
    // Read when the fixture is constructed, which is before SetUp puts Record in its place.
    FEngPolySink DefaultSink = gFEngPolySink;
    Allocator *SavedShapes = nullptr;
    float SavedStep = 0.0f;
};

TEST_F(PackageMovie, TheMovieEndsOnTimeAndTheScreenHearsItsEnd)
{
    ASSERT_TRUE(FEngPushPackage("UI_Movie.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(IsMoviePlaying());
    ASSERT_TRUE(MoviePlayerIsPlaying()) << "the file opened and gave its first picture";
    // Half a second of pictures at a sixtieth of a second a tick: about thirty ticks.
    int ended = -1;
    // Fifteen pictures at 30 a second last 0.5 seconds, or 30 ticks of 1/60. The limit of 120
    // keeps a movie that never ends from hanging the test: ended then stays -1 and the first check
    // fails.
    for (int tick = 1; tick <= 120 && ended < 0; ++tick)
    {
        FrontEndTick();
        if (!sHeard.empty())
            ended = tick;
    }
    EXPECT_GE(ended, 29) << "not before its pictures ran out";
    EXPECT_LE(ended, 34);
    EXPECT_EQ(sHeard.size(), 1u);
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_FALSE(MoviePlayerIsPlaying());
    // Ticks on past the end, since a finished movie could otherwise report itself again on each
    // tick.
    for (int tick = 0; tick < 10; ++tick)
        FrontEndTick();
    EXPECT_EQ(sHeard.size(), 1u) << "the end is told once";
}

TEST_F(PackageMovie, TheMovieObjectShowsThePlayersPictures)
{
    ASSERT_TRUE(FEngPushPackage("UI_Movie.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(MoviePlayerIsPlaying());
    std::vector<Drawn> drawn = Render();
    ASSERT_EQ(drawn.size(), 1u);
    TextureInfo *texture = drawn[0].Texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->Name, "MovieTexture");
    EXPECT_EQ(texture->Width, kSide);
    EXPECT_EQ(texture->Height, kSide);
    // The whole picture over the object's 640 x 480 around the screen's centre.
    const ePoly &poly = drawn[0].Poly;
    // Each minimum starts high and each maximum low, so the four corners alone decide the results,
    // in whatever order the polygon lists them.
    float minU = 1, maxU = 0, minV = 1, maxV = 0, minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; i++)
    {
        minU = std::min(minU, poly.UVs[i][0]), maxU = std::max(maxU, poly.UVs[i][0]);
        minV = std::min(minV, poly.UVs[i][1]), maxV = std::max(maxV, poly.UVs[i][1]);
        minX = std::min(minX, poly.Corners[i][0]), maxX = std::max(maxX, poly.Corners[i][0]);
        minY = std::min(minY, poly.Corners[i][1]), maxY = std::max(maxY, poly.Corners[i][1]);
    }
    EXPECT_EQ(minU, 0.0f);
    EXPECT_EQ(maxU, 1.0f);
    EXPECT_EQ(minV, 0.0f);
    EXPECT_EQ(maxV, 1.0f) << "the texture is the picture's size: no padding to leave out";
    EXPECT_NEAR(minX, 0.0f, 0.01f);
    EXPECT_NEAR(maxX, 640.0f, 0.01f);
    EXPECT_NEAR(minY, 0.0f, 0.01f);
    EXPECT_NEAR(maxY, 480.0f, 0.01f);

    // The texels are the first picture converted: bright and grey (alpha, red, green, blue).
    auto texel = [&](int x, int y) { return ((const uint32_t *)texture->ImageData.Get())[y * kSide + x]; };
    const uint32_t first = texel(kSide / 2, kSide / 2);
    EXPECT_EQ(first >> 24, 0xFFu);
    EXPECT_GT((first >> 16) & 0xFF, 200u) << std::hex << first;
    // Red and blue may differ by up to 4, which leaves room for rounding in the encoding and the
    // colour conversion.
    EXPECT_NEAR((int)((first >> 16) & 0xFF), (int)(first & 0xFF), 4) << std::hex << first;

    // Once the next picture is due the object shows it: dark.
    for (int tick = 0; tick < 4; ++tick)
        FrontEndTick();
    // Four ticks are 4/60 of a second, two picture times at 30 a second, so a dark picture is due
    // by now.
    drawn = Render();
    ASSERT_EQ(drawn.size(), 1u);
    // The texture is the same one with new contents, which is why the texel helper can go on
    // reading through the old pointer.
    EXPECT_EQ(drawn[0].Texture, texture);
    EXPECT_LT((texel(kSide / 2, kSide / 2) >> 16) & 0xFF, 40u) << std::hex << texel(kSide / 2, kSide / 2);

    // After the movie's end nothing is drawn for the object.
    for (int tick = 0; tick < 60 && IsMoviePlaying(); ++tick)
        FrontEndTick();
    // Sixty further ticks are twice the movie's whole length, so if it is still playing here it
    // did not end at all.
    ASSERT_FALSE(IsMoviePlaying());
    EXPECT_TRUE(Render().empty());
}

} // namespace
