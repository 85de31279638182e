// Trace switches: the lines a run prints about what it does (the HUD's texts,
// the front end's and the post-race screens' steps, the game flow and its
// loads ...) only when asked for. The environment variable VX_TRACE lists the
// kinds wanted, separated by commas: hud, fe, postrace, flow, career, shop,
// net, or all. Unset, a run traces nothing: a person sees its start-up, its
// errors and its results.
#pragma once

#include <cstdint>

enum SysTraceKind : uint32_t
{
    SYS_TRACE_HUD = 1u << 0,      // every text the HUD shows
    SYS_TRACE_FE = 1u << 1,       // the front end's menus and screens
    SYS_TRACE_POSTRACE = 1u << 2, // the post-race, pause and replay screens
    SYS_TRACE_FLOW = 1u << 3,     // the game flow's steps and states and what it loads
    SYS_TRACE_CAREER = 1u << 4,
    SYS_TRACE_SHOP = 1u << 5,
    SYS_TRACE_NET = 1u << 6,
    SYS_TRACE_ALL = (1u << 7) - 1,
};

// Whether a kind is traced: VX_TRACE is read on the first call, unless a
// program or a test has set the switches itself.
bool SysTraceOn(uint32_t kind);

// Sets the traced kinds (a mask of SysTraceKind), replacing what VX_TRACE said.
void SysSetTraceKinds(uint32_t kinds);

// The mask a VX_TRACE list names; *unknown (when given) receives the first
// word that names no kind, or stays empty. Blanks around words are ignored.
uint32_t SysParseTraceList(const char *list, char *unknown, int unknownSize);

// Prints a trace line to the standard output (flushed, so that a program
// watching the run reads it at once) when its kind is traced.
void SysTracePrint(uint32_t kind, const char *format, ...) __attribute__((format(printf, 2, 3)));
