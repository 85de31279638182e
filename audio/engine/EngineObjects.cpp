/*
 * Loads, starts and steers the engine sounds of player and opponent cars. AddBanks queues banks
 * and recordings, Init pushes the object onto a shared stack, and ServiceEngineObjectTable later
 * calls StartEngine on the top entry, one object per call. From then on UpdateEngine turns the
 * controllers' speeds, volumes and cutoffs into settings of the player's grain voices and into the
 * words of a "CAR" instance, which Post hands to the sound module. Both constructors empty the
 * shared stack, so the objects of a race must all be built before the first Init pushes one.
 */
#include <new>

#include "audio/engine/EngineObjects.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/SoundTrace.h"
#include "audio/banks/BankLoader.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/EngineTables.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/engine/EngineControllers.h"
#include "audio/frontend/CsisNames.h"
#include "audio/world/Reverb.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/streams/SampleQueue.h"
#include "medialib/sound/voices/Voices.h"

#include <cstdio>
#include <new>

uint8_t gSndEngineTrace = 0;

namespace
{

const char kEngineFolder[] = "sound\\Engine\\";

struct EngineObjectTable
{
    CARSFX_EngineBase *Entries[ENGINE_OBJECT_TABLE_SIZE];
    // -1 marks the empty table; otherwise entries 0 to Top are waiting and the one at Top is next
    // to start.
    int32_t Top = -1;
};
EngineObjectTable sTable;
int32_t sAIOffsetCounter = 0;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Runs when a queued read finishes. StartEngine passes over a layer whose flag is still 0, whether
// its read failed or is pending.
void LayerLoaded(void *argument, int failed)
{
    ((EngineLayer *)argument)->Loaded = failed == 0 ? 1 : 0;
}

} // namespace

// Level 20000 becomes -12767, and the module's CarTick adds 32767 to get 20000 back.
int32_t SndAttenuation(int32_t v)
{
    if (v >= 32768) return 0;
    if (v < 0) return -32767;
    return v - 32767;
}

// ---------------------------------------------------------------------------
// The "CAR" instance

bool EngineCarInstance::Create(int32_t engineId, int32_t word12)
{
    // Create and Post hand over the whole block, so values left from an earlier use must be
    // cleared.
    for (int32_t &w : Words)
        w = 0;
    Words[0] = Clamp(engineId, 0, 60);
    Words[12] = Clamp(word12, 0, 2);
    return CreateNamed(CSISNAME_CAR);
}

// Instance is overwritten without a release, so an instance already held must be let go of first.
bool EngineCarInstance::CreateNamed(int nameId)
{
    Instance = CsisCreateNamed(GetCsisName(nameId), Words);
    return Instance != nullptr;
}

void EngineCarInstance::Post()
{
    if (Instance != nullptr) CsisPostLocked(Instance, Words);
}

// Clearing the pointer turns a second Release or a late Post into a no-op and makes RefCount give
// 0.
void EngineCarInstance::Release()
{
    if (Instance != nullptr) CsisReleaseLocked(Instance);
    Instance = nullptr;
}

int32_t EngineCarInstance::RefCount() const
{
    if (Instance == nullptr) return 0;
    int32_t count = 0;
    CsisLock();
    CsisGetRefCount(Instance, &count);
    CsisUnlock();
    return count;
}

// ---------------------------------------------------------------------------
// The engine object table

void ClearEngineObjectTable()
{
    // Forgets the waiting objects without deleting them; the table does not own them.
    sTable = EngineObjectTable();
}

bool PushEngineObject(CARSFX_EngineBase *object)
{
    // With ten entries Top is 9, and 9 + 1 reaches the size, so an eleventh push is refused.
    if (object == nullptr || sTable.Top + 1 >= ENGINE_OBJECT_TABLE_SIZE) return false;
    sTable.Entries[++sTable.Top] = object;
    return true;
}

int EngineObjectCount()
{
    return sTable.Top + 1;
}

void ServiceEngineObjectTable()
{
    if (sTable.Top < 0) return;
    CARSFX_EngineBase *top = sTable.Entries[sTable.Top];
    // Read before StartEngine, which sets the instance. If the count is 5 right after the start,
    // the object stays on top for this call; the next call sees it as started and pops it.
    const bool startedBefore = top->Car.Instance != nullptr;
    if (!startedBefore) top->StartEngine();
    // An object whose instance could not be made counts as started. An
    // instance keeps a reference of every loaded bank's module instance of its
    // class until it is let go of, so with several engine banks loaded its
    // count never falls to 3: an object started on an earlier frame makes way
    // all the same, or every engine below it would never start.
    if (top->Car.Instance == nullptr || startedBefore || top->Car.RefCount() <= 3) sTable.Entries[sTable.Top--] = nullptr;
}

