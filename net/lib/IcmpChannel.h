#pragma once
// ICMP echo requests and their replies over the socket layer's ICMP socket.
// Replies are collected by a socket callback on the idle thread (and by every
// receive) into a queue of at most 8; they are matched by sequence number and
// the "sPSg" mark with the send tick that every request carries.
#include "net/lib/NetLock.h"

#include <cstdint>

struct NetSocket;

enum
{
    ICMP_MAX_DATA = 1024,
    ICMP_QUEUE_ALLOWANCE = 8,
    ICMP_DEFAULT_TTL = 64,
    ICMP_ECHO_REPLY = 0,
    ICMP_TIME_EXCEEDED = 11,
    ICMP_SEQUENCE_SLOTS = 64,
};

struct IcmpReply
{
    IcmpReply *Next;
    uint16_t Sequence;
    uint32_t Source;      // host order
    uint32_t RoundTrip;   // ms, at least 1 for echo replies; 0 for time-exceeded notices
    int32_t DataLength;
    uint8_t Type;
    uint8_t Identifier;
    uint8_t Data[ICMP_MAX_DATA];
};

struct IcmpReplyInfo
{
    char SourceText[20];  // "$" address text
    uint32_t Source;
    uint32_t RoundTrip;
    uint32_t Sequence;    // 1 when it was 0
    uint32_t Type;
    uint32_t Identifier;
};

struct IcmpChannel
{
    NetSocket *Socket;
    uint32_t Sequence;
    NetLock Lock;
    IcmpReply *Head;
    int32_t Allowance;
    int32_t Ttl;
    // The identifier byte each recent request was sent with, by sequence: a
    // ping socket's system keeps the identifier field for itself.
    uint8_t SentIdentifier[ICMP_SEQUENCE_SLOTS];
};

// The channel, or null when the ICMP socket or the memory is refused.
IcmpChannel *IcmpOpen();
void IcmpClose(IcmpChannel *channel);
// The sequence number sent, or -1. length < 0: the data is a text sent with its terminator.
int IcmpSendEcho(uint32_t destination, IcmpChannel *channel, const void *data, int length, int identifier);
int IcmpSendEchoText(IcmpChannel *channel, const char *addressText, const void *data, int length);
// Takes the oldest queued reply: the round trip in ms (0 when none is queued).
// The buffer gets min(*length, data length) bytes and *length that count.
int IcmpReceive(IcmpChannel *channel, void *buffer, int *length, IcmpReplyInfo *info);
// Whether a reply waits in the queue (after collecting what has arrived).
bool IcmpPending(IcmpChannel *channel);
// Parses one received datagram (with or without its IPv4 header) into a
// reply; false when it is not an echo reply with the mark or a time-exceeded
// notice. receiveTick is the tick the socket layer stored with it.
bool IcmpParseDatagram(const uint8_t *datagram, int length, uint32_t source, uint32_t receiveTick, IcmpReply *out);
