#include "base/bBreak.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

static std::atomic<bBreakHandler> gBreakHandler{nullptr};
static std::atomic<int> gBreakCount{0};

static void DefaultBreakHandler(const char *message)
{
    std::fprintf(stderr, "bBreak: %s\n", message);
    std::fflush(stderr);
    std::abort();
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
