// The processor's identification instruction, where the machine has one.

#include "platform/Cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// Fetches the identification registers through __get_cpuid, which returns 0 for a leaf above the
// supported maximum; out is cleared first, so a false return leaves zeros.
bool PlatformCpuid(uint32_t leaf, uint32_t out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (__get_cpuid(leaf, &a, &b, &c, &d) == 0) return false;
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
    return true;
#else
    (void)leaf;
    return false;
#endif
}
