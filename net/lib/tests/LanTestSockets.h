#pragma once
// Plain sockets beside the LAN directory under test: a listener that hears
// what is broadcast on the loopback network's port 9999, a sender bound to
// one loopback address (another machine, as the directory sees it), and the
// records they carry.
#include "net/lib/LanDirectory.h"

#include <cstdint>
#include <functional>

struct LanTestDatagram
{
    LanRecord Record;
    int Length;
    uint32_t From;     // host order
    uint16_t FromPort;
};

// A record with the magic, the lifetime, the announcement id and the texts.
LanRecord LanTestRecord(const char *gameId, const char *name, const char *text, const char *transport, int lifetime,
                        uint32_t id);

class LanTestListener
{
public:
    ~LanTestListener();
    // Binds 127.255.255.255:9999 shared with the directories.
    bool Open();
    // The first datagram within the time that the test accepts (others are skipped).
    bool WaitFor(LanTestDatagram *out, int milliseconds, const std::function<bool(const LanTestDatagram &)> &accept);

private:
    int Handle = -1;
};

class LanTestSender
{
public:
    ~LanTestSender();
    bool Open(uint32_t address);
    bool Send(const LanRecord &record);
    bool SendBytes(const void *bytes, int length);

private:
    int Handle = -1;
};
