#pragma once
// The car and environment rendering's part of the frame render's links: the
// players' cars for the headlight projector, their headlight colour and the
// player view's fog.
//
// The headlight colour is the first player's car's bulb (its render data).
// STAND-IN: the fog is constant until the sky and weather of the environment renderer replace it.
void InstallCarRenderPassLinks();
