// A stand-in "server" library for the tests of the run-time library loader
// and the LAN server start: it remembers whether it was started.
static bool sRunning = false;

extern "C" __attribute__((visibility("default"))) bool StartServer(const char *name, void *, int, int)
{
    sRunning = name != nullptr && name[0] != 0;
    return sRunning;
}

extern "C" __attribute__((visibility("default"))) void StopServer() { sRunning = false; }

extern "C" __attribute__((visibility("default"))) bool IsServerRunning() { return sRunning; }
