/*
 * Checks how lists of option descriptors carry values from a byte buffer into variables or setter
 * calls. Var and Nested build the descriptors, Put fills four-byte slots, and the file-level
 * targets, zeroed before each test, show what arrived. ApplyOptionList takes a start offset and
 * returns the offset where it stopped, so the tests can count the slots used. One test goes
 * through the global OptionChangeBuffer, which picks a registered list by index.
 */
#include "shell/OptionDescriptors.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

static uint8_t sByte;
static uint16_t sShort;
static int32_t sInt;
static float sFloat;
static int32_t sSetterValue;
static int sSetterCalls;

static void Setter(int zero, int32_t value)
{
    EXPECT_EQ(zero, 0);
    sSetterValue = value;
    sSetterCalls++;
}

static float FloatSetter(int, int32_t value)
{
    sSetterValue = value;
    sSetterCalls++;
    return 1.5f;
}

static OptionDescriptor Var(int kind, void *target)
{
    OptionDescriptor d;
    d.Kind = kind;
    d.Target.Variable = target;
    d.Unused = 0;
    return d;
}

static OptionDescriptor Nested(const OptionDescriptor *list)
{
    OptionDescriptor d;
    d.Kind = OPTION_KIND_LIST;
    d.Target.List = list;
    d.Unused = 0;
    return d;
}

static const OptionDescriptor kEnd = {OPTION_KIND_END, {nullptr}, 0};

class OptionDescriptorsTest : public testing::Test
{
protected:
    uint8_t Buffer[OPTION_BUFFER_SIZE];

    void SetUp() override
    {
        sByte = 0;
        sShort = 0;
        sInt = 0;
        sFloat = 0;
        sSetterValue = 0;
        sSetterCalls = 0;
        memset(Buffer, 0, sizeof(Buffer));
    }

    void Put(int slot, int32_t value) { memcpy(Buffer + slot * 4, &value, 4); }
};

TEST_F(OptionDescriptorsTest, EveryKindTakesOneSlot)
{
    OptionDescriptor inner[] = {Var(OPTION_KIND_BYTE, &sByte), Var(OPTION_KIND_SHORT, &sShort), kEnd};
    OptionDescriptor middle[] = {Nested(inner), Var(OPTION_KIND_INT, &sInt), kEnd};
    OptionDescriptor setter;
    setter.Kind = OPTION_KIND_SETTER;
    setter.Target.Setter = Setter;
    OptionDescriptor floatSetter;
    floatSetter.Kind = OPTION_KIND_FLOAT_SETTER;
    floatSetter.Target.FloatSetter = FloatSetter;
    OptionDescriptor unknown = Var(42, &sInt);
    // Slots are taken depth first: byte 0, short 1, int 2, float 3, setter 4, float setter 5. Kind
    // 42 takes none, so six slots end at offset 24.
    OptionDescriptor list[] = {Nested(middle), Var(OPTION_KIND_FLOAT, &sFloat), unknown, setter, floatSetter, kEnd};
    Put(0, 0x12345678);
    Put(1, 0x0000ABCD);
    Put(2, -7);
    float f = 2.25f;
    memcpy(Buffer + 12, &f, 4);
    Put(4, 99);
    Put(5, 100);
    EXPECT_EQ(ApplyOptionList(list, Buffer, sizeof(Buffer), 0), 24);
    EXPECT_EQ(sByte, 0x78) << "the low byte of the slot";
    EXPECT_EQ(sShort, 0xABCD);
    EXPECT_EQ(sInt, -7);
    EXPECT_EQ(sFloat, 2.25f);
    EXPECT_EQ(sSetterCalls, 2);
    EXPECT_EQ(sSetterValue, 100);
    EXPECT_EQ(ApplyOptionDescriptor(&kEnd, Buffer, sizeof(Buffer), 8), 8) << "end uses nothing";
    EXPECT_EQ(ApplyOptionList(middle, Buffer, sizeof(Buffer), 0), 12) << "three nested values, three slots";
}

TEST_F(OptionDescriptorsTest, BufferAppliesOnlyListsOneToEight)
{
    OptionDescriptor list[] = {Var(OPTION_KIND_INT, &sInt), kEnd};
    ASSERT_NE(OptionChangeBuffer::Create(), nullptr);
    OptionChangeBuffer &b = *gOptionChangeBuffer;
    EXPECT_EQ(b.Count, 1);
    SetOptionList(3, list);
    int32_t value = 31;
    memcpy(b.Buffer, &value, 4);
    // 0 and 9 lie just outside the range 1 to 8. Apply sets ListIndex back to 0 even when it
    // applies nothing.
    for (int index : {0, 9, -1})
    {
        b.ListIndex = index;
        b.Apply();
        EXPECT_EQ(sInt, 0) << index;
        EXPECT_EQ(b.ListIndex, 0);
    }
    b.ListIndex = 3;
    b.Apply();
    EXPECT_EQ(sInt, 31);
    EXPECT_EQ(b.ListIndex, 0);
    sInt = 0;
    b.Apply();
    EXPECT_EQ(sInt, 0) << "nothing pending";
    // The list is a local array, so its registration is cleared before it goes out of scope.
    SetOptionList(3, nullptr);
    OptionChangeBuffer::Destroy();
}

TEST_F(OptionDescriptorsTest, NeverReadsPastTheBufferOrNestsForEver)
{
    OptionDescriptor list[] = {Var(OPTION_KIND_INT, &sInt), Var(OPTION_KIND_BYTE, &sByte), kEnd};
    // Slot 255 covers bytes 1020 to 1023, the last in the buffer. The int moves the offset to
    // 1024, which leaves no slot for the byte.
    Put(255, 5);
    EXPECT_EQ(ApplyOptionList(list, Buffer, sizeof(Buffer), 1020), 1024);
    EXPECT_EQ(sInt, 5);
    EXPECT_EQ(sByte, 0) << "the next value would lie past the end";
    // A slot at 1022 would end at 1026, so nothing is taken and the offset comes back unchanged.
    EXPECT_EQ(ApplyOptionList(list, Buffer, sizeof(Buffer), 1022), 1022);
    // A list that nests itself stops at the nesting limit.
    static OptionDescriptor loop[3];
    loop[0] = Var(OPTION_KIND_INT, &sInt);
    loop[1] = Nested(loop);
    loop[2] = kEnd;
    // Each level takes one slot for its int before it nests again; the top level adds one to the
    // nested ones.
    EXPECT_EQ(ApplyOptionList(loop, Buffer, sizeof(Buffer), 0), 4 * (OPTION_MAX_NESTING + 1));
}

} // namespace
