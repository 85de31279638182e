// The LAN server module as the game loads it: the built libserver.so opened
// by path, on the loopback network (the directory on 127.255.255.255:9999,
// the lobby on 127.0.0.1:9900). Serial: the lobby port is fixed.
#include "net/lib/GmUtil.h"
#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetLibrary.h"
#include "platform/Library.h"
#include "platform/Socket.h"
#include "platform/Thread.h"
#include "server/lan/LanServer.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
typedef bool (*StartFn)(const char *, void *, int, int);
typedef void (*StopFn)();
typedef bool (*RunningFn)();

// A blocking TCP connection to the address and port with a 3 s receive limit; -1 when refused.
int ConnectTo(uint32_t address, uint16_t port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{3, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    const PlatformSocketAddress a = SocketAddressMake(address, port);
    if (connect(s, (const sockaddr *)&a, sizeof(a)) != 0)
    {
        close(s);
        return -1;
    }
    return s;
}

// The next message's tag and code, skipping keep-alives; false when the connection ends first.
bool ReadMessage(int s, LobbyFrameReader *reader, uint32_t *tag, uint32_t *code)
{
    LobbyFrameReset(reader);
    for (;;)
    {
        uint32_t wanted = 0;
        uint8_t *space = LobbyFrameSpace(reader, &wanted);
        const ssize_t got = recv(s, space, wanted, 0);
        if (got <= 0) return false;
        const LobbyFrameState state = LobbyFrameCommit(reader, (uint32_t)got);
        if (state == LOBBY_FRAME_BROKEN) return false;
        if (state != LOBBY_FRAME_COMPLETE) continue;
        if (LobbyFrameTag(reader) == LobbyTag("~png"))
        {
            LobbyFrameReset(reader);
            continue;
        }
        *tag = LobbyFrameTag(reader);
        *code = LobbyFrameCode(reader);
        return true;
    }
}

// The names a 64-bit shared object defines in its dynamic symbol table (what another object can
// bind to); "" in the set when the file is no such object.
std::set<std::string> ExportedNames(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr header;
    if (bytes.size() < sizeof(header)) return {""};
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > bytes.size())
        return {""};
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    std::set<std::string> names;
    for (const Elf64_Shdr &table : sections)
    {
        if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size()) continue;
        const Elf64_Shdr &strings = sections[table.sh_link];
        if (table.sh_offset + table.sh_size > bytes.size() || strings.sh_offset + strings.sh_size > bytes.size())
            return {""};
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + table.sh_offset + at, sizeof(symbol));
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
            if (symbol.st_name >= strings.sh_size) return {""};
            const char *name = bytes.data() + strings.sh_offset + symbol.st_name;
            names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
        }
    }
    return names;
}

// The directory's list of the LAN lobby's game id once it equals what is wanted (3 s at most).
std::string WaitForList(GmUtil *g, const char *gameId, const std::string &wanted)
{
    char out[1024] = "";
    for (int waited = 0; waited < 3000; waited += 20)
    {
        GmUtilLanList(g, gameId, out, sizeof(out));
        if (out == wanted) break;
        PlatformSleep(20);
    }
    return out;
}
} // namespace

