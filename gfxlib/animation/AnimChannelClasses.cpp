/*
 * The table built here turns a channel type id into its class by plain indexing, so the entries
 * must stand in the order of AnimChannelType.
 */
#include "gfxlib/animation/AnimChannelClasses.h"

namespace ZJGL
{

// The size is fixed by ANIM_TYPE_COUNT: one entry too many does not compile, but a missing one
// leaves a null pointer at the end, which the wrappers of AnimChannel would dereference.
const AnimChannelClass *const gAnimChannelClasses[ANIM_TYPE_COUNT] = {
    &gRawChannelClass,             // 0
    &gEventChannelClass,           // 1
    &gSampledChannelClass,         // 2
    &gWrapChannelClass,            // 3
    &gSwitchChannelClass,          // 4
    &gChannelListClass,            // 5
    &gTransitionChannelClass,      // 6
    &gMirrorChannelClass,          // 7
    &gLocomotionBlenderClass,      // 8
    &gCycleBlenderClass,           // 9
    &gDeltaCurveChannelClass,      // 10
    &gDeltaQuatChannelClass,       // 11
    &gKeyedDeltaCurveChannelClass, // 12
    &gKeyedDeltaQuatChannelClass,  // 13
    &gByteAngleChannelClass,       // 14
    &gChannelGroupClass,           // 15
    &gStateChannelClass,           // 16
    &gQuat3ChannelClass,           // 17
    &gQuat4ChannelClass,           // 18
    &gAxisAngleChannelClass,       // 19
    &gBlockDeltaVec3ChannelClass,  // 20
    &gBlockDeltaChannelClass,      // 21
    &gInPlaceVectorChannelClass,   // 22
    &gInPlaceShortChannelClass,    // 23
    &gPackedEventChannelClass,     // 24
    &gKeyedPoseChannelClass,       // 25
};

} // namespace ZJGL
