/*
 * Puts load on a lobby server on loopback by playing many clients at once, and measures login
 * rate, server memory per connection and chat latency. LobbyLoadRun makes the accounts unless they
 * exist, starts the reading threads, logs the players in on worker threads, opens a chat window
 * and sums up once the readers have ended. A player's connections start with a login worker and
 * pass to one reading thread through an atomic flag. Chat lines carry their sending time as text,
 * so the receiving side can work out the delay.
 */
#include "server/LobbyLoad.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyProbeClient.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

const int kStepTimeoutMs = 60000;
const char kPassword[] = "Load-Pass1";

// Holds an atomic, so it can be neither copied nor moved: the vector of players is made at its
// full size and must not grow.
struct LoadPlayer
{
    LobbyProbeClient *Lobby = nullptr;
    LobbyProbeClient *Messenger = nullptr;
    char Ticket[64] = "";
    // Once set, by the account step or by any login step, the remaining login steps are skipped
    // and the player counts as refused.
    bool Failed = false;
    // Set by the login thread once it is done with the player: from then on
    // the player's connections belong to its reading thread.
    std::atomic<bool> Ready{false};
};

// The steady clock's epoch is arbitrary, so only differences between two readings mean anything.
uint64_t NowMicroseconds()
{
    return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t AddressOf(const LobbyLoadOptions &options, int player)
{
    // Consecutive players come from different addresses, so that the players
    // logging in at once are spread over the addresses' shares.
    const int addresses = (options.Players + options.PlayersPerAddress - 1) / options.PlayersPerAddress;
    return 0x7F000002u + uint32_t(player % addresses);
}

// Sends a command and waits for its reply (other messages skipped); the
// reply's code, or -1 when none came. body receives the reply's body.
int64_t Ask(LobbyProbeClient *client, const char (&tag)[5], const std::string &text, char *body, int capacity)
{
    uint32_t got = 0, code = 0;
    if (!LobbyProbeSend(client, LobbyTag(tag), 0, text.c_str())) return -1;
    // The code is unsigned 32-bit and returned as 64-bit, so -1 can't be mistaken for a code the
    // server sent.
    while (LobbyProbeReceive(client, &got, &code, body, capacity))
        if (got == LobbyTag(tag)) return code;
    return -1;
}

// A Room of 0, or one as large as the player count, puts everyone in the room.
int RoomSize(const LobbyLoadOptions &options)
{
    return options.Room > 0 && options.Room < options.Players ? options.Room : options.Players;
}

std::string Name(const LobbyLoadOptions &options, const char *kind, int player)
{
    char name[20];
    // Prefix "load", kind "A" and player 7 give "loadA00007". The prefix is cut to six characters
    // so the number, which keeps names apart, always fits.
    std::snprintf(name, sizeof(name), "%.6s%s%05d", options.Prefix, kind, player);
    return name;
}

// Makes the player's account (an existing one is kept) on a connection of its own.
void MakeAccount(const LobbyLoadOptions &options, int index, LoadPlayer *player)
{
    LobbyProbeClient *client = LobbyProbeConnectFrom(options.CaFile, AddressOf(options, index), options.Server,
                                                     options.LobbyPort, kStepTimeoutMs);
    char body[1024];
    const std::string form = "NAME=" + Name(options, "A", index) + "\nPASS=" + kPassword +
                             "\nMAIL=load@example.org\nBORN=19900101\nGEND=F\nSPAM=NN\n";
    const int64_t made = client != nullptr ? Ask(client, "acct", form, body, sizeof(body)) : -1;
    // The code "dupl" counts as success, so a second run with the same prefix can use the accounts
    // of the first.
    player->Failed = made != 0 && made != LobbyTag("dupl");
    LobbyProbeClose(client);
}

// Connects the player, logs it in, chooses its persona (made on first use)
// and opens its messenger connection; then hands it to its reading thread.
void LogIn(const LobbyLoadOptions &options, int index, LoadPlayer *player)
{
    if (!player->Failed)
    {
        player->Lobby = LobbyProbeConnectFrom(options.CaFile, AddressOf(options, index), options.Server,
                                              options.LobbyPort, kStepTimeoutMs);
        player->Failed = player->Lobby == nullptr;
    }
    char body[1024];
    const std::string persona = "PERS=" + Name(options, "P", index) + "\n";
    if (!player->Failed)
        player->Failed = Ask(player->Lobby, "auth", "NAME=" + Name(options, "A", index) + "\nPASS=" + kPassword + "\n",
                             body, sizeof(body)) != 0;
    if (!player->Failed)
    {
        // The ticket has to be copied out now, because the next Ask overwrites body.
        TagFieldReadText(body, "MTIC", player->Ticket, sizeof(player->Ticket));
        // For players of the room this result is not checked: the persona may exist already, and
        // choosing it with "pers" decides.
        const int64_t made = Ask(player->Lobby, "cper", persona, body, sizeof(body));
        // Outside the room the persona is made (the messenger logs in as it) and not chosen.
        if (index < RoomSize(options)) player->Failed = Ask(player->Lobby, "pers", persona, body, sizeof(body)) != 0;
        else player->Failed = made != 0 && made != LobbyTag("dupl");
    }
    if (!player->Failed && options.MessengerPort != 0)
    {
        player->Messenger = LobbyProbeConnectFrom(options.CaFile, AddressOf(options, index), options.Server,
                                                  options.MessengerPort, kStepTimeoutMs);
        player->Failed = player->Messenger == nullptr ||
                         Ask(player->Messenger, "auth",
                             std::string("TICK=") + player->Ticket + "\nUSER=" + Name(options, "P", index) + "\n",
                             body, sizeof(body)) != 0;
    }
    // Set after a failure too, so that a connection that did open is still read. The release pairs
    // with the acquire in ReadAndChat, which makes the pointers and Failed visible there; nothing
    // of the player may be written here afterwards.
    player->Ready.store(true, std::memory_order_release);
}

// Runs step for every player on count threads at once.
template <typename Step>
void ForEachPlayer(const LobbyLoadOptions &options, int threads, std::vector<LoadPlayer> &players, Step step)
{
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // The shared counter gives each index to exactly one worker, and a worker slowed by
            // one player simply takes fewer. The joins below keep next alive for the workers and
            // let the caller read the players without locks.
            for (int i; (i = next++) < (int)players.size();) step(options, i, &players[(size_t)i]);
        });
    for (std::thread &w : workers) w.join();
}

