#pragma once
// What the car renderer's part requests ask of the front end: playing a front-end sound by id
// (the garage's hood, trunk and door sounds while the audio is in its front-end mode). The front
// end installs it at start-up (InstallCarRenderSoundLinks, in feng); until then nothing plays.
struct CarRenderSoundLinks
{
    void (*PlayFrontEndSound)(int id);
};

extern CarRenderSoundLinks gCarRenderSoundLinks;

void ResetCarRenderSoundLinks();
