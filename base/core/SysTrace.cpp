/*
 * Turns a list of words into a bit mask and tests trace lines against it. The first SysTraceOn
 * call reads the environment, unless SysSetTraceKinds ran earlier, and the mask then stays in
 * sKinds until it is set again. SysTracePrint asks SysTraceOn before it formats, so an untraced
 * line prints nothing.
 */
#include "base/core/SysTrace.h"

#include "base/core/SysAscii.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
struct TraceName
{
    const char *Name;
    uint32_t Kinds;
};

const TraceName kTraceNames[] = {
    {"hud", SYS_TRACE_HUD},   {"fe", SYS_TRACE_FE},         {"postrace", SYS_TRACE_POSTRACE},
    {"flow", SYS_TRACE_FLOW}, {"career", SYS_TRACE_CAREER}, {"shop", SYS_TRACE_SHOP},
    {"net", SYS_TRACE_NET},   {"all", SYS_TRACE_ALL},
};

bool sDecided;
uint32_t sKinds;

// Only the word is folded to lower case, so names in kTraceNames must be lower case to match.
bool SameWord(const char *word, int length, const char *name)
{
    // The word points into the list and has no terminator, so its length is compared first.
    if ((int)std::strlen(name) != length) return false;
    for (int i = 0; i < length; i++)
        if (SysFoldLower((unsigned char)word[i]) != (unsigned char)name[i]) return false;
    return true;
}
} // namespace

uint32_t SysParseTraceList(const char *list, char *unknown, int unknownSize)
{
    if (unknown != nullptr && unknownSize > 0) unknown[0] = 0;
    uint32_t kinds = 0;
    if (list == nullptr) return 0;
    const char *at = list;
    while (*at != 0)
    {
        while (*at == ' ' || *at == ',' || *at == '\t') at++;
        const char *start = at;
        while (*at != 0 && *at != ',' && *at != ' ' && *at != '\t') at++;
        const int length = (int)(at - start);
        // Separators at the end of the list leave an empty word, which is not an unknown name.
        if (length == 0) continue;
        bool known = false;
        for (const TraceName &t : kTraceNames)
        {
            if (!SameWord(start, length, t.Name)) continue;
            // "hud, NET,foo" gives 1 | 64 = 65 and leaves "foo" in unknown.
            kinds |= t.Kinds;
            known = true;
        }
        if (!known && unknown != nullptr && unknownSize > 0 && unknown[0] == 0)
            std::snprintf(unknown, (size_t)unknownSize, "%.*s", length, start);
    }
    return kinds;
}

bool SysTraceOn(uint32_t kind)
{
    if (!sDecided)
    {
        sDecided = true;
        char unknown[64];
        const char *list = std::getenv("VX_TRACE");
        sKinds = SysParseTraceList(list, unknown, (int)sizeof(unknown));
        if (unknown[0] != 0)
            std::fprintf(stderr, "vexorun: VX_TRACE names no trace \"%s\" (hud, fe, postrace, flow, career, shop, net or all)\n",
                         unknown);
    }
    return (sKinds & kind) != 0;
}

void SysSetTraceKinds(uint32_t kinds)
{
    sDecided = true;
    sKinds = kinds;
}

void SysTracePrint(uint32_t kind, const char *format, ...)
{
    if (!SysTraceOn(kind)) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}