TEST(LanServerModule, HostsOneLobbyOnTheLoopbackAndWithdrawsItWhenStopped)
{
    setenv("VX_NET_LOOPBACK_ONLY", "1", 1);
    ASSERT_EQ(NetOpen(nullptr), 0);
    PlatformLibrary *module = PlatformLoadLibrary(VX_SERVER_MODULE_PATH);
    ASSERT_NE(module, nullptr) << VX_SERVER_MODULE_PATH;
    const StartFn start = (StartFn)PlatformGetLibrarySymbol(module, "StartServer");
    const StopFn stop = (StopFn)PlatformGetLibrarySymbol(module, "StopServer");
    const RunningFn running = (RunningFn)PlatformGetLibrarySymbol(module, "IsServerRunning");
    ASSERT_TRUE(start != nullptr && stop != nullptr && running != nullptr);
    // The module's globals are its own: this program's copy of the server is not started.
    EXPECT_FALSE(running());
    ASSERT_TRUE(start("HOSTA", nullptr, 0, 0));
    ASSERT_TRUE(start("HOSTB", nullptr, 0, 0));
    EXPECT_TRUE(running());
    EXPECT_FALSE(IsServerRunning());

    const char *gameId = LanServerGameId(LanServerTerritory());
    GmUtil *g = GmUtilCreate();
    ASSERT_NE(g, nullptr);
    // One server, announced under the first name, no player yet.
    EXPECT_EQ(WaitForList(g, gameId, "HOSTA\t9900|0\tTCP:127.0.0.1:9900\n"), "HOSTA\t9900|0\tTCP:127.0.0.1:9900\n");
    EXPECT_EQ(GmUtilLanLookup(g, gameId, "HOSTA"), 0x7F000001u);

    // Plain TCP on 127.0.0.1 only; a login by name with an empty password.
    EXPECT_EQ(ConnectTo(0x7F000002u, LAN_SERVER_PORT), -1);
    const int s = ConnectTo(0x7F000001u, LAN_SERVER_PORT);
    ASSERT_GE(s, 0);
    std::vector<uint8_t> out;
    LobbyFrameAppend(&out, LobbyTag("auth"), 0, "NAME=JOINER\nPASS=\n");
    ASSERT_EQ(send(s, out.data(), out.size(), 0), (ssize_t)out.size());
    static LobbyFrameReader reader;
    uint32_t tag = 0, code = 1;
    ASSERT_TRUE(ReadMessage(s, &reader, &tag, &code));
    EXPECT_EQ(tag, LobbyTag("auth"));
    EXPECT_EQ(code, 0u);
    EXPECT_NE(std::string(LobbyFrameBody(&reader)).find("NAME=JOINER"), std::string::npos);
    // No account is made on the LAN lobby.
    out.clear();
    LobbyFrameAppend(&out, LobbyTag("acct"), 0, "NAME=MAKER\nPASS=Secret12\nMAIL=a@bc.de\nBORN=19800101\nGEND=M\nSPAM=NN\n");
    ASSERT_EQ(send(s, out.data(), out.size(), 0), (ssize_t)out.size());
    ASSERT_TRUE(ReadMessage(s, &reader, &tag, &code));
    EXPECT_EQ(tag, LobbyTag("acct"));
    EXPECT_EQ(code, LobbyTag("nacc"));
    // The player shows in the announcement.
    EXPECT_EQ(WaitForList(g, gameId, "HOSTA\t9900|1\tTCP:127.0.0.1:9900\n"), "HOSTA\t9900|1\tTCP:127.0.0.1:9900\n");

    stop();
    EXPECT_FALSE(running());
    // Every session closed, the announcement withdrawn: the list loses it at its next refresh.
    EXPECT_FALSE(ReadMessage(s, &reader, &tag, &code));
    close(s);
    EXPECT_EQ(WaitForList(g, gameId, ""), "");
    EXPECT_EQ(ConnectTo(0x7F000001u, LAN_SERVER_PORT), -1);
    // And starts again.
    ASSERT_TRUE(start("HOSTC", nullptr, 0, 0));
    EXPECT_EQ(WaitForList(g, gameId, "HOSTC\t9900|0\tTCP:127.0.0.1:9900\n"), "HOSTC\t9900|0\tTCP:127.0.0.1:9900\n");
    stop();
    GmUtilDestroy(g);
    PlatformFreeLibrary(module);
    NetClose();
}

// The module links the libraries the game links: their symbols stay inside it, and the game finds
// the three calls and nothing else.
TEST(LanServerModule, ExportsTheThreeCallsAndNothingElse)
{
    const std::set<std::string> expected = {"IsServerRunning", "StartServer", "StopServer"};
    EXPECT_EQ(ExportedNames(VX_SERVER_MODULE_PATH), expected);
}

TEST(LanServerModule, TheGameIdFollowsTheTerritoryAndTheTextCarriesPortAndPlayers)
{
    EXPECT_STREQ(LanServerGameId(0), "QRVH2NA");
    EXPECT_STREQ(LanServerGameId(5), "QRVH2");
    struct Case
    {
        int Players;
        const char *Text;
    };
    for (const Case &c : {Case{0, "9900|0"}, Case{3, "9900|3"}, Case{12, "9900|12"}})
    {
        char text[32];
        LanServerText(text, sizeof(text), c.Players);
        EXPECT_STREQ(text, c.Text);
    }
}
