// vexorun-lobby: the lobby server of the game's online play.
//
//   vexorun-lobby --init DIR [--listen ADDRESS] [--ca-key FILE]
//       makes the certificate authority, the server's key and certificate, the
//       database and the race bounds (race-bounds.txt: what a race report may
//       claim, LobbyRaceBounds.h) in DIR (made, for its owner alone, when
//       missing; once: an existing file is never replaced). The CA key goes to
//       FILE, by default DIR-ca-key.pem beside DIR, for the operator to keep
//       offline: the server never reads it.
//   vexorun-lobby --data DIR [--listen ADDRESS] [--redirector-port N] [--lobby-port N]
//                 [--pages DIR] [--web-port N] [--messenger-port N]
//                 [--connections-per-address N] [--hash-threads N]
//       serves: the redirector (default 20991) and the lobby server (default
//       20992), both TLS, on 127.0.0.1 unless --listen names another IPv4
//       address, and the web pages (terms, offer, news; HTTPS, default 20993)
//       read from the pages folder (default: the source tree's server/pages).
//       Port 0 takes any free port. The first line printed names the first
//       two and the messenger service (TLS, default 20994):
//       "vexorun-lobby redirector 127.0.0.1:20991 lobby 127.0.0.1:20992 messenger 127.0.0.1:20994";
//       the second the pages: "vexorun-lobby web 127.0.0.1:20993". One peer
//       address holds at most 64 connections unless --connections-per-address
//       says otherwise (players behind one router share an address); password
//       hashes run on one thread per core unless --hash-threads says otherwise.
//       The server refuses to start without DIR's database, and with a
//       certificate or key that is damaged or does not match the CA.
//   vexorun-lobby --data DIR --add-account NAME
//       adds an account to DIR's database, its password read from the first
//       line of standard input (never from the command line, which other
//       users can see); the names and passwords the game's form takes.
//   vexorun-lobby --data DIR --rankings
//       prints the all-time rankings DIR's database holds, per race type:
//       "vexorun-lobby: race type 2 place 1 RACERA 10 points 1 wins 0 other places".
#include "net/lib/LobbyRankIndex.h"
#include "net/lib/NetAddress.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyDataFolder.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyHandlers.h"
#include "server/LobbyRaceBounds.h"
#include "server/LobbyServer.h"
#include "server/PasswordHash.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static std::atomic<bool> gStop(false);

static void OnSignal(int)
{
    gStop.store(true);
}

static void PrintLine(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

static int Usage()
{
    std::fprintf(stderr, "usage: vexorun-lobby --init DIR [--listen ADDRESS] [--ca-key FILE]\n"
                         "       vexorun-lobby --data DIR [--listen ADDRESS] [--redirector-port N] [--lobby-port N]\n"
                         "                     [--pages DIR] [--web-port N] [--messenger-port N]\n"
                         "                     [--connections-per-address N] [--hash-threads N]\n"
                         "       vexorun-lobby --data DIR --add-account NAME   (password on standard input)\n"
                         "       vexorun-lobby --data DIR --rankings\n");
    return 2;
}

static bool ParsePort(const char *text, uint16_t *port)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 0 || value > 65535) return false;
    *port = (uint16_t)value;
    return true;
}

// A dotted IPv4 address written plainly: the network library's parser takes
// each number modulo 256, so only a text that reads back the same is taken.
static bool ParseAddress(const char *text, uint32_t *address)
{
    PlatformSocketAddress parsed;
    char back[20];
    if (ParseDottedAddress(&parsed, text) != 0) return false;
    if (std::strcmp(FormatDottedAddress(&parsed, back, sizeof(back)), text) != 0) return false;
    *address = SocketAddressHost(parsed);
    return true;
}

static int Initialise(const char *folder, uint32_t listen, const char *caKey)
{
    char defaultKey[1024];
    if (caKey == nullptr)
    {
        LobbyDefaultCaKeyPath(folder, defaultKey, sizeof(defaultKey));
        caKey = defaultKey;
    }
    if (!LobbyDataFolderMake(folder, listen, caKey)) return 1;
    if (!LobbyRaceBoundsWrite(folder)) return 1;
    std::printf("vexorun-lobby: set up %s; the game trusts %s/%s\n", folder, folder, kLobbyCaCertificateFile);
    std::printf("vexorun-lobby: the CA key is %s: keep it offline, the server never reads it\n", caKey);
    return 0;
}

// A count from 1 to limit.
static bool ParseCount(const char *text, int limit, int *count)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 1 || value > limit) return false;
    *count = (int)value;
    return true;
}

