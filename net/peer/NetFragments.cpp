// Fragmenting and reassembling records longer than one peer message. The
// nodes come from a fixed store: a peer that opens lists without end runs the
// store dry and has its fragments refused, the game's memory is untouched.
#include "net/peer/NetFragments.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"

#include <cstring>

// Cuts long records into numbered messages and joins received ones again, taking all nodes from
// one static free list. A sender fills a list with NetFragmentMessage, sends each node's Data and
// frees the list. A receiver feeds NetReceiveFragment until it reports the last fragment, then
// calls NetReassembleMessage, which also empties the list. The free list is shared by all lists
// and has no lock, so these calls must not run at the same time.
static FragmentNode sNodes[NET_FRAGMENT_NODES];
static FragmentNode *sFreeNodes;
static bool sStoreReady;

static void PrepareStore()
{
    if (sStoreReady) return;
    sFreeNodes = nullptr;
    // Linked from the last node down, so sNodes[0] is handed out first.
    for (int i = NET_FRAGMENT_NODES - 1; i >= 0; i--)
    {
        sNodes[i].Next = sFreeNodes;
        sFreeNodes = &sNodes[i];
    }
    sStoreReady = true;
}

static FragmentNode *NewNode()
{
    PrepareStore();
    FragmentNode *node = sFreeNodes;
    if (node == nullptr) return nullptr;
    sFreeNodes = node->Next;
    // Clears what an earlier use left in the node, old links included; Append sets the new links.
    std::memset((void *)node, 0, sizeof(*node));
    return node;
}

static void FreeNode(FragmentNode *node)
{
    node->Next = sFreeNodes;
    node->Previous = nullptr;
    sFreeNodes = node;
}

static void Append(FragmentList *list, FragmentNode *node)
{
    // The sentinel closes the ring at both ends, so for an empty list the tail is the sentinel
    // itself and needs no special case.
    FragmentNode *tail = list->Sentinel.Previous;
    node->Previous = tail;
    node->Next = &list->Sentinel;
    tail->Next = node;
    list->Sentinel.Previous = node;
}

void FragmentList::Init()
{
    Sentinel.Next = &Sentinel;
    Sentinel.Previous = &Sentinel;
}

FragmentList::~FragmentList()
{
    NetFreeFragments(this);
}

int FragmentList::Count() const
{
    int n = 0;
    for (const FragmentNode *node = Sentinel.Next; node != &Sentinel; node = node->Next)
        n++;
    return n;
}

void NetFreeFragments(FragmentList *list)
{
    FragmentNode *node = list->Sentinel.Next;
    while (node != &list->Sentinel)
    {
        // Read before FreeNode, which points Next into the free list.
        FragmentNode *next = node->Next;
        FreeNode(node);
        node = next;
    }
    // Until this runs the sentinel still points at nodes that now belong to the free list.
    list->Init();
}

int NetFragmentNodesFree()
{
    PrepareStore();
    int n = 0;
    for (const FragmentNode *node = sFreeNodes; node != nullptr; node = node->Next)
        n++;
    return n;
}

bool NetFragmentMessage(int id, const uint8_t *record, int bits, FragmentList *list)
{
    if (bits < 0 || bits > NET_MESSAGE_BYTES * 8) return false;
    const int bytes = (bits + 7) / 8;
    int count = (bytes + NET_FRAGMENT_DATA_BYTES - 1) / NET_FRAGMENT_DATA_BYTES;
    // An empty record still travels, as one fragment of length 0. A record of 1000 bits is 125
    // bytes and takes two fragments, of 760 and 240 bits.
    if (count < 1) count = 1;
    FragmentList made;
    BitReader source(record, bytes);
    for (int i = 1; i <= count; i++)
    {
        FragmentNode *node = NewNode();
        if (node == nullptr) return false;  // `made` gives its nodes back
        const int bitLength = i < count ? NET_FRAGMENT_DATA_BITS : bits - (count - 1) * NET_FRAGMENT_DATA_BITS;
        node->Index = (uint8_t)i;
        node->Count = (uint8_t)count;
        node->BitLength = (int16_t)bitLength;
        BitWriter w(node->Data, sizeof(node->Data));
        w.WriteBits((uint32_t)id, 8);
        w.WriteBits((uint32_t)i, 8);
        w.WriteBits((uint32_t)count, 8);
        w.WriteBits((uint32_t)bitLength, 16);
        int left = bitLength;
        while (left > 0)
        {
            const int n = left > 8 ? 8 : left;
            uint32_t v;
            source.ReadBits(&v, n);
            w.WriteBits(v, n);
            left -= n;
        }
        node->Bytes = w.GetByteCount();
        Append(&made, node);
    }
    // Every node was made: hand them over in order.
    while (!made.IsEmpty())
    {
        FragmentNode *node = made.First();
        // Unlinked by hand, because Append overwrites both links; once `made` is empty its
        // destructor has nothing to free.
        node->Previous->Next = node->Next;
        node->Next->Previous = node->Previous;
        Append(list, node);
    }
    return true;
}

