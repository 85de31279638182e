#pragma once
// A crowd of players against a running lobby server, on loopback only, for
// measuring how many it holds and how fast it serves them. Each player's
// connections (TLS, the probe client of LobbyProbeClient.h) come from one of
// many loopback addresses (127.0.0.2 and up, a few players to each). The
// players' accounts are made first (unless an earlier run made them); then
// all players connect to the lobby, log in, make their persona (the room's
// players also choose it, which puts them in the lobby room) and, when
// asked, open their messenger connection, timed together. From its login on each
// player stays connected, answers the keep-alives and reads everything;
// once all are in, a number of them chat in the lobby room a line a second
// each. Every line carries the time it was sent, and each player that
// receives it notes how long it took.
#include <cstdint>
#include <cstdio>

struct LobbyLoadOptions
{
    const char *CaFile;     // the server's CA certificate
    uint32_t Server;        // host order; a 127.x.x.x address
    uint16_t LobbyPort;
    uint16_t MessengerPort; // 0: no messenger connections
    int Players;
    int PlayersPerAddress;  // players whose connections come from one address
    int LoginThreads;       // players logging in at once
    int ReadThreads;        // threads reading the players' connections
    int Room;               // players who choose their persona and so join the lobby room (0: all)
    int Chatters;           // players of the room chatting, a line a second each
    int ChatSeconds;
    int ServerPid;          // for the server's memory; 0: not measured
    const char *Prefix;     // of the account and persona names (up to 6 letters)
    bool AccountsExist;     // the players' accounts were made by an earlier run with the prefix
};

struct LobbyLoadResults
{
    int Connections;        // open when the logins were done
    int Refused;            // connections refused, or logins not passed
    int Dropped;            // connections closed by the server while chatting
    int Room;               // players in the lobby room
    double LoginSeconds;
    double LoginsPerSecond;
    uint64_t LinesSent;
    uint64_t LinesExpected;  // lines sent times the players in the room
    uint64_t LinesReceived;
    double ChatMedianMs;
    double ChatP99Ms;
    double ChatMaxMs;
    double MemoryPerConnectionKb; // the server's resident memory gained, per connection; 0 unmeasured
};

// Runs the crowd; false (with the reason on stderr) when the options are
// unusable, for instance a server address outside loopback.
bool LobbyLoadRun(const LobbyLoadOptions &options, LobbyLoadResults *results);
void LobbyLoadPrint(const LobbyLoadResults &results, FILE *out);
