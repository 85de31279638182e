/*
 * Buffers typed characters in a fixed array, oldest first, until the frame's pump takes them.
 */
#include "race/replay/TypedCharacters.h"

static void DeliverNowhere(int) {}

TypedCharacterLinks gTypedCharacterLinks = {DeliverNowhere};

static uint8_t sQueue[TYPED_CHARACTER_QUEUE];
static int sQueued;

bool QueueTypedCharacter(int character)
{
    if (character <= 0 || character > 255 || sQueued >= TYPED_CHARACTER_QUEUE)
        return false;
    sQueue[sQueued++] = (uint8_t)character;
    return true;
}

int TakeTypedCharacters(uint8_t *out, int capacity)
{
    const int n = sQueued < capacity ? sQueued : capacity;
    for (int i = 0; i < n; i++)
        out[i] = sQueue[i];
    // Slides the rest down, keeping order: with 5 queued and 3 taken, slots 3 and 4 become 0 and
    // 1.
    for (int i = n; i < sQueued; i++)
        sQueue[i - n] = sQueue[i];
    sQueued -= n;
    return n;
}
