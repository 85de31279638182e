/*
 * Runs the lobby server program as a child process, collects what it prints through a pipe, and
 * points the game's own lobby client at it. Spawn launches the child both for LobbyProgram, which
 * keeps one running, and for RunLobbyProgram, which waits for one to end. Start reads the ports
 * from the child's first line; the redirector's port then goes to UseLobbyProgram, before the game
 * asks for its settings. RunLobbyUntil drives the game's lobby until FinishLobbyStep, called back
 * from it, marks the step done.
 */
#include "server/tests/LobbyTestSupport.h"

#include "net/lib/NetClock.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"
#include "platform/Thread.h"
#include "server/LobbyCertificates.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char **environ;

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vexorun-lobby-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, zero-terminated copy. If it
    // fails, Path stays empty.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) != nullptr) Path = buffer.data();
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // With an empty Path the key's name below would be "-ca-key.pem" in the working folder, a file
    // that is not this object's to remove.
    if (Path.empty()) return;
    std::filesystem::remove_all(Path, ignored);
    std::filesystem::remove(Path + "-ca-key.pem", ignored);
}

std::vector<LobbyReply> SplitReplies(const std::vector<uint8_t> &stream)
{
    std::vector<LobbyReply> replies;
    // One reader serves all calls, hence the reset before use; two threads must not split streams
    // at the same time.
    static LobbyFrameReader reader;
    LobbyFrameReset(&reader);
    size_t at = 0;
    while (at < stream.size())
    {
        LobbyFrameState state;
        // Feed tells how many bytes it took, so the next message starts where this one ended. A
        // message cut off at the end of the stream adds no reply.
        at += LobbyFrameFeed(&reader, stream.data() + at, uint32_t(stream.size() - at), &state);
        if (state == LOBBY_FRAME_BROKEN) break;
        if (state == LOBBY_FRAME_COMPLETE)
        {
            replies.push_back({LobbyFrameTag(&reader), LobbyFrameCode(&reader), LobbyFrameBody(&reader)});
            LobbyFrameReset(&reader);
        }
    }
    return replies;
}

