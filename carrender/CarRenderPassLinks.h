#pragma once
// The car and environment rendering's part of the frame render's links: the
// players' cars for the headlight projector, their headlight colour, the sky,
// the views' fog, the rain and the lens drops.
//
// The headlight colour is the first player's car's bulb (its render data).
void InstallCarRenderPassLinks();
