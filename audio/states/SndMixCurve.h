#pragma once
// The mixer's response curves in linear mode, as the ramps and the master
// volume read them: x in 0..0x7FFF (clamped), result 0..0x7FFF.
// STAND-IN: the dynamic mixer's MixCurve(shape, x, false) (audio/mix/MixGain.h) replaces this.

int SndMixCurveLinear(int shape, int x);