static pid_t Spawn(const std::vector<std::string> &arguments, int *outputFd, const std::string *input = nullptr,
                   bool errorsToo = false)
{
    std::vector<char *> argv;
    std::string program = VX_LOBBY_PROGRAM_PATH;
    argv.push_back(program.data());
    // argv needs writable strings, so it points into these copies, which must stay unchanged until
    // posix_spawn has returned.
    std::vector<std::string> copies = arguments;
    for (std::string &a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    int inputFds[2] = {-1, -1};
    if (input != nullptr && pipe(inputFds) != 0)
    {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    if (errorsToo) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    if (input != nullptr)
    {
        posix_spawn_file_actions_adddup2(&actions, inputFds[0], 0);
        // Were the child to keep this write end, it would hold its own standard input open and
        // never see the end of it.
        posix_spawn_file_actions_addclose(&actions, inputFds[1]);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end too; otherwise reading would not report the end of output
    // once the child is gone, and RunLobbyProgram's last loop would hang.
    close(pipeFds[1]);
    if (input != nullptr)
    {
        close(inputFds[0]);
        // A short text fits the pipe's buffer: written whole before the program reads. A program
        // that ended unread gives EPIPE, not the signal that would end the test.
        signal(SIGPIPE, SIG_IGN);
        if (pid >= 0 && !input->empty()) (void)!write(inputFds[1], input->data(), input->size());
        // Closing the write end is what ends the program's input.
        close(inputFds[1]);
    }
    *outputFd = pipeFds[0];
    return pid;
}

bool LobbyProgram::Start(const std::vector<std::string> &arguments)
{
    // Tests run side by side: the messenger takes any free port unless one is named.
    std::vector<std::string> given = arguments;
    bool serves = false, named = false;
    for (const std::string &a : given)
    {
        serves = serves || a == "--data";
        named = named || a == "--messenger-port";
    }
    if (serves && !named) given.insert(given.end(), {"--messenger-port", "0"});
    Pid = Spawn(given, &Output);
    if (Pid < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    FirstLine.clear();
    Printed.clear();
    // Reads one byte at a time so that nothing after the first line break is taken; the rest stays
    // in the pipe for ReadOutput. If the deadline passes first, the partial line fails the match
    // below.
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd fd = {Output, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        char c;
        // No byte although poll reported something: the child closed its output, usually by ending
        // before its first line was complete.
        if (read(Output, &c, 1) != 1) return false;
        if (c == '\n') break;
        FirstLine.push_back(c);
    }
    unsigned a, b, c, d, e, f, g, h, i, j, k, l, redirector, lobby, messenger;
    // Three endpoints of four address parts and a port make the 15 values required. Just the ports
    // are kept, and they stay unchanged when the line does not match.
    if (std::sscanf(FirstLine.c_str(),
                    "vexorun-lobby redirector %u.%u.%u.%u:%u lobby %u.%u.%u.%u:%u messenger %u.%u.%u.%u:%u", &a, &b,
                    &c, &d, &redirector, &e, &f, &g, &h, &lobby, &i, &j, &k, &l, &messenger) != 15)
        return false;
    RedirectorPort = uint16_t(redirector);
    LobbyPort = uint16_t(lobby);
    MessengerPort = uint16_t(messenger);
    return true;
}

// Polls with no wait before each read, so it cannot block on a quiet child. After Stop or Kill,
// Output is -1 and the text gathered so far is returned.
const std::string &LobbyProgram::ReadOutput()
{
    char buffer[4096];
    while (Output >= 0)
    {
        pollfd fd = {Output, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0) break;
        const ssize_t n = read(Output, buffer, sizeof(buffer));
        if (n <= 0) break;
        Printed.append(buffer, (size_t)n);
    }
    return Printed;
}

// The result is the raw waitpid status, to be taken apart with WIFEXITED and WEXITSTATUS. A second
// call returns -1, so the destructor does nothing more after Stop or Kill.
int LobbyProgram::Stop()
{
    if (Pid < 0) return -1;
    kill(Pid, SIGTERM);
    int status = -1;
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid(Pid, &status, WNOHANG) == Pid)
        {
            // Once reaped, the process id may be given to another process, so it must not be
            // signalled again.
            Pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (Pid >= 0)
    {
        kill(Pid, SIGKILL);
        waitpid(Pid, &status, 0);
        Pid = -1;
    }
    ReadOutput(); // the lines printed on the way out
    if (Output >= 0) close(Output);
    Output = -1;
    return status;
}

void LobbyProgram::Kill()
{
    if (Pid < 0) return;
    kill(Pid, SIGKILL);
    int status = 0;
    waitpid(Pid, &status, 0);
    Pid = -1;
    // What the child wrote before it died is still in the pipe and is added to Printed.
    ReadOutput();
    if (Output >= 0) close(Output);
    Output = -1;
}

LobbyProgram::~LobbyProgram()
{
    Stop();
}

int RunLobbyProgram(const std::vector<std::string> &arguments, const std::string *input, std::string *printed,
                    bool errorsToo)
{
    int output = -1;
    if (printed != nullptr) printed->clear();
    const pid_t pid = Spawn(arguments, &output, input, errorsToo);
    if (pid < 0) return -1;
    int status = -1;
    char buffer[256];
    for (int i = 0; i < 600; ++i)
    {
        pollfd fd = {output, POLLIN, 0};
        ssize_t n = 0;
        // Output is taken even when the caller wants none, so that a full pipe does not stall the
        // child. Each pass reads up to 256 bytes and then sleeps 50 ms, about 5 KB a second.
        if (poll(&fd, 1, 0) > 0 && (n = read(output, buffer, sizeof(buffer))) > 0 && printed != nullptr)
            printed->append(buffer, (size_t)n);
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // -1 marks a child still running; if it stands after 600 passes of 50 ms, the child is
        // killed.
        status = -1;
    }
    if (status == -1)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // What it printed last, after the loop's last look.
    ssize_t n = 0;
    // These reads may block, but the child has been reaped, so they finish once the pipe is empty
    // and its write end closed.
    while ((n = read(output, buffer, sizeof(buffer))) > 0)
        if (printed != nullptr) printed->append(buffer, (size_t)n);
    close(output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as empty, so the answer is then false for a text that is not
// empty.
bool FileContains(const std::string &path, const std::string &text)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return bytes.find(text) != std::string::npos;
}

// Set by UseLobbyProgram and read by ProgramSettings when the game asks, so one program at a time
// can be the game's lobby.
static std::string sLobbyCaFile;
static uint16_t sLobbyRedirectorPort;

// The game reaches the lobby as "*localhost": TLS to the redirector one above the port setting.
static bool ProgramSettings(const char *name, char *out, int size)
{
    if (std::strcmp(name, "LobbyHost") == 0) return std::snprintf(out, (size_t)size, "*localhost") > 0;
    // A redirector on port 10901 is given as 10900, since the game adds the one itself.
    if (std::strcmp(name, "LobbyPort") == 0) return std::snprintf(out, (size_t)size, "%d", sLobbyRedirectorPort - 1) > 0;
    if (std::strcmp(name, "LobbyCA") == 0) return std::snprintf(out, (size_t)size, "%s", sLobbyCaFile.c_str()) > 0;
    return false;
}

void UseLobbyProgram(const std::string &dataFolder, uint16_t redirectorPort)
{
    sLobbyCaFile = dataFolder + "/" + kLobbyCaCertificateFile;
    sLobbyRedirectorPort = redirectorPort;
    gLobbyGameLinks.ReadSetting = ProgramSettings;
}

// The step is reached through a raw pointer, so it must outlive its command. A callback without an
// event counts as status 0.
int FinishLobbyStep(const LobbyEvent *event, void *userValue)
{
    LobbyStep *step = (LobbyStep *)userValue;
    step->Done = true;
    step->Status = event != nullptr ? event->Status : 0;
    return 0;
}

bool RunLobbyUntil(const LobbyStep &step, uint32_t deadline)
{
    LobbyCore &core = LobbyCore::Get();
    // The signed difference keeps working when the 32-bit tick count wraps: with the deadline at
    // 0x10 and the clock at 0xFFFFFFF0, 32 ticks remain.
    while (!step.Done && (int32_t)(deadline - NetTickCount()) > 0)
    {
        core.Update();
        PlatformSleep(2);
    }
    return step.Done;
}
