// The session reads a game link's status block, which is recorded whole at
// every read, at most once a second of the frame clock; a played-back run
// makes the same reads at the same frames and gives the same answers.
#include "MemoryTape.h"
#include "ScriptedTransport.h"

#include "net/lib/GameLink.h"
#include "net/lib/NetRecordLinks.h"
#include "net/peer/PeerSession.h"
#include "runstate/FrameClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

enum
{
    FRAMES = 180,
    FRAME_TICKS = 67,     // a 60 Hz frame
    FRAME_MS = 17,
};

struct Answers
{
    std::vector<int> Up;
    std::vector<int32_t> Silent;
};

// Every frame the session asks whether the link is up and how long it has been
// silent; halfway the transport goes off line (a played-back link has none).
Answers Drive(GameLink *link, ScriptedTransport *t)
{
    Answers a;
    TheFrameClock.RealTime4000 = 40000;
    for (int f = 0; f < FRAMES; f++)
    {
        TheFrameClock.RealTime4000 += FRAME_TICKS;
        if (t != nullptr)
        {
            t->Clock += FRAME_MS;
            if (f == FRAMES / 2) t->StatusValue = COMM_STATUS_IDLE;
        }
        a.Up.push_back(gPeerConnectionLinks.LinkUp(link) ? 1 : 0);
        a.Silent.push_back(gPeerConnectionLinks.SilentMs(link));
    }
    return a;
}

TEST(PeerLinkStatusTest, TheStatusBlockIsReadOnceASecondAndPlaysBackInStep)
{
    PeerInstallGameConnections("#0123456789abcdef");
    ScriptedReset();
    ScriptedTransport *t = static_cast<ScriptedTransport *>(ScriptedCreate(512, 16, 16));
    ASSERT_NE(t, nullptr);
    t->StatusValue = COMM_STATUS_ONLINE;
    GameLink *link = GameLinkCreate(t, true, 0);
    ASSERT_NE(link, nullptr);

    MemoryTapeRecord();
    const Answers recorded = Drive(link, t);
    gPeerConnectionLinks.Destroy(nullptr, link);
    const size_t perRead = 1 + sizeof(GameLinkStatusBlock);
    EXPECT_EQ(gMemoryTape.Values.size() % perRead, 0u) << "only whole status blocks were recorded";
    const size_t reads = gMemoryTape.Values.size() / perRead;
    const size_t seconds = (size_t)(FRAMES * FRAME_TICKS / PEER_LINK_STATUS_TICKS);
    EXPECT_GE(reads, seconds);
    EXPECT_LE(reads, seconds + 1) << "not every frame";

    // The transport's loss shows within a second of the frame clock.
    EXPECT_EQ(recorded.Up.front(), 1);
    EXPECT_EQ(recorded.Up.back(), 0);
    int firstDown = -1;
    for (int f = 0; f < FRAMES && firstDown < 0; f++)
        if (recorded.Up[(size_t)f] == 0) firstDown = f;
    EXPECT_GT(firstDown, FRAMES / 2);
    EXPECT_LE(firstDown, FRAMES / 2 + PEER_LINK_STATUS_TICKS / FRAME_TICKS + 1);
    EXPECT_GT(recorded.Silent.back(), 0);

    MemoryTapePlay();
    GameLink *played = GameLinkCreate(nullptr, false, 0);
    ASSERT_NE(played, nullptr);
    const Answers back = Drive(played, nullptr);
    gPeerConnectionLinks.Destroy(nullptr, played);
    EXPECT_EQ(back.Up, recorded.Up);
    EXPECT_EQ(back.Silent, recorded.Silent);
    EXPECT_EQ(gMemoryTape.Read, gMemoryTape.Values.size()) << "every recorded read played back, none more";

    NetResetRecordLinks();
    ScriptedReset();
    std::memset((void *)&gPeerConnectionLinks, 0, sizeof(gPeerConnectionLinks));
}

} // namespace
