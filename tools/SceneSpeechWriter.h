// Writes the scene-speech files of the "sound\NIS\" folder: the stream file
// (each phrase a stream of its own, 256-byte aligned), the event data (the
// speech event tables, the sorted key table and the speech banks), the index
// and the interface table of the scene functions.
#pragma once

#include "tools/SpeechDataWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// A phrase: its stream ("SCHl" .. "SCEl") and its feature values.
struct ScenePhraseDesc
{
    std::vector<uint8_t> Stream;
    std::vector<uint8_t> Features;
};

// A speech bank whose phrases live in the stream file, and the channel that plays it.
struct SceneBankDesc
{
    uint32_t Key = 0;
    uint16_t Id = 0;
    uint32_t Channel = 1;     // 0 speech, 1 scene
    int FeatureCount = 1;
    std::vector<ScenePhraseDesc> Phrases;
};

struct SceneTableDesc
{
    SpeechTableDesc Table;
    uint32_t Kind = 1;        // the speech library's kind: the channel of its events
};

struct SceneSpeechDesc
{
    std::vector<SceneBankDesc> Banks;
    std::vector<SceneTableDesc> Tables;
    // The interface table's id and the functions it declares.
    uint16_t InterfaceId = 0;
    std::vector<std::string> Functions;
};

struct SceneSpeechFiles
{
    std::vector<uint8_t> Big;      // "nisaudio.big"
    std::vector<uint8_t> Events;   // "nisaudio.evt"
    std::vector<uint8_t> Index;    // "nisaudio.idx"
    std::vector<uint8_t> Csi;      // "nisaudio.csi"
};

SceneSpeechFiles WriteSceneSpeech(const SceneSpeechDesc &desc);

// The scene functions' names in the order the event-stream player uses.
extern const char *const kSceneFunctionNames[4];
// A mono 16-bit stream of `chunks` data chunks of 441 frames at 22050 Hz
// holding a square wave of the given half-period in frames.
std::vector<uint8_t> SceneToneStream(int chunks, int halfPeriod, int16_t amplitude);