// Returns 0 when there is no pid, no readable status file or no such line in it; the caller takes
// 0 as not measured.
long ResidentKb(int pid)
{
    if (pid <= 0) return 0;
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/status", pid);
    FILE *f = std::fopen(path, "r");
    if (f == nullptr) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof(line), f) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

// Each reading thread fills its own, so no lock is needed; the totals are made after the threads
// are joined.
struct ReadCounts
{
    std::vector<uint32_t> LatenciesUs;
    uint64_t Sent = 0;
    int Dropped = 0;
};

// Reads one client's messages that are whole now; false when it closed.
bool Drain(LobbyProbeClient *client, ReadCounts *counts)
{
    uint32_t tag = 0, code = 0;
    char body[2048];
    for (;;)
    {
        const int took = LobbyProbeTake(client, &tag, &code, body, sizeof(body));
        if (took == 0) return true;
        if (took < 0) return false;
        if (tag == LobbyTag("~png")) LobbyProbeSend(client, LobbyTag("~png"), 0, nullptr);
        else if (tag == LobbyTag("+msg"))
        {
            char text[256] = "";
            TagFieldReadText(body, "T", text, sizeof(text));
            // Chat that this program did not send has no time in it and is left out of the
            // latencies.
            if (std::strncmp(text, "load_", 5) != 0) continue;
            const uint64_t sent = std::strtoull(text + 5, nullptr, 10);
            const uint64_t now = NowMicroseconds();
            // Sender and reader share one process and clock: "load_5000000" read at 5012000 gives
            // 12000, or 12 ms. Values too big for 32 bits are capped instead of wrapping to a
            // small latency.
            counts->LatenciesUs.push_back(uint32_t(now > sent ? std::min<uint64_t>(now - sent, 0xFFFFFFFFu) : 0));
        }
    }
}

// When the chat begins and the reading ends (microseconds; 0 while the logins run).
struct ChatClock
{
    std::atomic<uint64_t> Start{0};
    std::atomic<uint64_t> End{0};
};

