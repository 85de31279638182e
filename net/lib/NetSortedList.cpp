/*
 * Keeps data pointers in slots that stay put while an index of slot addresses is reordered. Adding
 * takes a slot from the free chain and appends it to the index; removing closes the gap and gives
 * the slot back. Neither filters nor sorts the list: these calls and the setters raise counters,
 * and NetListRefresh does the work in one pass later. Between refreshes the order and the visible
 * count can therefore lag behind the contents.
 */
#include "net/lib/NetSortedList.h"

#include "net/lib/ListMergeSort.h"
#include "net/lib/NetMemory.h"

#include <cstring>

// Adds a block of slots to the free chain and doubles the index room to
// twice the slots; false when memory is refused (nothing changes then).
static bool Grow(NetSortedList *list)
{
    int slots = list->GrowthSlots;
    if (list->GrowthParameter > 0)
    {
        // The step follows the item count: 40 items with a parameter of 400 give 40 * 100 / 400 =
        // 10, and a GrowthSlots of 20 then averages that to 15.
        const int byCount = list->Count * 100 / list->GrowthParameter;
        slots = list->GrowthSlots != 0 ? (byCount + list->GrowthSlots) / 2 : byCount;
    }
    if (slots < 2) slots = 2;
    const int total = list->Count + list->FreeCount + slots;
    // The cap also keeps Count * 100 above and the byte sizes below within an int.
    if (total > (1 << 24)) return false;
    void **block = (void **)NetAllocClient((slots + 2) * (int)sizeof(void *));
    void ***index = (void ***)NetAllocClient(2 * total * (int)sizeof(void **));
    if (block == nullptr || index == nullptr)
    {
        FreeMemoryThunk(block);
        FreeMemoryThunk(index);
        return false;
    }
    block[0] = list->Blocks;
    block[slots + 1] = nullptr;  // end mark
    for (int i = 1; i <= slots; i++)
    {
        block[i] = list->FreeSlots;
        list->FreeSlots = &block[i];
    }
    list->Blocks = block;
    list->FreeCount += slots;
    if (list->Index != nullptr) std::memcpy(index, list->Index, (size_t)list->Count * sizeof(void **));
    FreeMemoryThunk(list->Index);
    list->Index = index;
    list->IndexRoom = 2 * total;
    return true;
}

NetSortedList *NetListCreate(int initialSlots, int growthSlots, int growthParameter)
{
    NetSortedList *list = (NetSortedList *)NetAllocClient(sizeof(NetSortedList));
    if (list == nullptr) return nullptr;
    std::memset(list, 0, sizeof(*list));
    // Grow reads its step from the list, so the initial size is lent to GrowthSlots for one call;
    // the zero parameter makes it apply unscaled, with a floor of 2 slots.
    list->GrowthSlots = initialSlots;
    list->GrowthParameter = 0;
    const bool made = Grow(list);
    list->GrowthSlots = growthSlots;
    list->GrowthParameter = growthParameter;
    if (!made)
    {
        FreeMemoryThunk(list);
        return nullptr;
    }
    return list;
}

void NetListDestroy(NetSortedList *list)
{
    if (list == nullptr) return;
    void **block = list->Blocks;
    while (block != nullptr)
    {
        void **previous = (void **)block[0];
        FreeMemoryThunk(block);
        block = previous;
    }
    FreeMemoryThunk(list->Index);
    FreeMemoryThunk(list);
}

static bool Keeps(const NetSortedList *list, void *data)
{
    return list->Filter == nullptr || list->Filter(list->FilterContext, list->FilterArgument, data) > 0;
}

NetListItem NetListAdd(NetSortedList *list, void *data)
{
    if (list == nullptr) return nullptr;
    if (list->FreeCount == 0 && !Grow(list)) return nullptr;
    void **slot = list->FreeSlots;
    // A free slot's word is the chain link, so it must be taken before the data overwrites it.
    list->FreeSlots = (void **)*slot;
    list->FreeCount--;
    *slot = data;
    list->Index[list->Count++] = slot;
    // A rejected item already stands behind the kept ones, so it asks for no refresh.
    if (Keeps(list, data)) list->Changes++;
    return slot;
}

void NetListReplace(NetSortedList *list, NetListItem item, void *data)
{
    if (list == nullptr || item == nullptr) return;
    void *old = *item;
    *item = data;
    // Swapping one rejected item for another changes nothing visible. The same pointer still
    // counts, since the record behind it may have been edited. With a filter set, the old data
    // must still be readable here.
    if (list->Filter != nullptr && old != data && !Keeps(list, old) && !Keeps(list, data)) return;
    list->Changes++;
}

