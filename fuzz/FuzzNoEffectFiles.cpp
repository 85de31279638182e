// The fuzz targets build the render library from its sources without the
// effect files its own build embeds: they make no device and read no effect.
#include "platform/RenderEffect.h"

extern const RenderResourceEntry kRenderEffects[] = {{"", "", 0}};
extern const uint32_t kRenderEffectsCount = 0;
