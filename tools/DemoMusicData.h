// The demo's music: the music data "MusicSFX.mpf" (jukebox nodes 0..2, the
// regions' nodes 3..54, one event per node that moves the part there) and its
// ".mus" bank of ADPCM streams in "sound\Music\": the demo loop, an A major
// arpeggio of four half-second notes, and the licensed tracks' segment, the
// loop played for a minute and a half (a track outlasts the now-playing
// banner, which shows at its start, many times over).
#pragma once

#include "tools/DemoData.h"

#include <cstdint>
#include <vector>

// The demo loop's notes in Hz, in the order they sound.
extern const float kDemoMusicNotes[4];
const int DEMO_MUSIC_RATE = 22050;
const int DEMO_MUSIC_NOTE_MS = 500;
const int DEMO_MUSIC_NODES = 55;
// Times the loop plays in the licensed tracks' segment.
const int DEMO_MUSIC_TRACK_REPEATS = 45;

// The music data block and the bank (file name "MusicSFX0.mus"); trackRepeats
// (1..255) is the loop's count in the licensed tracks' segment.
std::vector<uint8_t> BuildDemoMusicData(int trackRepeats = DEMO_MUSIC_TRACK_REPEATS);
std::vector<uint8_t> BuildDemoMusicBank(int trackRepeats = DEMO_MUSIC_TRACK_REPEATS);
// Appends "sound\Music\MusicSFX.mpf" and its bank.
void AppendDemoMusicFiles(std::vector<DemoFile> &files, int trackRepeats = DEMO_MUSIC_TRACK_REPEATS);
