// The wrapper channels that code assembles around other channels: a time wrap
// (type 3), a switch between two channels over a time window (type 4) and a
// list of channels evaluated in order (type 5). They have no data; NewChannel
// makes them with their pointers cleared and their assembler fills the fields
// and keeps ownership of the children.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

// Maps times outside [Start, End] back into the range with period Length.
struct WrapChannel : AnimChannel
{
    float Start;
    float End;
    float Length;
    AnimChannel *Child;

    // The time the child sees.
    float Wrap(float t) const;
};

// Channel A up to the window, B after it; inside the window mode 0 plays A,
// mode 1 plays B and any other mode A and then B over it. Each child sees times
// from its own start. Only EvaluateRange.
struct SwitchChannel : AnimChannel
{
    AnimChannel *A;
    AnimChannel *B;
    float StartA;
    float StartB;
    float WindowStart;
    float WindowEnd;
    int32_t Mode;
};

// Each child's EvaluateRange with the same arguments, in array order.
struct ChannelList : AnimChannel
{
    AnimChannel **Children;
    int32_t Count;
};

} // namespace ZJGL
