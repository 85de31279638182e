// The network library's outside reads recorded on the joylog and played back
// from it in place of the live values.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/SnapshotStream.h"
#include "base/core/tests/TempFolder.h"
#include "net/NetJoylogLinks.h"
#include "net/lib/NetRecordLinks.h"
#include "race/replay/Joylog.h"
#include "race/replay/ReplayStreams.h"

namespace
{
class NetJoylogLinksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("netjoylog"));
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Root);
        JoylogEnabled = 1;
        InstallNetJoylogLinks();
    }
    void TearDown() override
    {
        JoylogClose();
        while (SnapshotStream *s = JoylogLoadedSnapshots().RemoveHead()) FreeReplayStream(s);
        JoylogEnabled = 0;
        NetResetRecordLinks();
        std::filesystem::current_path(mPrevious);
    }

    TempFolder mFolder;
    std::filesystem::path mPrevious;
};

TEST_F(NetJoylogLinksTest, ATickAndAReceiveRecordedComeBackOnPlaybackInsteadOfLiveValues)
{
    JoylogOpen();
    ASSERT_TRUE(JoylogIsRecording());
    EXPECT_FALSE(NetRecordPlayback());
    EXPECT_EQ(NetRecordValue(123456u), 123456u);
    char packet[8] = {'p', 'i', 'n', 'g', '-', '4', '2', '!'};
    EXPECT_EQ(NetRecordBytes(8, packet, (int)sizeof packet), 8);
    EXPECT_EQ(NetRecordBytes(-1, packet, (int)sizeof packet), -1) << "a failed receive carries no bytes";
    JoylogClose();
    ASSERT_TRUE(mFolder.Write("ReplayJoylog.jlg", mFolder.Read("CaptureJoylog.jlg")));
    std::filesystem::remove(std::filesystem::path(mFolder.Root) / "CaptureJoylog.jlg");

    JoylogOpen();
    ASSERT_TRUE(JoylogIsPlaying());
    EXPECT_TRUE(NetRecordPlayback());
    EXPECT_EQ(NetRecordValue(0u), 123456u) << "playback passes 0 as the live value and gets the recorded one";
    char received[8] = {};
    EXPECT_EQ(NetRecordBytes(0, received, (int)sizeof received), 8) << "the recorded result with its bytes";
    EXPECT_EQ(std::memcmp(received, packet, sizeof packet), 0);
    EXPECT_EQ(NetRecordBytes(0, received, (int)sizeof received), -1);
}
// A recording whose read carried more bytes than the played-back read has
// room for: the result played back counts only the bytes given, so that a
// reader never takes in bytes past its buffer.
TEST_F(NetJoylogLinksTest, APlayedBackResultIsCutToTheRoomOfTheRead)
{
    JoylogOpen();
    ASSERT_TRUE(JoylogIsRecording());
    char packet[8] = {'p', 'i', 'n', 'g', '-', '4', '2', '!'};
    EXPECT_EQ(NetRecordBytes(8, packet, (int)sizeof packet), 8);
    JoylogClose();
    ASSERT_TRUE(mFolder.Write("ReplayJoylog.jlg", mFolder.Read("CaptureJoylog.jlg")));
    std::filesystem::remove(std::filesystem::path(mFolder.Root) / "CaptureJoylog.jlg");

    JoylogOpen();
    ASSERT_TRUE(JoylogIsPlaying());
    char received[8];
    std::memset(received, '#', sizeof received);
    EXPECT_EQ(NetRecordBytes(0, received, 4), 4);
    EXPECT_EQ(std::string(received, sizeof received), "ping####");
}
}  // namespace
