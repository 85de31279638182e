// The channel classes by type id (inside the animation library only).
#pragma once

#include "gfxlib/animation/AnimChannel.h"

namespace ZJGL
{

// Code that indexes this directly must already have a valid id; an id read from data goes through
// AnimChannelClassOf, which tests the range. The entries are const and shared by all channels of a
// type, so state of a single channel belongs in its object.
extern const AnimChannelClass *const gAnimChannelClasses[ANIM_TYPE_COUNT];

// The order of these declarations has no meaning: the event class stands ninth but has id 1. The
// extern matters, since a const object at namespace scope is otherwise local to its source file
// and the table could not link to it.
extern const AnimChannelClass gRawChannelClass;
extern const AnimChannelClass gSampledChannelClass;
extern const AnimChannelClass gWrapChannelClass;
extern const AnimChannelClass gSwitchChannelClass;
extern const AnimChannelClass gChannelListClass;
extern const AnimChannelClass gTransitionChannelClass;
extern const AnimChannelClass gMirrorChannelClass;
extern const AnimChannelClass gChannelGroupClass;
extern const AnimChannelClass gEventChannelClass;
extern const AnimChannelClass gLocomotionBlenderClass;
extern const AnimChannelClass gCycleBlenderClass;
extern const AnimChannelClass gDeltaCurveChannelClass;
extern const AnimChannelClass gDeltaQuatChannelClass;
extern const AnimChannelClass gKeyedDeltaCurveChannelClass;
extern const AnimChannelClass gKeyedDeltaQuatChannelClass;
extern const AnimChannelClass gByteAngleChannelClass;
extern const AnimChannelClass gStateChannelClass;
extern const AnimChannelClass gQuat3ChannelClass;
extern const AnimChannelClass gQuat4ChannelClass;
extern const AnimChannelClass gAxisAngleChannelClass;
extern const AnimChannelClass gBlockDeltaVec3ChannelClass;
extern const AnimChannelClass gBlockDeltaChannelClass;
extern const AnimChannelClass gInPlaceVectorChannelClass;
extern const AnimChannelClass gInPlaceShortChannelClass;
extern const AnimChannelClass gPackedEventChannelClass;
extern const AnimChannelClass gKeyedPoseChannelClass;

} // namespace ZJGL
