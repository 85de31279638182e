#pragma once
// A doubly linked list of records whose links are 32-bit references
// (bRef32<T> Next and Prev, as records that come from data files hold them),
// with its first and last record held natively by the list's owner. The
// records must lie in pool memory; the list does not own them.
#include "base/bRef32.h"

template <typename T> struct eRefList
{
    T *First = nullptr;
    T *Last = nullptr;

    void AddTail(T *node)
    {
        node->Next = nullptr;
        node->Prev = Last;
        if (Last != nullptr)
            Last->Next = node;
        else
            First = node;
        Last = node;
    }
    void AddHead(T *node)
    {
        node->Prev = nullptr;
        node->Next = First;
        if (First != nullptr)
            First->Prev = node;
        else
            Last = node;
        First = node;
    }
    // Unlinks a record of this list.
    void Remove(T *node)
    {
        T *next = node->Next.Get(), *prev = node->Prev.Get();
        if (prev != nullptr)
            prev->Next = next;
        else if (First == node)
            First = next;
        if (next != nullptr)
            next->Prev = prev;
        else if (Last == node)
            Last = prev;
        node->Next = nullptr;
        node->Prev = nullptr;
    }
    // Whether a record is on this list (a walk: for records whose own links cannot be trusted).
    bool Contains(const T *node) const
    {
        for (const T *n = First; n != nullptr; n = n->Next.Get())
        {
            if (n == node)
                return true;
        }
        return false;
    }
};