void ResetAIEngineOffsets()
{
    sAIOffsetCounter = 0;
}

// ---------------------------------------------------------------------------
// The common part

ZJXCar *CARSFX_EngineBase::CarSound() const
{
    return static_cast<ZJXCar *>(CarState);
}

void CARSFX_EngineBase::Init()
{
    PushEngineObject(this);
    if (SFXCTL_3DObjPos *p = Position()) p->DopplerSource = POS_DOPPLER_CAMERA;
}

static int32_t EngineIdOf(const ZJXCar *s)
{
    return s != nullptr && s->EngineSet != nullptr ? s->EngineSet->EngineId : 0;
}

static bool GameModeFour()
{
    return !PlayerPlaysRacingBank();
}

bool PlayerPlaysRacingBank()
{
    // Without an audio manager the racing bank is assumed.
    return TheAudioManager == nullptr || TheAudioManager->Mode != AUDIO_MODE_SPECIAL;
}

// ---------------------------------------------------------------------------
// CARSFX_PlayerEngine

CARSFX_PlayerEngine::CARSFX_PlayerEngine()
{
    ClearEngineObjectTable();
}

CARSFX_PlayerEngine::~CARSFX_PlayerEngine()
{
    // The players go before the sound library's queues can be reused.
    for (EngineLayer &l : Layers)
    {
        if (l.Player != nullptr)
        {
            if (l.Voice >= 0)
            {
                SndLock();
                SndQueueStop(l.Player->Queue);
                SndUnlock();
            }
            // The player was built by placement new in pool memory, so its destructor is called by
            // hand before the block is freed. PlayerMemory is freed after it, because the player
            // was constructed on that memory.
            l.Player->~GinPlayer();
            AudioPoolFree(l.Player);
        }
        AudioDelete(l.Data);
        AudioPoolFree(l.PlayerMemory);
        l = EngineLayer();
    }
    Car.Release();
}

int CARSFX_PlayerEngine::GetRequiredController(int i) const
{
    static const int kRequired[4] = {SFXCTL_INDEX_ENGINE, SFXCTL_INDEX_HYBRID, SFXCTL_INDEX_TUNNEL, SFXCTL_INDEX_CAR_POS};
    return i >= 0 && i < 4 ? kRequired[i] : -1;
}

int CARSFX_PlayerEngine::LayerCount() const
{
    return EngineLayerCount(CarSound());
}

int CARSFX_PlayerEngine::CarIndex() const
{
    return CarState != nullptr && CarState->Slot == 1 ? 1 : 0;
}

void CARSFX_PlayerEngine::AddBanks()
{
    ZJXCar *s = CarSound();
    if (s == nullptr || s->EngineSet == nullptr) return;
    const EngineSetRecord &set = *s->EngineSet;
    const bool four = GameModeFour();
    // The bank kind chosen here must agree with the word 12 that StartEngine passes, since the
    // module ends an instance whose bank kind differs.
    AddAudioBank(1, four ? 1 : 0, four ? set.AlternateBankName : set.RacingBank, kEngineFolder);
    for (int layer = 0; layer < LayerCount(); layer++)
    {
        // A second layer is counted just when EngineExtra is present, so it can be read here
        // without a test.
        const char *file = layer == 0 ? set.SampleFile : s->EngineExtra->DecelFile;
        char path[96];
        std::snprintf(path, sizeof(path), "%s%s", kEngineFolder, file);
        EngineLayer &l = Layers[layer];
        const int size = bFileSizeByName(path);
        if (size <= 0 || TheAudioManager == nullptr) continue;
        // Each car has two slots: car index 1 with layer 1 uses slot 3. The buffer stays in the
        // manager's slot when the engine object goes, so the file of an earlier load is freed here
        // before the new one is allocated.
        void *&slot = TheAudioManager->EngineFiles[CarIndex() * 2 + layer];
        AudioPoolFree(slot);
        slot = AudioPoolAllocNamed(size, "engine file");
        if (slot == nullptr) continue;
        l.FileSize = size;
        // Cleared before the read is queued, so that the result set by the callback is not
        // overwritten.
        l.Loaded = 0;
        AddQueuedFile(slot, path, 0, size, LayerLoaded, &l);
    }
}

