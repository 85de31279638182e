// The channel classes by type id (inside the animation library only).
#pragma once

#include "gfxlib/animation/AnimChannel.h"

namespace ZJGL
{

extern const AnimChannelClass *const gAnimChannelClasses[ANIM_TYPE_COUNT];

extern const AnimChannelClass gRawChannelClass;
extern const AnimChannelClass gSampledChannelClass;
extern const AnimChannelClass gWrapChannelClass;
extern const AnimChannelClass gSwitchChannelClass;
extern const AnimChannelClass gChannelListClass;
extern const AnimChannelClass gTransitionChannelClass;
extern const AnimChannelClass gMirrorChannelClass;
extern const AnimChannelClass gChannelGroupClass;

} // namespace ZJGL
