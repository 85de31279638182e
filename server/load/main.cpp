// vexorun-lobby-load: a crowd of players against a lobby server running on
// this machine (LobbyLoad.h), on loopback only.
//
//   vexorun-lobby-load --ca FILE --lobby-port N [--messenger-port N] [--players N]
//                      [--per-address N] [--login-threads N] [--read-threads N]
//                      [--room N] [--chatters N] [--chat-seconds N] [--server-pid PID] [--prefix TEXT]
//                      [--accounts-exist 1]
//
// Prints the connections held and refused, the logins a second, the chat
// lines' latency and the server's memory per connection (with --server-pid).
#include "server/LobbyLoad.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Returns the exit code 2 for a bad command line, so main can return the call directly; a failed
// run exits with 1 instead.
static int Usage()
{
    std::fprintf(stderr, "usage: vexorun-lobby-load --ca FILE --lobby-port N [--messenger-port N] [--players N]\n"
                         "                          [--per-address N] [--login-threads N] [--read-threads N]\n"
                         "                          [--room N] [--chatters N] [--chat-seconds N] [--server-pid PID] [--prefix TEXT]\n"
                         "                          [--accounts-exist 1]\n");
    return 2;
}

// Takes a decimal number only when it fills the whole text and lies within low to high, both
// included. "12x" stops at the x and an empty text converts nothing, so both are refused, and out
// then keeps its old value. A number too large for long comes back from strtol as the largest
// long, which is above the limits used here.
static bool ParseNumber(const char *text, int low, int high, int *out)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < low || value > high) return false;
    *out = (int)value;
    return true;
}

int main(int argc, char **argv)
{
    // The empty braces leave CaFile null, which the check after the loop needs to tell that --ca
    // was not given.
    LobbyLoadOptions options = {};
    options.Server = 0x7F000001;
    options.Players = 100;
    options.PlayersPerAddress = 20;
    options.LoginThreads = 64;
    options.ReadThreads = 8;
    options.Chatters = 0;
    options.ChatSeconds = 10;
    options.Prefix = "Load";
    int lobbyPort = 0, messengerPort = 0;
    for (int i = 1; i < argc; ++i)
    {
        // Options come in pairs, so a name without a value after it is refused. Taking the value
        // advances i once and the loop advances it again; a repeated option overwrites the earlier
        // value.
        if (i + 1 >= argc) return Usage();
        const char *name = argv[i];
        const char *value = argv[++i];
        bool ok = true;
        if (std::strcmp(name, "--ca") == 0) options.CaFile = value;
        else if (std::strcmp(name, "--prefix") == 0) options.Prefix = value;
        else if (std::strcmp(name, "--lobby-port") == 0) ok = ParseNumber(value, 1, 65535, &lobbyPort);
        else if (std::strcmp(name, "--messenger-port") == 0) ok = ParseNumber(value, 1, 65535, &messengerPort);
        else if (std::strcmp(name, "--players") == 0) ok = ParseNumber(value, 1, 100000, &options.Players);
        else if (std::strcmp(name, "--per-address") == 0) ok = ParseNumber(value, 1, 100000, &options.PlayersPerAddress);
        else if (std::strcmp(name, "--login-threads") == 0) ok = ParseNumber(value, 1, 1024, &options.LoginThreads);
        else if (std::strcmp(name, "--read-threads") == 0) ok = ParseNumber(value, 1, 256, &options.ReadThreads);
        else if (std::strcmp(name, "--room") == 0) ok = ParseNumber(value, 0, 100000, &options.Room);
        else if (std::strcmp(name, "--chatters") == 0) ok = ParseNumber(value, 0, 100000, &options.Chatters);
        else if (std::strcmp(name, "--chat-seconds") == 0) ok = ParseNumber(value, 0, 3600, &options.ChatSeconds);
        else if (std::strcmp(name, "--accounts-exist") == 0)
        {
            // ParseNumber writes an int, so the flag goes through one: 1 turns it on, 0 leaves it
            // off, and 2 is refused.
            int exist = 0;
            ok = ParseNumber(value, 0, 1, &exist);
            options.AccountsExist = exist == 1;
        }
        else if (std::strcmp(name, "--server-pid") == 0) ok = ParseNumber(value, 1, 1 << 30, &options.ServerPid);
        else ok = false;
        if (!ok) return Usage();
    }
    // The accepted range starts at 1, so a lobby port of 0 can only mean the option was missing.
    // The messenger port may stay 0, as it is optional.
    if (options.CaFile == nullptr || lobbyPort == 0) return Usage();
    // Both values are at most 65535 here, so the casts lose nothing.
    options.LobbyPort = (uint16_t)lobbyPort;
    options.MessengerPort = (uint16_t)messengerPort;
    LobbyLoadResults results;
    if (!LobbyLoadRun(options, &results)) return 1;
    LobbyLoadPrint(results, stdout);
    return 0;
}
