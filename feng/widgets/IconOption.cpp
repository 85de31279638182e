/*
 * Constructs an icon option outside any list and takes its storage from the tagged memory pools;
 * the delete overload that also takes a name pairs with the named new should a constructor throw.
 */
#include "feng/widgets/IconOption.h"

#include "base/MemoryPool.h"

IconOption::IconOption(uint32_t icon, uint32_t label, uint32_t description, int32_t value)
    : IconHash(icon), LabelHash(label), DescriptionHash(description), Value(value)
{
    Next = Prev = nullptr;
}

void *IconOption::operator new(size_t size, const char *allocationName) noexcept
{
    return bMallocTagged((int)size, allocationName, __LINE__, 0);
}

void IconOption::operator delete(void *memory)
{
    if (memory != nullptr)
        bFree(memory);
}

void IconOption::operator delete(void *memory, const char *)
{
    if (memory != nullptr)
        bFree(memory);
}
