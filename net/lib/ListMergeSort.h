#pragma once
// The stable merge sort behind the library's sorted lists. It finds the runs
// already in order, merges pointer arrays, and moves each element at most
// once at the end, so a list that is nearly in order costs little.

// compare(context, a, b) > 0 when a belongs after b.
typedef int (*ListCompare)(void *context, const void *a, const void *b);

// Sorts count elements of size bytes at base. Equal elements keep their
// order. Lists under 1024 elements allocate nothing; when working memory for
// a larger list cannot be had, the list is left as it was.
void ListMergeSort(void *context, void *base, int count, int size, ListCompare compare);
