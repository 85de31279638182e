// The demo's music: the music data "MusicSFX.mpf" (jukebox nodes 0..2, the
// regions' nodes 3..54, one event per node that moves the part there) and its
// ".mus" bank of ADPCM streams in "sound\Music\": the demo loop, an A major
// arpeggio of four half-second notes, and the licensed tracks' segment, the
// loop four times over.
#pragma once

#include "tools/DemoData.h"

#include <cstdint>
#include <vector>

// The demo loop's notes in Hz, in the order they sound.
extern const float kDemoMusicNotes[4];
const int DEMO_MUSIC_RATE = 22050;
const int DEMO_MUSIC_NOTE_MS = 500;
const int DEMO_MUSIC_NODES = 55;

// The music data block and the bank (file name "MusicSFX0.mus").
std::vector<uint8_t> BuildDemoMusicData();
std::vector<uint8_t> BuildDemoMusicBank();
// Appends "sound\Music\MusicSFX.mpf" and its bank.
void AppendDemoMusicFiles(std::vector<DemoFile> &files);