NetFragmentResult NetReceiveFragment(BitReader &message, FragmentList *list)
{
    uint32_t index, count, bitLength;
    message.ReadBits(&index, 8);
    message.ReadBits(&count, 8);
    message.ReadBits(&bitLength, 16);
    bool sound = !message.Failed && count >= 1 && count <= NET_FRAGMENT_MAX_COUNT && index >= 1 && index <= count;
    if (sound)
    {
        // In order: the first starts a list, every other one continues it.
        const FragmentNode *tail = list->Sentinel.Previous;
        // The tail is the last fragment taken: after 2 of 3, only 3 of 3 is accepted.
        sound = list->IsEmpty() ? index == 1 : (index == tail->Index + 1u && count == tail->Count);
    }
    if (sound)
    {
        // Whole fragments but the last; the last one ends the record within a message buffer.
        const uint32_t total = (count - 1) * NET_FRAGMENT_DATA_BITS + bitLength;
        // With the largest count, 11, the ten whole fragments hold 7600 bits, which leaves at most
        // 592 of the 8192 for the last.
        sound = index < count ? bitLength == NET_FRAGMENT_DATA_BITS
                              : bitLength <= NET_FRAGMENT_DATA_BITS && total <= NET_MESSAGE_BYTES * 8u;
    }
    const int dataBytes = (int)(bitLength + 7) / 8;
    // The stated length must be backed by bytes that really arrived before ReadRaw copies them.
    if (sound) sound = message.GetBitsRemaining() >= dataBytes * 8;
    FragmentNode *node = sound ? NewNode() : nullptr;
    if (node == nullptr)
    {
        // One refusal also drops the fragments taken so far, so the next one accepted must have
        // index 1.
        NetFreeFragments(list);
        return NET_FRAGMENT_REFUSED;
    }
    node->Index = (uint8_t)index;
    node->Count = (uint8_t)count;
    node->BitLength = (int16_t)bitLength;
    node->Bytes = dataBytes;
    message.ReadRaw(node->Data, dataBytes);
    Append(list, node);
    return index == count ? NET_FRAGMENT_COMPLETE : NET_FRAGMENT_MORE;
}

// Reads each node's Data from its start, so the list must come from NetReceiveFragment; nodes made
// for sending have the header there.
int NetReassembleMessage(uint8_t *record, FragmentList *list)
{
    BitWriter w(record, NET_MESSAGE_BYTES);
    record[0] = 0;
    for (FragmentNode *node = list->First(); node != list->End(); node = node->Next)
    {
        BitReader data(node->Data, node->Bytes);
        const int whole = node->BitLength / 8;
        for (int i = 0; i < whole; i++)
        {
            uint32_t v;
            data.ReadBits(&v, 8);
            w.WriteBits(v, 8);
        }
        const int rest = node->BitLength % 8;
        // Only the last fragment can end inside a byte, since the others hold exactly 95 bytes.
        if (node->Index == node->Count && rest > 0)
        {
            uint32_t v;
            data.ReadBits(&v, rest);
            w.WriteBits(v, rest);
        }
    }
    NetFreeFragments(list);
    return w.Overflow ? 0 : w.GetBitCount();
}