// One reading thread: its share of the players, taken over as their logins
// finish, their keep-alives answered, their chat lines sent on time, and
// everything read until the end.
void ReadAndChat(const LobbyLoadOptions &options, std::vector<LoadPlayer> &players, int thread, const ChatClock *clock,
                 ReadCounts *counts)
{
    struct Client
    {
        LobbyProbeClient *Probe;
        bool Open;
    };
    std::vector<Client> clients;
    std::vector<int> waiting; // its players still logging in
    // With 4 threads, thread 1 takes players 1, 5, 9 and so on, so no two threads share a player.
    for (int i = thread; i < (int)players.size(); i += options.ReadThreads) waiting.push_back(i);
    // Indexed by player; 0 means the first line has no time yet.
    std::vector<uint64_t> due(players.size(), 0);
    std::vector<pollfd> fds;
    for (;;)
    {
        const uint64_t now = NowMicroseconds();
        // Start is read before End, the reverse of how they are stored: whoever sees a start also
        // sees its end, and end - 1000000 below can't wrap round from 0.
        const uint64_t start = clock->Start.load(), end = clock->End.load();
        if (end != 0 && now >= end) break;
        for (size_t w = 0; w < waiting.size();)
        {
            LoadPlayer &p = players[(size_t)waiting[w]];
            if (!p.Ready.load(std::memory_order_acquire))
            {
                ++w;
                continue;
            }
            if (p.Lobby != nullptr) clients.push_back({p.Lobby, true});
            if (p.Messenger != nullptr) clients.push_back({p.Messenger, true});
            // The last entry moves into the gap and w stays put, so the moved one is looked at
            // next.
            waiting[w] = waiting.back();
            waiting.pop_back();
        }
        // The same stride as above, so a chatter is served by the thread that holds its
        // connection. A start other than 0 also means all logins are over.
        for (int i = thread; start != 0 && i < options.Chatters && i < (int)players.size(); i += options.ReadThreads)
        {
            LoadPlayer &p = players[(size_t)i];
            // Spreads the first lines over one second: 4 chatters begin at 0, 0.25, 0.5 and 0.75
            // s.
            if (due[(size_t)i] == 0) due[(size_t)i] = start + uint64_t(i) * 1000000u / uint64_t(options.Chatters);
            // Nothing new is sent in the last second, which is left for lines still under way.
            if (p.Failed || due[(size_t)i] > now || due[(size_t)i] >= end - 1000000u) continue;
            char text[96];
            std::snprintf(text, sizeof(text), "TEXT=load_%llu\nATTR=G\n", (unsigned long long)NowMicroseconds());
            if (LobbyProbeSend(p.Lobby, LobbyTag("mesg"), 0, text)) counts->Sent++;
            // Counted from the planned time, not from now, so a late pass doesn't lower the rate
            // of one line a second.
            due[(size_t)i] += 1000000u;
        }
        fds.clear();
        // Rebuilt in the order of clients, since fds[k] is matched with clients[k] below.
        for (const Client &c : clients) fds.push_back(pollfd{LobbyProbeSocket(c.Probe), short(c.Open ? POLLIN : 0), 0});
        // The short timeout lets the loop notice finished logins, due lines and the end even when
        // no data comes.
        poll(fds.data(), (nfds_t)fds.size(), 5);
        for (size_t k = 0; k < clients.size(); ++k)
            if (clients[k].Open && fds[k].revents != 0 && !Drain(clients[k].Probe, counts))
            {
                clients[k].Open = false;
                counts->Dropped++;
            }
    }
}

double Percentile(const std::vector<uint32_t> &sorted, double fraction)
{
    if (sorted.empty()) return 0;
    // Nearest rank: for 101 values and 0.99 it is 0.99 * 100 + 0.5, cut to index 99. The input
    // must be sorted ascending, in microseconds; the result is in milliseconds.
    const size_t at = std::min(sorted.size() - 1, size_t(fraction * double(sorted.size() - 1) + 0.5));
    return sorted[at] / 1000.0;
}

} // namespace