// Data, player memory, player and voice are each made just where they are absent, so a repeated
// call keeps what a layer already has and retries what failed.
void CARSFX_PlayerEngine::StartEngine()
{
    ZJXCar *s = CarSound();
    const int layers = LayerCount();
    for (int layer = 0; layer < layers && TheAudioManager != nullptr; layer++)
    {
        EngineLayer &l = Layers[layer];
        const void *file = TheAudioManager->EngineFiles[CarIndex() * 2 + layer];
        if (l.Loaded == 0 || file == nullptr) continue;
        if (l.Data == nullptr) l.Data = AudioNew<GinData>();
        const int memory = GinPlayerMemorySize();
        if (l.PlayerMemory == nullptr) l.PlayerMemory = AudioPoolAllocNamed(memory, "engine player");
        if (l.Data == nullptr || l.PlayerMemory == nullptr) continue;
        if (l.Player == nullptr)
        {
            void *at = AudioPoolAlloc((int)sizeof(GinPlayer));
            if (at == nullptr) continue;
            l.Player = new (at) GinPlayer(l.PlayerMemory, memory);
        }
        // A refused file leaves the layer unbound: its Start gives -1.
        if (l.Data->Parse((const uint8_t *)file, (size_t)l.FileSize) && l.Player->Bind(l.Data))
        {
            l.TopSpeed = l.Data->MaxSpeed;
            l.BottomSpeed = l.Data->MinSpeed;
        }
        if (l.Voice < 0) l.Voice = l.Player->Start(l.BottomSpeed);
    }
    // A two-layer engine needs both voices. With one missing, UpdateEngine leaves the voices alone
    // but still posts the "CAR" words.
    Active = Layers[0].Voice >= 0 && (layers < 2 || Layers[1].Voice >= 0) ? 1 : 0;
    Car.Create(EngineIdOf(s), GameModeFour() ? 0 : 1);
    Status = (uint16_t)Car.RefCount();
}

void CARSFX_PlayerEngine::UpdateEngine()
{
    SFXCTL_HybridMotor *h = Hybrid();
    SFXCTL_Engine *e = EngineCtl();
    if (h == nullptr || e == nullptr) return;
    float r = h->RecordingSpeed;
    PitchScale = 1.0f;
    const int mix = GetMixVolume(0);
    if (Active != 0)
    {
        float pitch = 1.0f;
        // Below the recording's lowest speed the grain player is held at that speed and the voice
        // is pitched down for the rest. With a bottom of 2000 and r at 1500, pitch is 0.75,
        // LastPitch 3072 and the target 2000.
        if (Layers[0].BottomSpeed > 0.0f && r < Layers[0].BottomSpeed)
        {
            pitch = r / Layers[0].BottomSpeed;
            r = Layers[0].BottomSpeed;
        }
        const int32_t volumes[ENGINE_LAYERS] = {h->Layer0Volume, h->Layer1Volume};
        LastPitch = (int32_t)(pitch * PitchScale * 4096.0f);
        LastTarget = r;
        for (int layer = 0; layer < LayerCount(); layer++)
        {
            EngineLayer &l = Layers[layer];
            if (l.Voice < 0) continue;
            // Two 15-bit levels multiplied and shifted by 23 leave a 7-bit volume: 32767 * 32767
            // >> 23 is 127. The product is taken in 64 bits because a volume can exceed 32767
            // during a shift swell.
            const int32_t volume = Clamp((int32_t)(((int64_t)volumes[layer] * mix) >> 23), 0, 127);
            LastVolumes[layer] = (int16_t)volume;
            SndLock();
            SndSetVoiceVolume(l.Voice, volume);
            SndSetVoicePan(l.Voice, GetMixPan(0), 0);
            SndSetVoicePitch(l.Voice, LastPitch);
            SndSetVoiceLowPass(l.Voice, (int)h->VoiceCutoff);
            // The reverb: the dry level B and the send A to effect bus 0.
            SndSetVoiceLevel(l.Voice, Clamp(gSndReverb.Output[1] >> 8, 0, 127));
            SndSetVoiceSend(l.Voice, 0, Clamp((int32_t)(((int64_t)mix * gSndReverb.Output[0]) >> 23), 0, 127));
            SndUnlock();
            l.Player->SetTarget(r, 60);
        }
        const GinPlayer *p = Layers[0].Player;
        const float length = p != nullptr && p->Data != nullptr && p->Rate != 0 ? p->Data->CycleLength(p->CycleIndex) : 0.0f;
        // Rate over cycle length is cycles per second, and 120 turns that into engine speed: a
        // rate of 48000 and a length of 1920 give 25 cycles and a speed of 3000, or 2250 at pitch
        // 0.75.
        ReportedSpeed = length > 0.0f ? pitch * 120.0f * (float)p->Rate / length : 0.0f;
        if (gSndEngineTrace != 0) SndTraceValue("ENGINE", CarIndex() + 1, ReportedSpeed);
    }
    int32_t *w = Car.Words;
    // While Active is 0, ReportedSpeed keeps its last value. If that is the initial 0,
    // EngineLoopPitch plays the loop as at speed 1000.
    w[1] = Clamp((int32_t)ReportedSpeed, 0, 10000);
    w[3] = Clamp((int32_t)(e->GetLoad() * 10.24f), 0, 1024);
    // Mix 32767 and registry volume 16384 give level 16383, posted as -16384.
    w[4] = w[5] = SndAttenuation((int32_t)(((int64_t)mix * h->RegistryVolume) >> 15));
    w[13] = SndAttenuation(gSndReverb.Output[3]);
    w[14] = Clamp((int32_t)(((int64_t)mix * gSndReverb.Output[2]) >> 15), 0, 32767);
    w[15] = Clamp(GetMixPan(0), 0, 65536);
    w[17] = Clamp((int32_t)e->EngineLevel, 0, 1024);
    w[21] = Clamp((int32_t)e->Cutoff, 0, 25000);
    // CarTick adds this level to its volume when word 12 is set, so the registry loop takes over
    // while the limiter fades the layers.
    w[25] = Clamp((int32_t)(((int64_t)mix * h->ReferenceVolume) >> 15), 0, 32767);
    Car.Post();
}

