// The demo's scene-speech data ("sound\NIS\"): one intro scene, the four event
// streams ("GB_NOS", "THUNDERSTRM" in two variants, "CollisionStream",
// "BLOWNENGINE"), the scene event table whose functions choose them, and a
// speech event table with its bank for the speech channel.
#pragma once

#include "tools/DemoData.h"
#include "tools/SceneSpeechWriter.h"

#include <vector>

// The banks' ids and the interface ids of the demo's tables.
enum
{
    DEMO_NIS_FX_BANK = 0x10,
    DEMO_NIS_INTRO_BANK = 0x20,
    DEMO_NIS_SPEECH_BANK = 0x30,
    DEMO_NIS_INTERFACE_ID = 0x4E53,
    DEMO_NIS_SPEECH_INTERFACE_ID = 0x5350,
};

SceneSpeechDesc DemoSceneSpeechDesc();
// Appends "nisaudio.big", ".evt", ".idx" and ".csi".
void AppendDemoSceneSpeechFiles(std::vector<DemoFile> &files);
