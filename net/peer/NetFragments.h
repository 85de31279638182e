#pragma once
// Records longer than one message (car descriptions, driver finishes) travel
// as fragments: id (8), 1-based index (8), count (8), bit length of this
// fragment's data (16), then the data; every fragment but the last carries
// 95 bytes. Fragments wait in a list until the last one arrives and are then
// joined again. The peer gives index, count and length, so a receiver takes a
// fragment only when it continues the list in order (index one more, the same
// count) and the whole record fits a message buffer; anything else drops the list.
#include "net/peer/NetMessages.h"

#include <cstdint>

struct BitReader;

enum
{
    NET_FRAGMENT_DATA_BYTES = 95,
    NET_FRAGMENT_DATA_BITS = NET_FRAGMENT_DATA_BYTES * 8,
    NET_FRAGMENT_HEADER_BITS = 40,
    NET_FRAGMENT_MESSAGE_BYTES = NET_FRAGMENT_DATA_BYTES + NET_FRAGMENT_HEADER_BITS / 8,
    // The most fragments a record of one message buffer needs.
    NET_FRAGMENT_MAX_COUNT = (NET_MESSAGE_BYTES + NET_FRAGMENT_DATA_BYTES - 1) / NET_FRAGMENT_DATA_BYTES,
    // Nodes for every list a host holds at once (two per client key, six
    // keys) and one record being sent.
    NET_FRAGMENT_NODES = (2 * 6 + 1) * NET_FRAGMENT_MAX_COUNT,
};

// One fragment. On the sending side Data holds the whole fragment message,
// on the receiving side only its data.
struct FragmentNode
{
    FragmentNode *Next;
    FragmentNode *Previous;
    uint8_t Index;
    uint8_t Count;
    int16_t BitLength;
    int32_t Bytes;  // bytes held in Data
    uint8_t Data[NET_FRAGMENT_MESSAGE_BYTES];
};

// A doubly linked list of fragments in arrival order, with a sentinel.
struct FragmentList
{
    FragmentNode Sentinel;

    FragmentList() { Init(); }
    FragmentList(const FragmentList &) = delete;
    FragmentList &operator=(const FragmentList &) = delete;
    ~FragmentList();

    void Init();
    bool IsEmpty() const { return Sentinel.Next == &Sentinel; }
    int Count() const;
    FragmentNode *First() { return Sentinel.Next; }
    FragmentNode *End() { return &Sentinel; }
};

// Unlinks every node and gives it back to the node store.
void NetFreeFragments(FragmentList *list);

// Cuts a record of `bits` bits into fragment messages with the id, appended
// to the list. False (nothing appended) when the record is longer than a
// message buffer or the node store is out of nodes.
bool NetFragmentMessage(int id, const uint8_t *record, int bits, FragmentList *list);

enum NetFragmentResult
{
    NET_FRAGMENT_MORE = 0,      // taken; more fragments follow
    NET_FRAGMENT_COMPLETE = 1,  // taken; it was the last one
    NET_FRAGMENT_REFUSED = 2,   // out of order, too long, short or no node free: the list was dropped
};

// Takes one fragment message whose reader stands after the id.
NetFragmentResult NetReceiveFragment(BitReader &message, FragmentList *list);

// Joins the list's data in order into `record` (NET_MESSAGE_BYTES), frees the
// nodes and returns the record's length in bits.
int NetReassembleMessage(uint8_t *record, FragmentList *list);

// Nodes still free in the store (tests read it to see that nothing leaks).
int NetFragmentNodesFree();
