/*
 * Checks which subtitle lines appear, and when, as a movie's clock runs. Tables of
 * MovieSubtitleEntry records are written under SUBTITLES in a temporary folder and loaded by movie
 * name. Time is virtual and moves through Wait, which updates once. The hooks that SetUp puts in
 * gMovieSubtitleLinks append each call to file-level vectors, which the tests read back. Start
 * must follow Load, since time that passes before it shows nothing.
 */
#include "shell/MovieSubtitles.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/tests/TempFolder.h"
#include "base/files/bFile.h"
#include "platform/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

static std::vector<uint32_t> sShown;
static std::vector<std::string> sScripts;
// Only its address matters: FindObject hands it out for one hash, and SetLanguageHash checks that
// the same pointer comes back.
static int sObject;

class MovieSubtitlesTest : public testing::Test
{
protected:
    TempFolder Folder;
    std::string Root;

    void SetUp() override
    {
        SysInitMainThread();
        bInitMainPool();
        ASSERT_TRUE(Folder.Make("subtitles"));
        Root = Folder.Root;
        std::filesystem::create_directory(Root + "/SUBTITLES");
        ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
        ASSERT_TRUE(SysSetSearchPath(("C:" + Root).c_str()));
        PlatformUseVirtualClock(1);
        sShown.clear();
        sScripts.clear();
        ResetMovieSubtitleLinks();
        // The hooks capture nothing and record into file-level variables, so both vectors are
        // cleared above; otherwise one test's lines would count in the next.
        gMovieSubtitleLinks.FindObject = [](const char *, uint32_t hash) -> void * {
            return hash == FEHashUpper("Subtitles_Text") ? &sObject : nullptr;
        };
        gMovieSubtitleLinks.SetScript = [](const char *package, const char *object, const char *script) {
            sScripts.push_back(std::string(package) + ":" + object + ":" + script);
        };
        gMovieSubtitleLinks.SetLanguageHash = [](void *object, uint32_t id) {
            EXPECT_EQ(object, &sObject);
            sShown.push_back(id);
        };
    }

    void TearDown() override
    {
        ResetMovieSubtitleLinks();
        PlatformUseRealClock();
        bShutdownFiles();
        SysFileSystemShutdown();
        Folder.Remove();
    }

    void WriteTable(const char *movie, const std::vector<MovieSubtitleEntry> &entries)
    {
        std::string path = Root + "/SUBTITLES/" + movie;
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The table has no header: records lie back to back as in memory, so changing the struct's
        // layout changes the file's too.
        fwrite(entries.data(), sizeof(MovieSubtitleEntry), entries.size(), f);
        fclose(f);
    }

    // Lets real seconds pass on the ticker, then updates once.
    static void Wait(MovieSubtitles &s, double seconds)
    {
        PlatformAdvanceVirtualClock((uint64_t)(seconds * 1e9));
        s.Update();
    }
};

TEST_F(MovieSubtitlesTest, LinesShowFromTheirStartTime)
{
    WriteTable("INTRO", {{0, 0, 0x111}, {2, 0, 0x222}, {2, 0, 0x333}, {5, 0, 0x444}, {SUBTITLE_END_MARKER, 0, 0x999}});
    MovieSubtitles s;
    EXPECT_EQ(gCurrentMovieSubtitles, &s);
    ASSERT_TRUE(s.Load("INTRO", "MovieScreen.fng"));
    ASSERT_EQ(sScripts.size(), 1u);
    EXPECT_EQ(sScripts[0], "MovieScreen.fng:Subtitles:Show");
    Wait(s, 3.0);
    EXPECT_TRUE(sShown.empty()) << "nothing before the movie starts";
    MovieSubtitles::Start();
    Wait(s, 0.1);
    ASSERT_EQ(sShown.size(), 1u);
    EXPECT_EQ(sShown[0], 0x111u);
    Wait(s, 1.0);
    EXPECT_EQ(sShown.size(), 1u);
    // At 2.1 s after Start this update shows 0x222. 0x333 is due in the same second but waits for
    // the next update, at 2.11 s.
    Wait(s, 1.0);
    Wait(s, 0.01);
    ASSERT_EQ(sShown.size(), 3u) << "two lines of the same second on two updates";
    EXPECT_EQ(sShown[2], 0x333u);
    // 62.11 s is past the 5 s start, so 0x444 appears. The five further updates would expose an
    // end marker taken for a line.
    Wait(s, 60.0);
    for (int i = 0; i < 5; i++)
        Wait(s, 1000.0);
    ASSERT_EQ(sShown.size(), 4u) << "the end marker is never shown";
    s.Unload();
    EXPECT_EQ(gCurrentMovieSubtitles, nullptr);
}

TEST_F(MovieSubtitlesTest, MissingOrUnsafeNamesHideTheSubtitles)
{
    MovieSubtitles s;
    EXPECT_FALSE(s.Load("NOSUCHMOVIE", "Pkg"));
    EXPECT_FALSE(s.Load("..\\SUBTITLES\\INTRO", "Pkg"));
    EXPECT_FALSE(s.Load("../etc/passwd", "Pkg"));
    ASSERT_EQ(sScripts.size(), 3u);
    for (const std::string &script : sScripts)
        EXPECT_EQ(script, "Pkg:Subtitles:Hide");
    // A null or empty name fails before any script is set, unlike the three names above, which
    // each set Hide.
    EXPECT_FALSE(s.Load(nullptr, "Pkg"));
    EXPECT_FALSE(s.Load("", "Pkg"));
    EXPECT_EQ(sScripts.size(), 3u) << "no name: nothing at all";
}

TEST_F(MovieSubtitlesTest, TableWithoutEndMarkerStopsAtItsSize)
{
    // Two whole entries and a torn third, no end marker.
    std::vector<MovieSubtitleEntry> entries = {{0, 0, 0xA}, {1, 0, 0xB}};
    WriteTable("TORN", entries);
    {
        std::string path = Root + "/SUBTITLES/TORN";
        FILE *f = fopen(path.c_str(), "ab");
        const uint8_t torn[3] = {0, 0, 0};
        fwrite(torn, 1, sizeof(torn), f);
        fclose(f);
    }
    MovieSubtitles s;
    ASSERT_TRUE(s.Load("TORN", "Pkg"));
    // The three spare bytes make no whole entry, so the count rounds down to 2. NextIndex later
    // stops at that same number.
    EXPECT_EQ(s.EntryCount, 2);
    MovieSubtitles::Start();
    for (int i = 0; i < 10; i++)
        Wait(s, 1.0);
    EXPECT_EQ(sShown.size(), 2u);
    EXPECT_EQ(s.NextIndex, 2);
}

} // namespace
