// Option descriptors and the option change buffer.

#include "shell/OptionDescriptors.h"

#include <cstdlib>
#include <cstring>

// Copies buffered 4-byte values into variables and setters as directed by descriptor lists.
// SetOptionList fills the numbered slots, and OptionChangeBuffer::Apply runs the slot chosen by
// ListIndex over the buffer from position 0. ApplyList walks a list and ApplyOne handles each
// descriptor, calling back into ApplyList for nested lists. The byte position is passed in and
// returned throughout, so the order of descriptors fixes which value each one gets.
OptionChangeBuffer *gOptionChangeBuffer;

static const OptionDescriptor kEmptyList[] = {{OPTION_KIND_END, {nullptr}, 0}};
// Slot 0 stays null because lists are numbered from 1; the other slots always hold a list, if only
// the empty one.
static const OptionDescriptor *sLists[OPTION_LIST_COUNT + 1] = {
    nullptr, kEmptyList, kEmptyList, kEmptyList, kEmptyList, kEmptyList, kEmptyList, kEmptyList, kEmptyList,
};

void SetOptionList(int n, const OptionDescriptor *list)
{
    if (n >= 1 && n <= OPTION_LIST_COUNT)
        sLists[n] = list ? list : kEmptyList;
}

const OptionDescriptor *GetOptionList(int n)
{
    return (n >= 1 && n <= OPTION_LIST_COUNT) ? sLists[n] : nullptr;
}

OptionChangeBuffer *OptionChangeBuffer::Create()
{
    if (gOptionChangeBuffer)
        return gOptionChangeBuffer;
    OptionChangeBuffer *b = (OptionChangeBuffer *)malloc(sizeof(OptionChangeBuffer));
    if (!b)
        return nullptr;
    b->Count = 1;
    b->ListIndex = 0;
    // This allocation may fail while the object survives; Apply therefore tests Buffer before
    // using it.
    b->Buffer = (uint8_t *)calloc(1, OPTION_BUFFER_SIZE);
    gOptionChangeBuffer = b;
    return b;
}

void OptionChangeBuffer::Destroy()
{
    if (!gOptionChangeBuffer)
        return;
    free(gOptionChangeBuffer->Buffer);
    free(gOptionChangeBuffer);
    gOptionChangeBuffer = nullptr;
}

void OptionChangeBuffer::Apply()
{
    if (Buffer && ListIndex >= 1 && ListIndex <= OPTION_LIST_COUNT)
        ApplyOptionList(sLists[ListIndex], Buffer, OPTION_BUFFER_SIZE, 0);
    // Cleared even when nothing was applied, so a second call does not apply the same changes
    // again.
    ListIndex = 0;
}

// Declared ahead because ApplyOne and ApplyList call each other.
static int ApplyList(const OptionDescriptor *list, const uint8_t *buffer, int size, int position, int depth);

// One descriptor; *stop is set when the buffer ran out, so that the list
// stops instead of reading past the buffer.
static int ApplyOne(const OptionDescriptor *d, const uint8_t *buffer, int size, int position, int depth,
                    bool *stop)
{
    // A nested list reads on from the current position, and the outer list continues where it
    // ended.
    if (d->Kind == OPTION_KIND_LIST)
        return ApplyList(d->Target.List, buffer, size, position, depth + 1);
    // An unknown kind uses no bytes, so the descriptors after it keep their positions.
    if (d->Kind < OPTION_KIND_BYTE || d->Kind > OPTION_KIND_FLOAT_SETTER)
        return position;
    // With 1024 bytes the last position that can be read is 1020. A size below 4 makes the limit
    // negative, so nothing is read.
    if (position < 0 || position > size - 4)
    {
        *stop = true;
        return position;
    }
    int32_t value;
    // Copied bytewise because the position need not be aligned for an int32_t.
    memcpy(&value, buffer + position, 4);
    switch (d->Kind)
    {
    case OPTION_KIND_BYTE:
        if (d->Target.Variable)
            *(uint8_t *)d->Target.Variable = (uint8_t)value;
        break;
    case OPTION_KIND_SHORT:
        if (d->Target.Variable)
            *(uint16_t *)d->Target.Variable = (uint16_t)value;
        break;
    case OPTION_KIND_INT:
    case OPTION_KIND_FLOAT:
        // The four bytes are copied unconverted, so a float must already be in the buffer as float
        // bits.
        if (d->Target.Variable)
            memcpy(d->Target.Variable, &value, 4);
        break;
    case OPTION_KIND_SETTER:
        if (d->Target.Setter)
            d->Target.Setter(0, value);
        break;
    case OPTION_KIND_FLOAT_SETTER:
        if (d->Target.FloatSetter)
            (void)d->Target.FloatSetter(0, value);
        break;
    default:
        break;
    }
    // Narrow variables and null targets also use up four bytes, which keeps later values in step.
    return position + 4;
}

static int ApplyList(const OptionDescriptor *list, const uint8_t *buffer, int size, int position, int depth)
{
    // The outermost list has depth 0, so eight levels of nesting below it still run; a ninth
    // returns the position unchanged. This also ends the recursion of a list that contains itself.
    if (!list || !buffer || depth > OPTION_MAX_NESTING)
        return position;
    bool stop = false;
    for (const OptionDescriptor *d = list; d->Kind != OPTION_KIND_END && !stop; d++)
        position = ApplyOne(d, buffer, size, position, depth, &stop);
    return position;
}

int ApplyOptionList(const OptionDescriptor *list, const uint8_t *buffer, int size, int position)
{
    return ApplyList(list, buffer, size, position, 0);
}

int ApplyOptionDescriptor(const OptionDescriptor *descriptor, const uint8_t *buffer, int size, int position)
{
    if (!descriptor || !buffer)
        return position;
    bool stop = false;
    // The stop flag is dropped here; a value that did not fit shows only as an unchanged position.
    return ApplyOne(descriptor, buffer, size, position, 0, &stop);
}
