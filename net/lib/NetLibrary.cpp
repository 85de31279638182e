/*
 * Keeps the library's global state: whether it is open, the installation's id and the table of
 * idle hooks. NetOpen comes first; until then NetControl answers only 'open', the id stays empty
 * and NetIdle does nothing. The id is loaded on first demand and cached until NetClose, which also
 * empties the hook table, so hooks must be added again after reopening.
 */
#include "net/lib/NetLibrary.h"

#include "base/core/StorageDevice.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/NetSocket.h"
#include "platform/Files.h"

#include <cstdio>
#include <cstring>
#include <random>

struct IdleHookEntry
{
    NetIdleHook Hook;
    void *Context;
};

static bool gOpen;
static uint32_t gConnFlag;
static uint32_t gOnlineFlag;
static char gMachineId[16];
static uint8_t gMachineBytes[NET_MACHINE_ID_BYTES];
static bool gMachineKnown;
static char gMachineIdPath[PLATFORM_MAX_PATH];
static IdleHookEntry gIdleHooks[NET_IDLE_HOOKS];
static uint32_t gNextIdle;
// Until the first pass gNextIdle holds no due time, so NetIdle must not compare against it.
static bool gIdleStarted;

int NetOpen(const char *)
{
    // A second open is refused and leaves the running state and flags untouched.
    if (gOpen) return -1;
    SocketStartup(2);
    gOpen = true;
    gConnFlag = 0;
    gOnlineFlag = 0;
    return 0;
}

int NetClose()
{
    for (IdleHookEntry &e : gIdleHooks) e = {nullptr, nullptr};
    if (gOpen) SocketCleanup();
    gOpen = false;
    gMachineKnown = false;
    gMachineId[0] = 0;
    gIdleStarted = false;
    return 0;
}

bool NetIsOpen()
{
    return gOpen;
}

// Null or empty text goes back to the default location. An id already loaded stays in use until
// NetClose.
void NetSetMachineIdPath(const char *path)
{
    std::snprintf(gMachineIdPath, sizeof(gMachineIdPath), "%s", path != nullptr ? path : "");
}

static bool IdPath(char *out, int size)
{
    if (gMachineIdPath[0] != 0)
    {
        std::snprintf(out, (size_t)size, "%s", gMachineIdPath);
        return true;
    }
    char root[PLATFORM_MAX_PATH];
    if (!StorageDefaultRoot(root, sizeof(root))) return false;
    PlatformMakeFolder(root);
    // A path that would be cut short counts as none, so no file under a wrong name is read or
    // written.
    const int n = std::snprintf(out, (size_t)size, "%s/netid", root);
    return n > 0 && n < size;
}

// The installation's id: read from its file, or drawn from the system's
// random source and written there. Never the network adapter's address.
static void LoadMachineBytes(uint8_t bytes[NET_MACHINE_ID_BYTES])
{
    char path[PLATFORM_MAX_PATH];
    const bool havePath = IdPath(path, sizeof(path));
    if (havePath)
    {
        const int file = PlatformFileOpen(path, false, PLATFORM_FILE_OPEN_EXISTING);
        if (file >= 0)
        {
            const int64_t got = PlatformFileRead(file, bytes, NET_MACHINE_ID_BYTES);
            PlatformFileClose(file);
            // A file that is too short is treated like a missing one: a new id is drawn and
            // replaces it.
            if (got == NET_MACHINE_ID_BYTES) return;
        }
    }
    std::random_device source;
    for (int i = 0; i < NET_MACHINE_ID_BYTES; i++) bytes[i] = (uint8_t)source();
    // If the id cannot be stored it still serves until NetClose, and the next load draws another.
    if (havePath)
    {
        const int file = PlatformFileOpen(path, true, PLATFORM_FILE_CREATE_ALWAYS);
        if (file >= 0)
        {
            PlatformFileWrite(file, bytes, NET_MACHINE_ID_BYTES);
            PlatformFileClose(file);
        }
    }
}

static bool EnsureMachineId()
{
    if (!gOpen) return false;
    if (gMachineKnown) return true;
    uint8_t bytes[NET_MACHINE_ID_BYTES] = {};
    // Playback touches neither the file nor the random source; the bytes come through the
    // recording links below.
    if (!NetRecordPlayback()) LoadMachineBytes(bytes);
    NetRecordBytes(NET_MACHINE_ID_BYTES, bytes, NET_MACHINE_ID_BYTES);
    std::memcpy(gMachineBytes, bytes, sizeof(bytes));
    std::snprintf(gMachineId, sizeof(gMachineId), "$%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5]);
    gMachineKnown = true;
    return true;
}

// The text is static and empty while the library is closed; NetClose empties it under any pointer
// still held.
const char *NetMachineId()
{
    EnsureMachineId();
    return gMachineId;
}

// Writes a 32-bit answer when it fits; -1 when out is given and too small.
static int Answer32(uint32_t value, void *out, int size)
{
    // A null out is allowed: the caller then takes the value from the result alone.
    if (out != nullptr)
    {
        if (size < 4) return -1;
        std::memcpy(out, &value, 4);
    }
    return (int)value;
}

int NetControl(uint32_t selector, void *out, int size)
{
    if (selector == NET_TAG('o', 'p', 'e', 'n')) return Answer32(gOpen ? 1u : 0u, out, size);
    if (!gOpen) return -1;
    if (selector == NET_TAG('a', 'd', 'd', 'r')) return Answer32(LocalAddress(), out, size);
    if (selector == NET_TAG('c', 'o', 'n', 'n')) return Answer32(gConnFlag, out, size);
    if (selector == NET_TAG('o', 'n', 'l', 'n')) return Answer32(gOnlineFlag, out, size);
    // Unlike the 32-bit selectors this needs a buffer, and the result 1 only tells that the bytes
    // were written.
    if (selector == NET_TAG('m', 'a', 'c', 'x'))
    {
        if (out == nullptr || size < NET_MACHINE_ID_BYTES) return -1;
        EnsureMachineId();
        std::memcpy(out, gMachineBytes, NET_MACHINE_ID_BYTES);
        return 1;
    }
    return -1;
}

// Takes the first free entry, one whose Hook is null. Duplicates are not looked for, so a hook
// added twice runs twice per pass.
int NetIdleHookAdd(NetIdleHook hook, void *context)
{
    for (IdleHookEntry &e : gIdleHooks)
        if (e.Hook == nullptr)
        {
            e = {hook, context};
            return 0;
        }
    return -1;
}

void NetIdle()
{
    if (!gOpen) return;
    const uint32_t now = NetTickCount();
    // The signed difference keeps the order right when the tick wraps: with gNextIdle 0xFFFFFFFB
    // and now 5 it is 10, so the pass is due.
    if (gIdleStarted && (int32_t)(now - gNextIdle) < 0) return;
    gIdleStarted = true;
    // Counted from now, not from the missed due time, so a late call is not followed by a burst of
    // catching up. It is set before the hooks run, so a hook that calls NetIdle within the
    // interval returns at once.
    gNextIdle = now + NET_IDLE_INTERVAL_MS;
    for (const IdleHookEntry &e : gIdleHooks)
        if (e.Hook != nullptr) e.Hook(e.Context, now);
}
