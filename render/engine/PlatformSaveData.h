#pragma once
// The platform's part of the player profile: its size in the profile blob.

// STAND-IN: the render device's platform layer replaces this; the size stays that of the
// input-bindings block it saves (six records of 181 bytes).
int GetPlatformSaveDataSize();
