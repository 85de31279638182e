#pragma once
// The world's sounds as start-up registers them: the classes of the
// collision, tunnel, drive-by and world-source objects, the native code
// modules of their sound classes, and the collision system's sound entries.

// Registers all of them (once; later calls do nothing).
void RegisterWorldSounds();

// The collision system's sound entries: a new contact, its end, and each
// impulse (the contact persists, and slides when it does).
void InstallAudioCollisionLinks();
