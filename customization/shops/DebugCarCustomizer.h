#pragma once
// The debug car customiser ("UI_DebugCarCustomize.fng"): lists of car types, slots and parts to
// pick from, and the details of the chosen part printed into the screen's package.
#include "base/bList.h"

#include <cstdint>

enum
{
    DEBUG_CAR_OPTION_NAME = 64,
    DEBUG_CAR_LISTS = 5,
    DEBUG_LIST_CAR_TYPES = 0,
    DEBUG_LIST_SLOTS = 1,
    DEBUG_LIST_PARTS = 2,
};

// One entry of a debug list (allocation name "DebugCarOption"); the name is always terminated.
struct DebugCarOption : bNode
{
    char Name[DEBUG_CAR_OPTION_NAME];
    int32_t Value;
};

struct DebugCarList
{
    bList Options;
    DebugCarOption *Current; // null when none

    // A new entry at the end (the name cut to 63 characters); null when it cannot be allocated.
    DebugCarOption *Add(const char *name, int32_t value);
    DebugCarOption *FindValue(int32_t value) const;
    void Clear();
};

// The object names the customiser prints into.
extern const char *const DebugCarObjectNames[];

struct DebugCarScreen
{
    const char *PackageName;
    DebugCarList Lists[DEBUG_CAR_LISTS];
    bPList Parts;      // the parts of the chosen slot
    bPNode *CurrentPart;   // null when none

    DebugCarScreen();
    ~DebugCarScreen();
    DebugCarScreen(const DebugCarScreen &) = delete;
    DebugCarScreen &operator=(const DebugCarScreen &) = delete;
};

// The slot the last visit chose (-1: none).
extern int32_t gDebugCarLastSlot;

// List 1: "CARTYPENAME_ANY" and every car type, current on the current car's type; list 2: the
// 170 slot names, current on the slot of the last visit; list 3: "CARPARTNAME_ANY", current.
void FillDebugCarLists(DebugCarScreen *screen);
// The parts of the current car's type for the chosen slot, in database order; the first current.
void FillDebugPartList(DebugCarScreen *screen);
// Prints the chosen car type and slot and the current part's details ("Part Info (3/7)").
void ShowDebugPartInfo(DebugCarScreen *screen);
