/*
 * Plays registry entries as sets of layers, each layer one sound event, and connects the registry
 * to the audio data chunks. CreateStitchedSound makes the object, Start scales the volume and
 * starts a player for each layer, and repeated Update calls write volume and pitch into the
 * running events and free the players that have ended. Entries point into the chunk's payload, so
 * that payload has to stay in memory while sounds made from it are in use.
 */
#include "audio/stitch/StitchedSound.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/AudioRandom.h"
#include "audio/frontend/CsisNames.h"
#include "audio/frontend/SoundEventInstance.h"
#include "base/files/bChunk.h"

#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// Volume tables

static uint16_t sCollisionTable[STITCH_COLLISION_TABLE];
static uint16_t sWooshTable[STITCH_WOOSH_TABLE];

// Does its work on the first call only. The four collision levels repeat by index, so index 5
// takes level 1, 29204; the whoosh table is flat.
static void FillTables()
{
    static bool filled;
    if (filled) return;
    filled = true;
    static const uint16_t kCollisionLevels[4] = {26028, 29204, 32767, 23197};
    for (int i = 0; i < STITCH_COLLISION_TABLE; i++)
        sCollisionTable[i] = kCollisionLevels[i % 4];
    for (int i = 0; i < STITCH_WOOSH_TABLE; i++)
        sWooshTable[i] = 26028;
}

int StitchTableLevel(int category, int index)
{
    FillTables();
    if (category == 0 && index >= 0 && index < STITCH_COLLISION_TABLE) return sCollisionTable[index];
    if (category == 1 && index >= 0 && index < STITCH_WOOSH_TABLE) return sWooshTable[index];
    return 32767;
}

// ---------------------------------------------------------------------------
// Registry and chunk

StitchRegistry *GetStitchRegistry()
{
    return TheAudioManager != nullptr ? TheAudioManager->Stitches : nullptr;
}

// The result tells whose chunk it is, not whether anything was taken: it is 1 even when there is
// no registry to fill.
int LoadAudioDataChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AUDIO_DATA) return 0;
    StitchRegistry *registry = GetStitchRegistry();
    if (registry != nullptr) registry->Load(chunk->GetData(), chunk->GetSize());
    return 1;
}

int UnloadAudioDataChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_AUDIO_DATA) return 0;
    StitchRegistry *registry = GetStitchRegistry();
    if (registry != nullptr && AudioEnabledSetting != 0) registry->Clear();
    return 1;
}

// ---------------------------------------------------------------------------
// Layer players

static int32_t PitchWord(int32_t offset, int32_t fourth)
{
    // Wraps a negative sum into the 16-bit range: offset -100 with a fourth parameter of 0 gives
    // 65436. A sum below -65536 is not brought back into range here; the clamp in Start makes it
    // 0.
    return (offset + fourth + 65536) % 65536;
}

// Draws the random level and tone once per start. Level is kept so that Update scales the same
// drawn value for as long as the event lives.
void StitchLayerPlayer::Start(const StitchParams &params)
{
    if (Started != 0 || Layer == nullptr) return;
    const StitchLayerRecord &l = *Layer;
    Level = l.Level;
    if (l.LevelRange != 0) Level -= (int32_t)AudioRandom((uint32_t)(l.LevelRange < 0 ? -l.LevelRange : l.LevelRange));
    Tone = l.ToneBase;
    if (l.ToneRange != 0) Tone -= (int32_t)AudioRandom((uint32_t)(l.ToneRange < 0 ? -l.ToneRange : l.ToneRange));
    // Update rewrites words 2 and 4, so volume and pitch must keep those places. The tone is
    // scaled by what Third leaves of 4096: Third 1024 with Tone 4000 gives 0.75 * 4000 = 3000.
    const int32_t words[6] = {
        ClampWord(l.Class, 0, 16),
        ClampWord(l.Sample, 0, 127),
        ClampWord((int32_t)((int64_t)params.Volume * Level / 32768), 0, 32767),
        ClampWord((int32_t)((float)(4096 - params.Third) / 4096.0f * (float)Tone), 0, 8192),
        ClampWord(PitchWord(l.PitchOffset, params.Fourth), 0, 65536),
        ClampWord(l.DelayMs, 0, 4000),
    };
    SoundEventInstance *made = SoundEventInstance::Create(
        l.Class == 0 ? CSISNAME_AEMS_StichCollision : CSISNAME_AEMS_StichWoosh, words, 6);
    if (l.Class == 0) Collision = made;
    else Woosh = made;
    // Set even when no event could be made; the next Update then finds both pointers null and
    // releases the player.
    Started = 1;
}