// Returns false only for options it can't use; refused logins and dropped connections are reported
// in the results. Blocks until the chat window has ended.
bool LobbyLoadRun(const LobbyLoadOptions &options, LobbyLoadResults *results)
{
    *results = LobbyLoadResults{};
    if ((options.Server >> 24) != 127)
    {
        std::fprintf(stderr, "lobby load: the server must be on loopback (127.x.x.x)\n");
        return false;
    }
    if (options.CaFile == nullptr || options.Players < 1 || options.PlayersPerAddress < 1 || options.LoginThreads < 1 ||
        options.ReadThreads < 1 || options.Room < 0 || options.Chatters < 0 || options.Chatters > RoomSize(options) ||
        options.Prefix == nullptr)
    {
        std::fprintf(stderr, "lobby load: unusable options\n");
        return false;
    }
    if ((options.Players + options.PlayersPerAddress - 1) / options.PlayersPerAddress > 250)
    {
        std::fprintf(stderr, "lobby load: more than 250 addresses needed; give more players per address\n");
        return false;
    }
    std::vector<LoadPlayer> players((size_t)options.Players);
    if (!options.AccountsExist) ForEachPlayer(options, options.LoginThreads, players, MakeAccount);
    // Taken after the accounts are made, so memory the server used for that is not charged to the
    // connections.
    const long residentBefore = ResidentKb(options.ServerPid);
    // The players are read (their keep-alives answered) from their logins on.
    ChatClock clock;
    // Sized before the threads start, as each keeps a pointer into it.
    std::vector<ReadCounts> counts((size_t)options.ReadThreads);
    std::vector<std::thread> readers;
    for (int t = 0; t < options.ReadThreads; ++t)
        readers.emplace_back(ReadAndChat, std::cref(options), std::ref(players), t, &clock, &counts[(size_t)t]);
    const uint64_t loginStart = NowMicroseconds();
    ForEachPlayer(options, options.LoginThreads, players, LogIn);
    results->LoginSeconds = double(NowMicroseconds() - loginStart) / 1e6;
    int loggedIn = 0, inRoom = 0;
    for (size_t i = 0; i < players.size(); ++i)
    {
        const LoadPlayer &p = players[i];
        // Connections of players that failed later on count too, since they stay open and cost the
        // server memory.
        results->Connections += (p.Lobby != nullptr ? 1 : 0) + (p.Messenger != nullptr ? 1 : 0);
        loggedIn += p.Failed ? 0 : 1;
        inRoom += !p.Failed && (int)i < RoomSize(options) ? 1 : 0;
    }
    results->Refused = options.Players - loggedIn;
    results->LoginsPerSecond = results->LoginSeconds > 0 ? loggedIn / results->LoginSeconds : 0;
    const long residentAfter = ResidentKb(options.ServerPid);
    if (residentBefore > 0 && residentAfter > 0 && results->Connections > 0)
        results->MemoryPerConnectionKb = double(residentAfter - residentBefore) / results->Connections;

    // Chatting: every player reads for the whole time plus a second for the last lines.
    const uint64_t start = NowMicroseconds() + 200000;
    // End must be stored before Start, because readers begin to chat as soon as they see a start.
    clock.End.store(start + uint64_t(options.ChatSeconds) * 1000000u + 1000000u);
    clock.Start.store(start);
    for (std::thread &r : readers) r.join();
    std::vector<uint32_t> latencies;
    for (const ReadCounts &c : counts)
    {
        latencies.insert(latencies.end(), c.LatenciesUs.begin(), c.LatenciesUs.end());
        results->LinesSent += c.Sent;
        results->Dropped += c.Dropped;
    }
    std::sort(latencies.begin(), latencies.end());
    results->Room = inRoom;
    // A line is expected at every logged-in player of the room, its sender included: 10 lines in a
    // room of 50 make 500.
    results->LinesExpected = results->LinesSent * uint64_t(inRoom);
    results->LinesReceived = latencies.size();
    results->ChatMedianMs = Percentile(latencies, 0.5);
    results->ChatP99Ms = Percentile(latencies, 0.99);
    results->ChatMaxMs = latencies.empty() ? 0 : latencies.back() / 1000.0;
    // Only after the readers are joined, since they use these connections until then.
    for (LoadPlayer &p : players)
    {
        LobbyProbeClose(p.Messenger);
        LobbyProbeClose(p.Lobby);
    }
    return true;
}

void LobbyLoadPrint(const LobbyLoadResults &r, FILE *out)
{
    std::fprintf(out, "connections %d (refused %d, dropped while chatting %d)\n", r.Connections, r.Refused, r.Dropped);
    std::fprintf(out, "logins %.1f a second (%.1f s)\n", r.LoginsPerSecond, r.LoginSeconds);
    std::fprintf(out, "room of %d\n", r.Room);
    std::fprintf(out, "chat lines sent %llu, received %llu of %llu; latency median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                 (unsigned long long)r.LinesSent, (unsigned long long)r.LinesReceived,
                 (unsigned long long)r.LinesExpected, r.ChatMedianMs, r.ChatP99Ms, r.ChatMaxMs);
    // Growth of zero or less is also printed as not measured.
    if (r.MemoryPerConnectionKb > 0) std::fprintf(out, "server memory %.1f KB a connection\n", r.MemoryPerConnectionKb);
    else std::fprintf(out, "server memory not measured\n");
}