// DIR's database, which --init made; null (the reason printed) when there is none. Opening never
// makes one here: a mistyped folder must not get an empty database.
static LobbyDatabase *OpenExistingDatabase(const char *folder)
{
    char path[1024];
    std::snprintf(path, sizeof(path), "%s/%s", folder, kLobbyDatabaseFile);
    return LobbyDatabaseOpenExisting(path);
}

// Adds the account NAME with the password on standard input's first line.
// The form the game sends is checked the same way; the mail address is a
// placeholder no mail goes to.
static int AddAccount(const char *folder, const char *name)
{
    char password[128] = "";
    if (std::fgets(password, sizeof(password), stdin) == nullptr)
    {
        std::fprintf(stderr, "vexorun-lobby: no password on standard input\n");
        return 1;
    }
    password[std::strcspn(password, "\r\n")] = 0;
    char form[512] = "";
    char mail[64];
    std::snprintf(mail, sizeof(mail), "%.16s@lobby.invalid", name);
    const bool written = TagFieldSetString(form, sizeof(form), "NAME", name) > 0 &&
                         TagFieldSetString(form, sizeof(form), "PASS", password) > 0 &&
                         TagFieldSetString(form, sizeof(form), "MAIL", mail) > 0 &&
                         TagFieldSetString(form, sizeof(form), "BORN", "19700101") > 0 &&
                         TagFieldSetString(form, sizeof(form), "GEND", "M") > 0 &&
                         TagFieldSetString(form, sizeof(form), "SPAM", "NN") > 0;
    LobbyAccountRecord account;
    std::memset(&account, 0, sizeof(account));
    char checked[128] = "";
    const uint32_t refusal = written ? LobbyCheckAccountForm(form, &account, checked, sizeof(checked)) : 1;
    const bool made = refusal == 0 && PasswordHashMake(checked, kPasswordCostLog2, &account.Password);
    std::memset(password, 0, sizeof(password));
    std::memset(checked, 0, sizeof(checked));
    std::memset(form, 0, sizeof(form));
    if (refusal != 0)
    {
        std::fprintf(stderr,
                     "vexorun-lobby: the account is refused: a name of 4 to 16 letters, digits, '-' or '_' starting "
                     "with a letter, and a password of 4 to 16 characters\n");
        return 1;
    }
    if (!made) return 1;
    LobbyDatabase *db = OpenExistingDatabase(folder);
    if (db == nullptr) return 1;
    const LobbyDatabaseResult added = LobbyDatabaseAddAccount(db, account);
    LobbyDatabaseClose(db);
    if (added == LOBBY_DB_DUPLICATE) std::fprintf(stderr, "vexorun-lobby: the account %s exists\n", name);
    if (added != LOBBY_DB_OK) return 1;
    std::printf("vexorun-lobby: account %s added\n", account.Name);
    return 0;
}

// The persona's counters of a race type from its statistics text: points, wins, other places.
static void RaceTypeCounters(LobbyDatabase *db, int64_t persona, int raceType, long counters[3])
{
    counters[0] = counters[1] = counters[2] = 0;
    LobbyStatsRecord stats;
    if (LobbyDatabaseGetStats(db, persona, &stats) != LOBBY_DB_OK) return;
    const char *p = stats.Stat;
    for (int i = 0; i < 8 + 5 * raceType && p != nullptr; ++i)
    {
        p = std::strchr(p, ',');
        if (p != nullptr) ++p;
    }
    for (int i = 0; i < 3 && p != nullptr && *p != 0; ++i)
    {
        counters[i] = std::strtol(p, nullptr, 10);
        p = std::strchr(p, ',');
        if (p != nullptr) ++p;
    }
}

// Prints the all-time rankings of DIR's database, each race type's entries most points first.
static int PrintRankings(const char *folder)
{
    LobbyDatabase *db = OpenExistingDatabase(folder);
    if (db == nullptr) return 1;
    enum { PAGE = 100 };
    static LobbyRankEntry entries[PAGE];
    int printed = 0;
    for (int raceType = 0; raceType < RANK_RACE_TYPES; ++raceType)
        for (int offset = 0;; offset += PAGE)
        {
            const int count = LobbyDatabaseListRacePoints(db, raceType, 0, 0, -1, offset, entries, PAGE);
            for (int i = 0; i < count; ++i)
            {
                long counters[3];
                RaceTypeCounters(db, entries[i].Persona, raceType, counters);
                std::printf("vexorun-lobby: race type %d place %d %s %lld points %ld wins %ld other places\n", raceType,
                            offset + i + 1, entries[i].Name, (long long)entries[i].Points, counters[1], counters[2]);
                printed++;
            }
            if (count < PAGE) break;
        }
    LobbyDatabaseClose(db);
    if (printed == 0) std::printf("vexorun-lobby: no rankings yet\n");
    return 0;
}

