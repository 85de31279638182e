#pragma once
// STAND-IN: the 23 compiled effects and their shader parameters replace this; until they load,
// every effect counts as validated with its first technique and no effect is current.
// The effects the renderer draws through, as the display and the render
// options see them.

class ID3DXEffect;

enum
{
    EFFECT_COUNT = 23,
};

// Creates the effects on the device.
void eLoadEffects();
// Whether effect 1..23 found a technique that validates, and which one it chose.
bool eIsEffectValid(int effect);
int eGetEffectTechnique(int effect);
// The device is lost or reset: every effect lets its device objects go or takes them again.
void eEffectsOnLostDevice();
void eEffectsOnResetDevice();
// The effect whose pass the batched draws commit to; null when none has begun.
ID3DXEffect *eGetCurrentEffect();