void *NetListItemData(NetSortedList *, NetListItem item)
{
    return item != nullptr ? *item : nullptr;
}

void *NetListRemoveAt(NetSortedList *list, int position)
{
    if (list == nullptr || position < 0 || position >= list->Count) return nullptr;
    void **slot = list->Index[position];
    void *data = *slot;
    std::memmove(&list->Index[position], &list->Index[position + 1],
                 (size_t)(list->Count - position - 1) * sizeof(void **));
    list->Count--;
    *slot = list->FreeSlots;
    // The freed slot is the next one handed out, so a handle kept past the removal would then name
    // another item.
    list->FreeSlots = slot;
    list->FreeCount++;
    // Items past Visible were rejected or not yet refreshed; taking one out leaves the visible
    // part as it was.
    if (position < list->Visible)
    {
        list->Visible--;
        list->Changes++;
    }
    return data;
}

void *NetListRemove(NetSortedList *list, NetListItem item)
{
    if (list == nullptr || item == nullptr) return nullptr;
    for (int i = 0; i < list->Count; i++)
        if (list->Index[i] == item) return NetListRemoveAt(list, i);
    return nullptr;
}

int NetListCount(const NetSortedList *list)
{
    return list != nullptr ? list->Count : 0;
}

int NetListVisibleCount(const NetSortedList *list)
{
    // Stands as of the last refresh, less the visible items removed since.
    return list != nullptr ? list->Visible : 0;
}

void *NetListGet(const NetSortedList *list, int position)
{
    if (list == nullptr || position < 0 || position >= list->Count) return nullptr;
    return *list->Index[position];
}

void NetListSetFilter(NetSortedList *list, void *context, void *argument, NetListFilter filter)
{
    if (list == nullptr) return;
    list->Filter = filter;
    list->FilterContext = context;
    list->FilterArgument = argument;
    if (list->Count > 0) list->Changes = 1;
}

void NetListSetCompare(NetSortedList *list, void *context, void *argument, NetListCompare compare)
{
    if (list == nullptr) return;
    list->Compare = compare;
    list->CompareContext = context;
    list->CompareArgument = argument;
    if (list->Count > 0) list->Changes = 1;
}

int NetListMarkChanged(NetSortedList *list, int flag)
{
    if (list == nullptr) return 0;
    if (flag) list->Changes++;
    return list->Changes != 0 || list->Resorts != 0;
}

int NetListMarkResort(NetSortedList *list, int flag)
{
    if (list == nullptr) return 0;
    if (flag) list->Resorts++;
    return list->Changes != 0 || list->Resorts != 0;
}

static int CompareSlots(void *context, const void *a, const void *b)
{
    const NetSortedList *list = (const NetSortedList *)context;
    // An index entry holds a slot address and the slot holds the data, hence two dereferences.
    void *dataA = **(void ***const *)a;
    void *dataB = **(void ***const *)b;
    return list->Compare(list->CompareContext, list->CompareArgument, dataA, dataB);
}

int NetListRefresh(NetSortedList *list)
{
    if (list == nullptr || (list->Changes == 0 && list->Resorts == 0)) return 0;
    if (list->Changes == 0)
    {
        list->Resorts = 0;
        return 1;
    }
    // Kept items first, the others after them, each group in list order; the
    // second half of the index is the scratch space.
    void ***scratch = list->Index + list->IndexRoom / 2;
    // kept never runs ahead of i, so the in-place writes cannot overwrite an unread entry. Items A
    // B C D with B rejected become A C D, then B.
    int kept = 0;
    int rejected = 0;
    for (int i = 0; i < list->Count; i++)
    {
        void **slot = list->Index[i];
        if (Keeps(list, *slot))
            list->Index[kept++] = slot;
        else
            scratch[rejected++] = slot;
    }
    std::memcpy(list->Index + kept, scratch, (size_t)rejected * sizeof(void **));
    list->Visible = kept;
    if (list->Compare != nullptr) ListMergeSort(list, list->Index, kept, sizeof(void **), CompareSlots);
    // Cleared last, so marks that the callbacks set during the pass are wiped too.
    list->Changes = 0;
    list->Resorts = 0;
    return 2;
}

void NetListSetUser(NetSortedList *list, void *value)
{
    if (list != nullptr) list->User = value;
}

void *NetListGetUser(const NetSortedList *list)
{
    return list != nullptr ? list->User : nullptr;
}
