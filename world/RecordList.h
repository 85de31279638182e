#pragma once
// A list of records that lie in loaded chunk data. Such a record keeps its file
// layout, so its two run-time link words (zero in the file) hold 32-bit
// references (bRef32) to its neighbours; the list's ends are ordinary pointers
// in the owner. The records must lie in pool memory, as every loaded bundle does.

#include "base/bRef32.h"

#include <cstdint>

// The first eight bytes of a listed record.
template <typename T> struct RecordLinks
{
    bRef32<T> Next;
    bRef32<T> Prev;
};
static_assert(sizeof(RecordLinks<int>) == 8, "two link words");

// T starts with RecordLinks<T> (or has members Next and Prev of type bRef32<T>).
template <typename T> struct RecordList
{
    T *Head = nullptr;
    T *Tail = nullptr;
    int32_t Count = 0;

    bool IsEmpty() const { return Head == nullptr; }

    void AddTail(T *record)
    {
        record->Next = (T *)nullptr;
        record->Prev = Tail;
        if (Tail != nullptr)
            Tail->Next = record;
        else
            Head = record;
        Tail = record;
        Count++;
    }

    void AddHead(T *record)
    {
        record->Prev = (T *)nullptr;
        record->Next = Head;
        if (Head != nullptr)
            Head->Prev = record;
        else
            Tail = record;
        Head = record;
        Count++;
    }

    // Unlinks a record of this list; the record's link words are zeroed again.
    void Remove(T *record)
    {
        T *next = record->Next.Get();
        T *prev = record->Prev.Get();
        if (prev != nullptr)
            prev->Next = next;
        else
            Head = next;
        if (next != nullptr)
            next->Prev = prev;
        else
            Tail = prev;
        record->Next = (T *)nullptr;
        record->Prev = (T *)nullptr;
        Count--;
    }

    void MoveToHead(T *record)
    {
        if (record == Head)
            return;
        Remove(record);
        AddHead(record);
    }

    // True when the record is one of the list's (a walk of the list).
    bool Contains(const T *record) const
    {
        for (const T *r = Head; r != nullptr; r = r->Next.Get())
            if (r == record)
                return true;
        return false;
    }

    // Forgets every record (their link words are left as they are).
    void Clear()
    {
        Head = Tail = nullptr;
        Count = 0;
    }
};
