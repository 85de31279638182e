#pragma once
// Settings that must not change in the middle of a race wait in the option
// change buffer and are applied between races. A setting group is an option
// descriptor list: each descriptor says where the next 4-byte value of the
// buffer goes (a variable of a given width or a setter), or applies a nested
// list. Lists are numbered 1 to 8.

#include <cstdint>

enum
{
    OPTION_KIND_BYTE = 0,
    OPTION_KIND_SHORT = 1,
    OPTION_KIND_INT = 2,
    OPTION_KIND_FLOAT = 3,
    OPTION_KIND_SETTER = 4,
    OPTION_KIND_FLOAT_SETTER = 5,
    OPTION_KIND_LIST = 6,
    OPTION_KIND_END = 7,
    OPTION_LIST_COUNT = 8,
    OPTION_BUFFER_SIZE = 1024,
    OPTION_MAX_NESTING = 8,
};

typedef void (*OptionSetter)(int zero, int32_t value);
typedef float (*OptionFloatSetter)(int zero, int32_t value);

struct OptionDescriptor
{
    int32_t Kind;
    union
    {
        void *Variable;
        OptionSetter Setter;
        OptionFloatSetter FloatSetter;
        const OptionDescriptor *List;
    } Target;
    int32_t Unused;
};

struct OptionChangeBuffer
{
    int32_t Count;
    uint8_t *Buffer;           // OPTION_BUFFER_SIZE bytes
    int32_t ListIndex;         // 1..8, 0 = nothing pending

    // Start-up: the one buffer of the program (null when it cannot be made).
    static OptionChangeBuffer *Create();
    static void Destroy();
    // Applies the pending list from the start of the buffer, then clears the
    // list index in every case.
    void Apply();
};

extern OptionChangeBuffer *gOptionChangeBuffer;

// Installs option list n (1..8); a null list applies nothing.
void SetOptionList(int n, const OptionDescriptor *list);
const OptionDescriptor *GetOptionList(int n);

// Apply one list or one descriptor to buffer (size bytes) from the byte
// position; each returns the position after what it used. A value that would
// lie past the end of the buffer is not read: the descriptor and the rest of
// the list are skipped. Nesting deeper than OPTION_MAX_NESTING stops there.
int ApplyOptionList(const OptionDescriptor *list, const uint8_t *buffer, int size, int position);
int ApplyOptionDescriptor(const OptionDescriptor *descriptor, const uint8_t *buffer, int size, int position);
