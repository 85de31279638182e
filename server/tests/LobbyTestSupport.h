#pragma once
// What the lobby server's tests share: a scratch folder, the replies a
// handler appended, and the server program started as a child process.
#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyClient.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct LobbyReply
{
    uint32_t Tag;
    uint32_t Code;
    std::string Body;
};

// A fresh folder under the system's temporary folder, removed by the
// destructor with the CA key an --init of it leaves beside it.
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();
    std::string Path;
};

// Splits a stream of framed messages; a broken stream ends the list.
std::vector<LobbyReply> SplitReplies(const std::vector<uint8_t> &stream);

// The program, started with arguments, its first output line read within 10 s.
struct LobbyProgram
{
    bool Start(const std::vector<std::string> &arguments);
    // SIGTERM, then waits (SIGKILL after 5 s); returns the exit status.
    int Stop();
    // SIGKILL at once, as a crash or a power cut to the process would end it.
    void Kill();
    // What the program printed after its first line so far, read without waiting (a test that
    // calls it now and then also keeps a talkative program from filling its pipe).
    const std::string &ReadOutput();
    ~LobbyProgram();
    pid_t Pid = -1;
    int Output = -1;
    std::string FirstLine;
    std::string Printed;
    uint16_t RedirectorPort = 0;
    uint16_t LobbyPort = 0;
    uint16_t MessengerPort = 0;
};

// Runs the program to its end (at most 30 s) and returns its exit code (-1: killed).
// With input, the program reads it on its standard input (closed after it); with output, what it
// printed comes back there (with errorsToo, what it wrote on standard error as well).
int RunLobbyProgram(const std::vector<std::string> &arguments, const std::string *input = nullptr,
                    std::string *output = nullptr, bool errorsToo = false);

// Whether the file holds the text anywhere in its bytes.
bool FileContains(const std::string &path, const std::string &text);

// The game's own lobby pointed at a started program: "*localhost" (TLS) at its
// redirector, trusting the program's authority (folder's kLobbyCaCertificateFile).
void UseLobbyProgram(const std::string &dataFolder, uint16_t redirectorPort);

// One lobby command of the game: done once its user callback ran, with its status.
struct LobbyStep
{
    bool Done = false;
    uint32_t Status = 1;
};
// The user callback that ends a LobbyStep given as the user value.
int FinishLobbyStep(const LobbyEvent *event, void *userValue);
// Runs the game's lobby until the step is done or the deadline (NetTickCount) passes.
bool RunLobbyUntil(const LobbyStep &step, uint32_t deadline);
