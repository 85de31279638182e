#pragma once
// What the race asks of the audio manager: pauses and resumes with their
// reason, the race's preparation (the collision sounds cleared, the music
// reset for the race), the cars in place (the sound states started), and each
// car's sound state, made and removed with the car.

// Installs the audio entries of the race links.
void InstallAudioRaceLinks();