int main(int argc, char **argv)
{
    const char *init = nullptr;
    const char *data = nullptr;
    const char *addAccount = nullptr;
    const char *caKey = nullptr;
    bool rankings = false;
    uint32_t listen = 0; // the address named by --listen, else 0
    LobbyServerOptions options;
    std::memset(&options, 0, sizeof(options));
    options.ListenAddress = 0x7F000001;
    options.RedirectorPort = LOBBY_DEFAULT_REDIRECTOR_PORT;
    options.LobbyPort = LOBBY_DEFAULT_LOBBY_PORT;
    options.PasswordCostLog2 = kPasswordCostLog2;
    options.Log = PrintLine;
    options.PagesFolder = VX_LOBBY_PAGES;
    options.WebPort = LOBBY_DEFAULT_WEB_PORT;
    options.MessengerPort = LOBBY_DEFAULT_MESSENGER_PORT;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--init") == 0 && hasValue) init = argv[++i];
        else if (std::strcmp(argv[i], "--data") == 0 && hasValue) data = argv[++i];
        else if (std::strcmp(argv[i], "--add-account") == 0 && hasValue) addAccount = argv[++i];
        else if (std::strcmp(argv[i], "--ca-key") == 0 && hasValue) caKey = argv[++i];
        else if (std::strcmp(argv[i], "--connections-per-address") == 0 && hasValue)
        {
            if (!ParseCount(argv[++i], 1000000, &options.ConnectionsPerAddress)) return Usage();
        }
        else if (std::strcmp(argv[i], "--hash-threads") == 0 && hasValue)
        {
            if (!ParseCount(argv[++i], 256, &options.HashThreads)) return Usage();
        }
        else if (std::strcmp(argv[i], "--rankings") == 0) rankings = true;
        else if (std::strcmp(argv[i], "--listen") == 0 && hasValue)
        {
            const char *text = argv[++i];
            if (!ParseAddress(text, &options.ListenAddress))
            {
                std::fprintf(stderr, "vexorun-lobby: %s is not an IPv4 address\n", text);
                return 2;
            }
            listen = options.ListenAddress;
        }
        else if (std::strcmp(argv[i], "--redirector-port") == 0 && hasValue)
        {
            if (!ParsePort(argv[++i], &options.RedirectorPort)) return Usage();
        }
        else if (std::strcmp(argv[i], "--lobby-port") == 0 && hasValue)
        {
            if (!ParsePort(argv[++i], &options.LobbyPort)) return Usage();
        }
        else if (std::strcmp(argv[i], "--pages") == 0 && hasValue) options.PagesFolder = argv[++i];
        else if (std::strcmp(argv[i], "--web-port") == 0 && hasValue)
        {
            if (!ParsePort(argv[++i], &options.WebPort)) return Usage();
        }
        else if (std::strcmp(argv[i], "--messenger-port") == 0 && hasValue)
        {
            if (!ParsePort(argv[++i], &options.MessengerPort)) return Usage();
        }
        else return Usage();
    }
    if ((init == nullptr) == (data == nullptr)) return Usage();
    if (init != nullptr) return addAccount != nullptr || rankings ? Usage() : Initialise(init, listen, caKey);
    if (caKey != nullptr) return Usage();
    if (addAccount != nullptr) return rankings ? Usage() : AddAccount(data, addAccount);
    if (rankings) return PrintRankings(data);

    options.DataFolder = data;
    // Each connection takes a descriptor: the system's default soft limit would hold a few hundred players.
    LobbyRaiseDescriptorLimit();
    LobbyServer *server = LobbyServerCreate(options);
    if (server == nullptr) return 1;
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    char dotted[20];
    FormatHostAddress(LobbyServerListenAddress(server), dotted, sizeof(dotted));
    std::printf("vexorun-lobby redirector %s:%u lobby %s:%u messenger %s:%u\n", dotted,
                (unsigned)LobbyServerRedirectorPort(server), dotted, (unsigned)LobbyServerLobbyPort(server), dotted,
                (unsigned)LobbyServerMessengerPort(server));
    std::printf("vexorun-lobby web %s:%u\n", dotted, (unsigned)LobbyServerWebPort(server));
    std::printf("vexorun-lobby holds up to %d connections\n", LobbyServerMaxConnections(server));
    std::fflush(stdout);
    LobbyServerRun(server, &gStop);
    LobbyServerDestroy(server);
    PrintLine("vexorun-lobby stopped");
    return 0;
}
