// A "server" library that lacks one of its three entries (no IsServerRunning): the LAN pages'
// tests show that hosting with it fails as with no library at all.
extern "C" __attribute__((visibility("default"))) bool StartServer(const char *, void *, int, int) { return true; }

extern "C" __attribute__((visibility("default"))) void StopServer() {}
