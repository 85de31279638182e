#include "tools/DemoSceneSpeech.h"

#include "base/StringHash.h"

// A slot on a bank whose entries take their accepted values from the given
// arguments (1-based, 0 for an entry that accepts nothing).
static SpeechAlternativeDesc SlotOn(uint16_t bank, std::vector<uint8_t> sources)
{
    SpeechAlternativeDesc alternative;
    SpeechSlotDesc slot;
    slot.Bank = bank;
    for (uint8_t source : sources)
    {
        SpeechEntryDesc entry;
        entry.Source = source;
        if (source == 0) entry.Mask = 0;
        slot.Entries.push_back(entry);
    }
    alternative.Slots.push_back(slot);
    return alternative;
}

static SpeechEventDesc EventOf(SpeechAlternativeDesc alternative, uint8_t arguments)
{
    SpeechEventDesc event;
    event.ArgumentCount = arguments;
    event.Alternatives.push_back(alternative);
    return event;
}

SceneSpeechDesc DemoSceneSpeechDesc()
{
    SceneSpeechDesc desc;
    // The event streams: feature 0 is the stream (the bit of the first
    // argument), feature 1 its variant (the bit of the second).
    SceneBankDesc fx;
    fx.Key = bStringHash("NIS_SoundFX");
    fx.Id = DEMO_NIS_FX_BANK;
    fx.FeatureCount = 2;
    fx.Phrases = {
        {SceneToneStream(40, 30, 6000), {0, 2}},   // "GB_NOS"
        {SceneToneStream(30, 12, 9000), {1, 3}},   // "CollisionStream"
        {SceneToneStream(60, 90, 7000), {2, 0}},   // "THUNDERSTRM", light rain
        {SceneToneStream(80, 120, 9000), {2, 1}},  // "THUNDERSTRM", heavy rain
        {SceneToneStream(50, 8, 8000), {3, 4}},    // "BLOWNENGINE"
    };
    SceneBankDesc intro;
    intro.Key = bStringHash("NIS_Intro");
    intro.Id = DEMO_NIS_INTRO_BANK;
    intro.Phrases = {{SceneToneStream(150, 50, 5000), {0}}};   // "IntroNis01"
    SceneBankDesc speech;
    speech.Key = bStringHash("NIS_Speech");
    speech.Id = DEMO_NIS_SPEECH_BANK;
    speech.Channel = 0;
    speech.Phrases = {{SceneToneStream(25, 40, 6000), {0}}};
    desc.Banks = {fx, intro, speech};

    SceneTableDesc scene;
    scene.Kind = 1;
    scene.Table.Byte8 = 'N';
    scene.Table.Byte9 = 'I';
    scene.Table.Events = {
        EventOf(SlotOn(DEMO_NIS_FX_BANK, {1, 2}), 2),    // 0 "SoundFX_Select" (stream, variant)
        EventOf(SlotOn(DEMO_NIS_INTRO_BANK, {1}), 3),    // 1 "NIS_Select_Start" (scene, mode, camera)
        EventOf(SlotOn(DEMO_NIS_INTRO_BANK, {0}), 3),    // 2 "NIS_Select_End": no ending scenes
        EventOf(SlotOn(DEMO_NIS_INTRO_BANK, {0}), 3),    // 3 "NIS_Select_Crowd": no crowd
    };
    scene.Table.InterfaceId = DEMO_NIS_INTERFACE_ID;
    scene.Table.Calls = {{kSceneFunctionNames[0], 1}, {kSceneFunctionNames[1], 2}, {kSceneFunctionNames[2], 3},
                         {kSceneFunctionNames[3], 0}};
    SceneTableDesc remarks;
    remarks.Kind = 0;
    remarks.Table.Byte8 = 'S';
    remarks.Table.Byte9 = 'P';
    remarks.Table.Events = {EventOf(SlotOn(DEMO_NIS_SPEECH_BANK, {1}), 1)};
    remarks.Table.InterfaceId = DEMO_NIS_SPEECH_INTERFACE_ID;
    remarks.Table.Calls = {{"Speech_Remark", 0}};
    desc.Tables = {scene, remarks};

    desc.InterfaceId = DEMO_NIS_INTERFACE_ID;
    desc.Functions = {kSceneFunctionNames[0], kSceneFunctionNames[1], kSceneFunctionNames[2], kSceneFunctionNames[3]};
    return desc;
}

void AppendDemoSceneSpeechFiles(std::vector<DemoFile> &files)
{
    SceneSpeechFiles f = WriteSceneSpeech(DemoSceneSpeechDesc());
    files.push_back({"sound\\NIS\\nisaudio.big", std::move(f.Big)});
    files.push_back({"sound\\NIS\\nisaudio.evt", std::move(f.Events)});
    files.push_back({"sound\\NIS\\nisaudio.idx", std::move(f.Index)});
    files.push_back({"sound\\NIS\\nisaudio.csi", std::move(f.Csi)});
}
