#pragma once
// Opening and closing the network library, its control queries, the machine
// id and the idle entry the game calls every frame.
#include <cstdint>

typedef void (*NetIdleHook)(void *context, uint32_t tick);

enum
{
    NET_IDLE_HOOKS = 16,
    NET_IDLE_INTERVAL_MS = 5,
    NET_MACHINE_ID_BYTES = 6,
};

// -1 when already open; otherwise starts the socket layer (idle thread at
// priority 2) and returns 0. The parameter text is not read.
int NetOpen(const char *parameters);
// Clears the idle hooks, cleans up the socket layer; 0.
int NetClose();
bool NetIsOpen();
// Four-character selectors: "open" (also while closed), "addr", "conn",
// "onln", "macx". The answer is returned and, for out not null, written to
// out; an answer that does not fit size bytes gives -1 and writes nothing.
// Closed: every selector but "open" gives -1; unknown selectors give -1.
int NetControl(uint32_t selector, void *out, int size);
// "$" and 12 lower-case hexadecimal digits of this installation's random id;
// empty while the library is closed.
const char *NetMachineId();
// The file the id is kept in (default: "netid" in the game's save root).
void NetSetMachineIdPath(const char *path);
// Runs the idle hooks with (context, tick), at most once per 5 ms while open.
void NetIdle();
// 0, or -1 when the table is full.
int NetIdleHookAdd(NetIdleHook hook, void *context);
