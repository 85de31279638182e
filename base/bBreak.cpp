#include "base/bBreak.h"

#include "base/core/PrintChannels.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

static std::atomic<bBreakHandler> gBreakHandler{nullptr};
static std::atomic<int> gBreakCount{0};

// A fatal break: the message goes out on the alert channel, to the debugger
// device (the error stream) as well as the console, and the process ends with
// its own exit code. A break while the message is printed ends it at once.
static void DefaultBreakHandler(const char *message)
{
    static std::atomic<bool> stopping{false};
    if (!stopping.exchange(true))
    {
        SysSetPrintDevice(PRINT_DEV_DEBUGGER, true);
        SysPrintAlert("bBreak: %s\n", message);
        std::fflush(nullptr);
    }
    std::_Exit(B_BREAK_EXIT_CODE);
}

void bBreak(const char *message)
{
    gBreakCount++;
    if (message == nullptr)
        message = "bBreak";
    bBreakHandler handler = gBreakHandler.load();
    if (handler == nullptr)
        handler = DefaultBreakHandler;
    handler(message);
}

bBreakHandler bSetBreakHandler(bBreakHandler handler)
{
    return gBreakHandler.exchange(handler);
}

int bGetBreakCount()
{
    return gBreakCount.load();
}
