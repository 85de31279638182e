/*
 * One test walks the network library through its whole life: closed, open, closed, reopened with
 * its saved machine id, and reopened after the id file is deleted. The steps share the library's
 * global state and one temporary file, so their order matters.
 */
#include "net/lib/NetLibrary.h"
#include "net/lib/NetSocket.h"

#include "platform/Files.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

static int gIdleCalls;
static void CountIdle(void *, uint32_t)
{
    gIdleCalls++;
}

TEST(NetLibrary, OpenCloseControlsAndTheMachineId)
{
    // The process id keeps test runs at the same time from sharing a file.
    const std::string path = "/tmp/vx-netid-" + std::to_string(PlatformCurrentProcessId());
    // A file left by an earlier run would supply an old id.
    PlatformFileDelete(path.c_str());
    NetSetMachineIdPath(path.c_str());

    EXPECT_EQ(NetControl(NET_TAG('o', 'p', 'e', 'n'), nullptr, 0), 0);
    EXPECT_EQ(NetControl(NET_TAG('a', 'd', 'd', 'r'), nullptr, 0), -1);
    EXPECT_STREQ(NetMachineId(), "");

    ASSERT_EQ(NetOpen(nullptr), 0);
    // A second open is refused and not counted, so the single NetClose below is enough.
    EXPECT_EQ(NetOpen(nullptr), -1);
    uint32_t word = 0;
    EXPECT_EQ(NetControl(NET_TAG('o', 'p', 'e', 'n'), &word, 4), 1);
    EXPECT_EQ(word, 1u);
    EXPECT_EQ(NetControl(NET_TAG('c', 'o', 'n', 'n'), &word, 4), 0);
    EXPECT_EQ(NetControl(NET_TAG('o', 'n', 'l', 'n'), &word, 2), -1);  // does not fit: nothing written
    EXPECT_EQ(NetControl(NET_TAG('t', 'y', 'p', 'e'), &word, 4), -1);
    EXPECT_NE(NetControl(NET_TAG('a', 'd', 'd', 'r'), nullptr, 0), 0);

    // Copied, because the library's own text is empty after NetClose.
    const std::string first = NetMachineId();
    // A '$' and two hex digits for each of six bytes: 1 + 12 = 13.
    ASSERT_EQ(first.size(), 13u);
    EXPECT_EQ(first[0], '$');
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef", 1), std::string::npos);
    uint8_t mac[6];
    EXPECT_EQ(NetControl(NET_TAG('m', 'a', 'c', 'x'), mac, 4), -1);
    EXPECT_EQ(NetControl(NET_TAG('m', 'a', 'c', 'x'), mac, 16), 1);
    char fromMac[16];
    std::snprintf(fromMac, sizeof(fromMac), "$%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    EXPECT_EQ(first, fromMac);

    gIdleCalls = 0;
    EXPECT_EQ(NetIdleHookAdd(CountIdle, nullptr), 0);
    NetIdle();
    NetIdle();  // within 5 ms of the last pass
    EXPECT_EQ(gIdleCalls, 1);

    EXPECT_EQ(NetClose(), 0);
    EXPECT_STREQ(NetMachineId(), "");
    ASSERT_EQ(NetOpen(nullptr), 0);
    EXPECT_EQ(NetMachineId(), first);  // kept in its file
    NetClose();
    // Deleted while the library is closed, so the next open has to make a new id.
    PlatformFileDelete(path.c_str());
    NetOpen(nullptr);
    EXPECT_NE(NetMachineId(), first);  // a new installation
    NetClose();
    PlatformFileDelete(path.c_str());
    NetSetMachineIdPath(nullptr);
}
