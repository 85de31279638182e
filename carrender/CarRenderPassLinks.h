#pragma once
// The car and environment rendering's part of the frame render's links: the
// race cars' bodies, the players' cars for the headlight projector, their
// headlight colour and the player view's fog.
//
// STAND-IN: the car and environment renderer replaces these entries; until then a race car is its body
// solid alone (no parts, skin or lights), the fog is constant, there is no rain, no showroom car and no
// sky, and every car's headlights are one colour.
void InstallCarRenderPassLinks();
