#include "feng/FEList.h"

void FEList::AppendAfterTail(FEList *list, FEListNode *node)
{
    if (list == nullptr || node == nullptr)
        return;
    node->Next = nullptr;
    node->Prev = list->Tail;
    if (list->Tail != nullptr)
        list->Tail->Next = node;
    else
        list->Head = node;
    list->Tail = node;
    list->Count++;
}

FEListNode *FEList::GetOneBased(int index) const
{
    if (index < 1 || index > Count)
        return nullptr;
    FEListNode *node = Head;
    for (int i = 1; i < index && node != nullptr; i++)
        node = node->Next;
    return node;
}

uint32_t FEBlockList::Append(FEBlockList *list, FEListBlock *block)
{
    if (list == nullptr)
        return 0;
    AppendAfterTail(list, block);
    uint32_t total = 0;
    for (FEListNode *node = list->Head; node != nullptr; node = node->Next)
    {
        FEListBlock *b = static_cast<FEListBlock *>(node);
        b->Start = total;
        total += b->Size;
    }
    return total;
}

FEListBlock *FEBlockList::Get(int index) const
{
    return static_cast<FEListBlock *>(GetOneBased(index + 1));
}
