#pragma once
// Texts the HUD puts into its String objects. With the HUD trace on (VX_TRACE=hud, see
// base/core/SysTrace.h) every text also goes to the HUD's print channel ("print_ch_hud"), so a
// run without a window still shows what the player would read.
#include <cstdint>

struct FEObject;

// Prints into the object (the base library's printf, "%$d" grouping included); nothing for null.
void HudPrintText(int playerIndex, FEObject *object, const char *format, ...);
// Prints a running read-out (a clock, the speed, a distance) that changes nearly every frame: it
// is not traced.
void HudPrintReadout(FEObject *object, const char *format, ...);
// Traces a running read-out in steps: its text goes to the trace when the step it stands in
// (the caller's value, say the speed in tens) differs from the one traced last, so the trace
// follows the read-out without a line a frame.
void HudTraceReadoutStep(int playerIndex, const FEObject *object, const char *text, int32_t step);
// The text of a language label; empty when the language has none.
const char *HudLabelText(uint32_t label);
// Gives the object a language label; nothing for null.
void HudSetLabel(int playerIndex, FEObject *object, uint32_t label);
// The name the trace gives an object found by name (a package loaded without names keeps none).
void HudNameObject(const FEObject *object, const char *name);
// Forgets every object's name and last traced text (the HUD's package is gone).
void HudForgetObjects();
