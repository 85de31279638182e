// STAND-IN: see the header.
#include "render/views/eEffects.h"

// Accepts effect numbers 1 to EFFECT_COUNT as valid, answers technique 0 for each and reports no
// current effect.
void eLoadEffects() {}

bool eIsEffectValid(int effect)
{
    return effect >= 1 && effect <= EFFECT_COUNT;
}

int eGetEffectTechnique(int)
{
    return 0;
}

void eEffectsOnLostDevice() {}

void eEffectsOnResetDevice() {}

ID3DXEffect *eGetCurrentEffect()
{
    return nullptr;
}
