// A movie played through the front end's movie screen and the movie player's stand-ins shows the
// lines of the demo's subtitle table on time in its package's subtitle object.
#include "shell/MovieSubtitles.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/tests/TempFolder.h"
#include "base/files/bFile.h"
#include "customization/magazines/MagazineMenus.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/FEngine.h"
#include "fe/shell/InGamePlayMovie.h"
#include "fe/shell/ShellScreenLinks.h"
#include "fe/shell/ShellScreens.h"
#include "medialib/MoviePlayer.h"
#include "platform/Clock.h"
#include "tools/DemoShopData.h"
#include "medialib/MoviePlayerLinks.h"

#include <cstdio>
#include <filesystem>
#include "feng/FEFileFormat.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

class MovieSubtitleLinksTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        SysInitMainThread();
        bInitMainPool();
        ASSERT_TRUE(Folder.Make("moviehooks"));
        std::vector<DemoFile> files;
        AppendDemoShopFiles(files);
        for (const DemoFile &file : files)
        {
            const std::string path = GetDemoDataPath(Folder.Root.c_str(), file.Name.c_str());
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            FILE *f = fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fwrite(file.Data.data(), 1, file.Data.size(), f);
            fclose(f);
        }
        ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
        ASSERT_TRUE(SysSetSearchPath(("C:" + Folder.Root).c_str()));
        PlatformUseVirtualClock(1);
        // No navigation bar joins the movie package on the stack.
        ResetFEScreenLinks();
        InstallMovieSubtitleLinks();
        InitFrontEndEngine();
        RegisterShellScreens();
        // The menu the movies are asked for from.
        ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 0, nullptr));
        // The movie package's file: the subtitle area and its String, showing no label, and the
        // movie object (known by hash) the screen names the movie in.
        Movie.Add("Subtitles", FE_OBJECT_GROUP, 0.0f, 0.0f, 0.0f, 0.0f);
        Movie.Desc.Objects[Movie.Add("Subtitles_Text", FE_OBJECT_STRING, 0.0f, 0.0f, 400.0f, 40.0f)]
            .Extra.U32(FE_TAG_STR_LABEL_HASH, 0);
        Movie.Desc.Objects[Movie.Add("IG_MOVIE", FE_OBJECT_MOVIE, 0.0f, 0.0f, 640.0f, 480.0f)].NameHash =
            IG_MOVIE_OBJECT;
        Movie.Register();
        // A territory whose movies always show subtitles.
        gShellScreenLinks.Territory = [] { return 4; };
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Movie.Unload();
        ResetMovieSubtitleLinks();
        ResetMovieScreenLinks();
        ResetShellScreenLinks();
        ResetMoviePlayerLinks();
        PlatformUseRealClock();
        bShutdownFiles();
        SysFileSystemShutdown();
        Folder.Remove();
    }
    // Lets seconds pass, then runs one front-end frame.
    static void Frame(double seconds)
    {
        PlatformAdvanceVirtualClock((uint64_t)(seconds * (double)PlatformCounterFrequency()));
        FrontEndTick();
    }

    // The subtitle area and its String, once the movie package is up.
    FEObject *Area() const { return Movie.At(0); }
    FEObject *Text() const { return Movie.At(1); }

    TempFolder Folder;
    FEngLoadedPackage Movie{"IG_PlayMovie.fng"};
};

TEST_F(MovieSubtitleLinksTest, TheIntroMovieShowsItsLinesOnTime)
{
    const std::vector<DemoSubtitleLine> lines = GetDemoIntroSubtitles();
    ASSERT_EQ(lines.size(), 3u);
    // The intro scene is asked for from a menu; the movie package takes its place and opens its screen.
    PlayIntroScene("UI_Main.fng");
    EXPECT_EQ(FEngGetStackIndex("UI_Main.fng"), -1);
    // Its place, not the stack's bottom: the garage's persistent package may lie below it.
    ASSERT_NE(FEngGetStackIndex("IG_PlayMovie.fng"), -1);
    ASSERT_TRUE(FEngIsPackageActive("IG_PlayMovie.fng"));
    EXPECT_TRUE(FEngIsScriptRunning(Area(), "Show")) << "the subtitle area is shown";
    EXPECT_EQ(Text()->LabelHash, 0u) << "nothing before the movie starts";

    Frame(0.0); // the movie started with the screen; its first frame shows the first line
    EXPECT_TRUE(MoviePlayerIsPlaying());
    EXPECT_EQ(Text()->LabelHash, lines[0].Label);
    Frame(2.9);
    EXPECT_EQ(Text()->LabelHash, lines[0].Label);
    Frame(0.2); // 3.1 s
    EXPECT_EQ(Text()->LabelHash, lines[1].Label);
    Frame(3.8); // 6.9 s
    EXPECT_EQ(Text()->LabelHash, lines[1].Label);
    Frame(0.2);
    EXPECT_EQ(Text()->LabelHash, lines[2].Label);
    Frame(1000.0);
    EXPECT_EQ(Text()->LabelHash, lines[2].Label) << "the end marker is never shown";

    FEngPopPackage("IG_PlayMovie.fng");
    FrontEndTick();
    EXPECT_FALSE(MoviePlayerIsPlaying());
    EXPECT_EQ(gCurrentMovieSubtitles, nullptr) << "closing the screen unloads its subtitles";
}

TEST_F(MovieSubtitleLinksTest, AMovieWithoutATableHidesTheSubtitleArea)
{
    PlayTutorialMovie("UI_Main.fng", "Scene20");
    ASSERT_NE(Text(), nullptr) << "the movie package is up";
    EXPECT_TRUE(FEngIsScriptRunning(Area(), "Hide"));
    Frame(5.0);
    EXPECT_EQ(Text()->LabelHash, 0u);
}

} // namespace
