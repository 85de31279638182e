#include "gfxlib/animation/AnimChannelClasses.h"

namespace ZJGL
{

const AnimChannelClass *const gAnimChannelClasses[ANIM_TYPE_COUNT] = {
    &gRawChannelClass,        // 0
    nullptr,                  // 1
    &gSampledChannelClass,    // 2
    &gWrapChannelClass,       // 3
    &gSwitchChannelClass,     // 4
    &gChannelListClass,       // 5
    &gTransitionChannelClass, // 6
    &gMirrorChannelClass,     // 7
    nullptr,                  // 8
    nullptr,                  // 9
    nullptr,                  // 10
    nullptr,                  // 11
    nullptr,                  // 12
    nullptr,                  // 13
    nullptr,                  // 14
    &gChannelGroupClass,      // 15
    nullptr,                  // 16
    nullptr,                  // 17
    nullptr,                  // 18
    nullptr,                  // 19
    nullptr,                  // 20
    nullptr,                  // 21
    nullptr,                  // 22
    nullptr,                  // 23
    nullptr,                  // 24
    nullptr,                  // 25
};

} // namespace ZJGL
