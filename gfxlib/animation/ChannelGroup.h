// ZJGL::ChannelGroup (type 15): the children of a clip. Every operation goes to
// each child from the last to the first; the children's objects are made on
// first use. With the rate flag set, times are multiplied by the frame rate of
// the group's attribute table (key 1), so that callers may play in seconds.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

struct ChannelGroupData
{
    uint16_t Type; // 15
    uint16_t Kind;
    uint32_t Attributes; // bRef32 attribute table, or 0
    uint16_t ChildCount;
    uint16_t Length; // frames
    // ChildCount bRef32 references to the children's data follow.
};
static_assert(sizeof(ChannelGroupData) == 12, "group data head");

// The most children a group may hold: its child array is one pool block.
const uint32_t CHANNEL_GROUP_MAX_CHILDREN = 511;

struct ChannelGroup : AnimChannel
{
    AnimChannel **Children; // null until made
    uint16_t ChildCount;    // of the data the children were made for
    uint8_t RateFlag;
    uint8_t Rate; // 0 until known
    uint8_t ChildrenMade;

    // Makes the children's objects when they are not made yet; false when the
    // child array cannot be allocated.
    bool MakeChildren();
};

// Checks an attribute table reached from channel data (count at most 4096).
bool CheckAnimAttributes(AnimDataCheck *check, uint32_t ref);

// The rate of an attribute table (key 1, low byte), 0 without one.
uint8_t AnimRateOf(const void *attributes);

} // namespace ZJGL