// ---------------------------------------------------------------------------
// CARSFX_AIEngine

CARSFX_AIEngine::CARSFX_AIEngine()
{
    ClearEngineObjectTable();
    // Successive opponents get the offsets -200, -100, 0, 100, 200 and -300, then the cycle
    // repeats, so that cars sharing a bank do not sound in unison.
    sAIOffsetCounter = (sAIOffsetCounter + 100) % 600;
    SpeedOffset = sAIOffsetCounter - 300;
}

int CARSFX_AIEngine::GetRequiredController(int i) const
{
    return i == 0 ? SFXCTL_INDEX_ENGINE : (i == 1 ? SFXCTL_INDEX_CAR_POS : -1);
}

void CARSFX_AIEngine::AddBanks()
{
    ZJXCar *s = CarSound();
    if (s == nullptr || s->EngineSet == nullptr) return;
    SndAddEngineSlot(s->EngineSetIndex);
    AddAudioBank(1, 1, s->EngineSet->AlternateBankName, kEngineFolder);
}

void CARSFX_AIEngine::StartEngine()
{
    // Word 12 is 0 to match the alternate bank requested in AddBanks.
    Car.Create(EngineIdOf(CarSound()), 0);
    Status = (uint16_t)Car.RefCount();
}

void CARSFX_AIEngine::UpdateEngine()
{
    ZJXCar *s = CarSound();
    SFXCTL_Engine *e = EngineCtl();
    if (s == nullptr || e == nullptr || s->EngineSet == nullptr) return;
    const EngineSetRecord &set = *s->EngineSet;
    // Maps the range 1000..10000 onto the set's own range: with 2000 to 8000, speed 5500 gives
    // 5000.
    const float mapped = set.BottomSpeed + (e->GetSpeed() - 1000.0f) / 9000.0f * (set.TopSpeed - set.BottomSpeed);
    const int mix = GetMixVolume(0);
    Outputs[0] = mix;
    int32_t *w = Car.Words;
    w[1] = Clamp((int32_t)mapped, 0, 10000);
    w[3] = Clamp((int32_t)(e->GetLoad() * 10.24f), 0, 1024);
    w[4] = w[5] = SndAttenuation((int32_t)(((int64_t)mix * (int64_t)e->Volume) >> 15));
    const float doppler = Position() != nullptr ? Position()->DopplerPitch(2) : 1.0f;
    // The offset is scaled around a base of 16000 and the base then taken off. Offset 100 stays
    // 100 at doppler 1.0 and becomes 4125 at 1.25, as 16100 * 1.25 is 20125.
    w[16] = Clamp((int32_t)(doppler * (float)(SpeedOffset + 16000) - 16000.0f), -16383, 16383);
    w[15] = Clamp(GetMixPan(0), 0, 65536);
    w[17] = Clamp((int32_t)e->EngineLevel, 0, 1024);
    w[21] = Clamp((int32_t)e->Cutoff, 0, 25000);
    Car.Post();
    Status = (uint16_t)Car.RefCount();
}
