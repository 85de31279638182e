/*
 * Sorts an array in place and stably by ordering pointers first and moving the elements last.
 * ListMergeSort makes one pointer per element and notes the lengths of the stretches already in
 * order; MergePass merges neighbouring stretches back and forth between two pointer arrays until
 * one is left. Only then are the elements copied, along the cycles of the permutation the pointers
 * describe. Working memory is on the stack for short lists and small elements, otherwise
 * allocated, and all of it is obtained before an element moves.
 */
#include "net/lib/ListMergeSort.h"

#include "net/lib/NetMemory.h"

#include <cstring>

static const int kFixedElements = 1024;
static const int kFixedTemporary = 4096;

// Merges the runs of from into to, pair by pair; a run without partner is
// copied. runs holds the run lengths followed by a zero; the merged lengths
// replace them. Returns the number of runs left.
static int MergePass(void *context, ListCompare compare, char **from, char **to, int *runs)
{
    int in = 0;
    int out = 0;
    int pos = 0;
    while (runs[in] != 0)
    {
        // b is the closing zero when the last run has no partner, so the second copy loop then
        // does nothing. Lengths 3, 2, 4 become 5, 4 and then 9; out never passes in, so the
        // lengths can be rewritten in place.
        const int a = runs[in];
        const int b = runs[in + 1];
        char **left = from + pos;
        char **right = from + pos + a;
        char **dst = to + pos;
        int i = 0;
        int j = 0;
        while (i < a && j < b)
        {
            // Only a strict greater takes from the right; on a tie the left element goes first,
            // which keeps equal elements in order.
            if (compare(context, left[i], right[j]) > 0)
                *dst++ = right[j++];
            else
                *dst++ = left[i++];
        }
        while (i < a) *dst++ = left[i++];
        while (j < b) *dst++ = right[j++];
        runs[out++] = a + b;
        pos += a + b;
        in += b != 0 ? 2 : 1;
    }
    runs[out] = 0;
    runs[out + 1] = 0;
    return out;
}

void ListMergeSort(void *context, void *base, int count, int size, ListCompare compare)
{
    if (count < 2 || size <= 0 || base == nullptr || compare == nullptr) return;

    char *fixedA[kFixedElements];
    char *fixedB[kFixedElements];
    int fixedRuns[kFixedElements + 2];
    alignas(16) char fixedTemporary[kFixedTemporary];

    char **ptrA = fixedA;
    char **ptrB = fixedB;
    int *runs = fixedRuns;
    char *temporary = fixedTemporary;
    // Holds heap blocks alone, so the stack buffers are never handed to FreeMemoryThunk.
    void *allocated[4] = {};
    if (count >= kFixedElements)
    {
        // Counts that would overflow the array sizes are refused outright.
        if (count > (1 << 26)) return;
        allocated[0] = ptrA = (char **)NetAllocClient(count * (int)sizeof(char *));
        allocated[1] = ptrB = (char **)NetAllocClient(count * (int)sizeof(char *));
        allocated[2] = runs = (int *)NetAllocClient((count + 2) * (int)sizeof(int));
    }
    if (size > kFixedTemporary) allocated[3] = temporary = (char *)NetAllocClient(size);
    const bool ready = ptrA != nullptr && ptrB != nullptr && runs != nullptr && temporary != nullptr;

    if (ready)
    {
        char *const first = (char *)base;
        int runCount = 0;
        int runLength = 1;
        ptrA[0] = first;
        for (int i = 1; i < count; i++)
        {
            ptrA[i] = first + (long)i * size;
            // 1 2 5 3 4 breaks between 5 and 3, giving runs of 3 and 2.
            if (compare(context, ptrA[i - 1], ptrA[i]) > 0)
            {
                runs[runCount++] = runLength;
                runLength = 0;
            }
            runLength++;
        }
        runs[runCount++] = runLength;
        runs[runCount] = 0;
        runs[runCount + 1] = 0;

        if (runCount > 1)
        {
            char **from = ptrA;
            char **to = ptrB;
            while (runCount > 1)
            {
                runCount = MergePass(context, compare, from, to, runs);
                char **swap = from;
                from = to;
                to = swap;
            }
            // from[i] names the element that belongs at position i. Each cycle of
            // the permutation is walked once, moving every element straight home.
            for (int start = 0; start < count; start++)
            {
                if (from[start] == nullptr) continue;
                char *const home = first + (long)start * size;
                if (from[start] == home)
                {
                    from[start] = nullptr;
                    continue;
                }
                // For C A B the sorted pointers name positions 1, 2, 0. A is saved, which frees
                // position 1; B moves there, C moves to 2, and the saved A fills position 0.
                std::memcpy(temporary, from[start], size);
                int pos = (int)((from[start] - first) / size);
                from[start] = nullptr;
                while (pos != start)
                {
                    char *const source = from[pos];
                    from[pos] = nullptr;
                    std::memcpy(first + (long)pos * size, source, size);
                    pos = (int)((source - first) / size);
                }
                std::memcpy(home, temporary, size);
            }
        }
    }
    for (void *block : allocated) FreeMemoryThunk(block);
}