void StitchLayerPlayer::Update(const StitchParams &params)
{
    const int64_t product = (int64_t)Level * params.Volume;
    // The limits are tested on the 64-bit product before it is narrowed: 2^30 shifted by 15 would
    // be 32768, one above the highest volume word.
    const int32_t volume = product < 0 ? 0 : (product >= (int64_t)1 << 30 ? 32767 : (int32_t)(product >> 15));
    const int32_t sum = (Layer != nullptr ? Layer->PitchOffset : 0) + params.Fourth + 65536;
    const int32_t pitch = sum < 0 ? 0 : (sum & 0xFFFF);
    bool ended = false;
    SoundEventInstance *both[2] = {Collision, Woosh};
    for (SoundEventInstance *e : both)
    {
        if (e == nullptr) continue;
        e->Words[2] = volume;
        e->Words[4] = pitch;
        e->Commit();
        if (e->State() <= 1) ended = true;
    }
    if (ended || (Collision == nullptr && Woosh == nullptr)) Release();
}

void StitchLayerPlayer::Release()
{
    SoundEventInstance::Release(Collision, true);
    SoundEventInstance::Release(Woosh, true);
    Collision = Woosh = nullptr;
    // A cleared Started is the sign for StitchedSound::Update to delete this player on its next
    // pass.
    Started = 0;
}

// ---------------------------------------------------------------------------
// Stitched sounds

StitchedSound *CreateStitchedSound(const StitchEntry *entry)
{
    if (entry == nullptr) return nullptr;
    void *memory = AudioPoolAlloc((int)sizeof(StitchedSound));
    return memory != nullptr ? new (memory) StitchedSound(entry) : nullptr;
}

void DestroyStitchedSound(StitchedSound *sound)
{
    AudioDelete(sound);
}

StitchedSound::~StitchedSound()
{
    for (StitchLayerPlayer *&p : Players)
    {
        AudioDelete(p);
        p = nullptr;
    }
}

// Copies the parameters with the table level already applied to the volume: 32767 at level 26028
// becomes 26027. The product is 64-bit so that it cannot overflow before the division.
static void TakeParams(StitchParams *out, const StitchParams &in, const StitchEntry *entry)
{
    *out = in;
    out->Volume = (int32_t)((int64_t)in.Volume *
                            StitchTableLevel(entry->Description->Category, entry->Description->TableIndex) / 32768);
}

void StitchedSound::Start(const StitchParams &params)
{
    if (Entry == nullptr) return;
    TakeParams(&Params, params, Entry);
    for (int i = 0; i < Entry->LayerCount; i++)
    {
        StitchLayerPlayer *p = AudioNew<StitchLayerPlayer>();
        // A layer without memory is left out and its slot stays null, while the others still play.
        if (p == nullptr) continue;
        p->Layer = &Entry->Layers[i];
        StitchParams layer = Params;
        layer.Volume = (int32_t)((int64_t)Params.Volume * Entry->Description->Volume / 32768);
        p->Start(layer);
        Players[i] = p;
    }
    Active = 1;
}

void StitchedSound::Update(const StitchParams *params)
{
    if (Active == 0) return;
    if (params != nullptr) TakeParams(&Params, *params, Entry);
    // Rebuilt on each pass: a player that was started on entry sets it again, even if it ends
    // during this pass. Its memory goes in the following pass, so the sound turns inactive one
    // Update after its last layer ends.
    Active = 0;
    for (StitchLayerPlayer *&p : Players)
    {
        if (p == nullptr) continue;
        if (p->Started != 0)
        {
            p->Update(Params);
            Active = 1;
        }
        else
        {
            AudioDelete(p);
            p = nullptr;
        }
    }
}
