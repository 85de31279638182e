#pragma once
// A transport the test drives by hand: its clock, status and queue figure are
// set by the test, the datagrams it is given to send are kept, and the
// datagrams the test queues are what its Receive delivers. Made through the
// kinds' constructor signature so the connection utility can make it.
#include "net/lib/CommTransport.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct ScriptedDatagram
{
    std::vector<uint8_t> Bytes;
    int Flags = 0;
};

struct ScriptedTransport : CommIpTransport
{
    uint32_t Clock = 1000;
    int StatusValue = COMM_STATUS_ONLINE;
    int QueueFigure = 1;         // what a send of length 0 answers
    int SendResult = 1;          // what a send of data answers (sent when above 0)
    std::vector<ScriptedDatagram> Sent;
    std::deque<ScriptedDatagram> Incoming;  // Flags carries the arrival time
    std::vector<std::string> Calls;        // "connect TEXT", "listen TEXT", "disconnect"
    CommNotifyCallback Callback = nullptr;
    int CreatePacketSize = 0;
    int CreateIn = 0;
    int CreateOut = 0;
};

// The transports made since the last ScriptedReset, in order, and whether
// each was destroyed (its record is kept until ScriptedReset).
std::vector<ScriptedTransport *> &ScriptedMade();
bool ScriptedDestroyed(const ScriptedTransport *t);
// Frees every record made.
void ScriptedReset();
CommTransport *ScriptedCreate(int packetSize, int inCount, int outCount);
// Queues one datagram for Receive, arriving at the time.
void ScriptedQueue(ScriptedTransport *t, const std::vector<uint8_t> &bytes, uint32_t arrival);
