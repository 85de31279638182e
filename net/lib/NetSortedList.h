#pragma once
// The sorted list in which the lobby client keeps its rooms, users and games:
// data pointers in slots allocated in blocks (an item handle is its slot's
// address and stays valid until the item is removed), an index array in list
// order, and a refresh that moves the items a filter keeps to the front and
// sorts them stably with a compare callback.

typedef void **NetListItem;
// > 0 keeps an item.
typedef int (*NetListFilter)(void *context, void *argument, void *data);
// > 0 when a belongs after b.
typedef int (*NetListCompare)(void *context, void *argument, void *a, void *b);

struct NetSortedList
{
    void **Blocks;        // newest slot block; its first word links the previous one
    void **FreeSlots;     // chain of free slots through their own word
    void ***Index;        // slots in list order; twice the slots, the second half scratch
    int IndexRoom;
    int Count;
    int FreeCount;
    int Visible;
    int Changes;
    int Resorts;
    NetListFilter Filter;
    void *FilterContext;
    void *FilterArgument;
    NetListCompare Compare;
    void *CompareContext;
    void *CompareArgument;
    int GrowthSlots;
    int GrowthParameter;
    void *User;
};

NetSortedList *NetListCreate(int initialSlots, int growthSlots, int growthParameter);
void NetListDestroy(NetSortedList *list);
NetListItem NetListAdd(NetSortedList *list, void *data);
void NetListReplace(NetSortedList *list, NetListItem item, void *data);
void *NetListItemData(NetSortedList *list, NetListItem item);
void *NetListRemoveAt(NetSortedList *list, int position);
void *NetListRemove(NetSortedList *list, NetListItem item);
int NetListCount(const NetSortedList *list);
int NetListVisibleCount(const NetSortedList *list);
void *NetListGet(const NetSortedList *list, int position);
void NetListSetFilter(NetSortedList *list, void *context, void *argument, NetListFilter filter);
void NetListSetCompare(NetSortedList *list, void *context, void *argument, NetListCompare compare);
int NetListMarkChanged(NetSortedList *list, int flag);
int NetListMarkResort(NetSortedList *list, int flag);
// 0 nothing pending, 1 only re-sort requests (nothing moved), 2 filtered and sorted.
int NetListRefresh(NetSortedList *list);
void NetListSetUser(NetSortedList *list, void *value);
void *NetListGetUser(const NetSortedList *list);
