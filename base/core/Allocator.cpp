#include "base/core/Allocator.h"

// The count is changed atomically: the libraries that hold an allocator (the
// sound library among them) take and drop references on their own threads.
int Allocator::AddRef()
{
    return __atomic_add_fetch(&RefCount, 1, __ATOMIC_ACQ_REL);
}

int Allocator::Release()
{
    int count = __atomic_sub_fetch(&RefCount, 1, __ATOMIC_ACQ_REL);
    if (count <= 0)
    {
        delete this;
        return 0;
    }
    return count;
}
