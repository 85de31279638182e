// STAND-IN: see the header.
#include "feng/IconOption.h"

#include "base/MemoryPool.h"

IconOption::IconOption(uint32_t icon, uint32_t label, uint32_t description, int32_t value)
    : ScrollerItem(nullptr), Shown(1), Locked(0), Marked(0), IconHash(icon), LabelHash(label),
      DescriptionHash(description), Enabled(1), Selectable(0), Value(value)
{
    ScrollerWords[0] = ScrollerWords[1] = ScrollerWords[2] = 0;
    Factors[0] = Factors[1] = Factors[2] = Factors[3] = 1.0f;
}

void IconOption::React(const char *, uint32_t, FEObject *, uint32_t, uint32_t) {}

// Being noexcept, it makes the new-expression test the result for null and skip the constructor;
// without it, construction would go ahead on a refused allocation.
void *IconOption::operator new(size_t size, const char *allocationName) noexcept
{
    return bMallocTagged((int)size, allocationName, __LINE__, 0);
}

void IconOption::operator delete(void *memory)
{
    if (memory != nullptr)
        bFree(memory);
}

// Counterpart of the tagged operator new: the language calls it only when a constructor throws,
// while a plain delete uses the form above.
void IconOption::operator delete(void *memory, const char *)
{
    if (memory != nullptr)
        bFree(memory);
}
