#include "audio/states/SFX_Common.h"

#include "audio/AudioManager.h"
#include "audio/banks/BankLoader.h"
#include "audio/frontend/CsisNames.h"
#include "audio/frontend/SoundEventInstance.h"

static const char kInGameGlobal[] = "sound\\IG_Global\\";

SFX_Common::~SFX_Common()
{
    SoundEventInstance::Release(Camera, true);
}

// STAND-IN: the main-memory effects bank ("FX_MAIN_MEM_MB.abk", kind 6) is listed only for races
// whose set-up asks for it; the race set-up has no such flag yet, so it is never listed.
void SFX_Common::AddBanks()
{
    AddAudioBank(0, AUDIO_BANK_KIND_MAIN_LOW, "FE_COMMON_MB.abk", kAudioGlobalFolder);
    AddAudioBank(7, AUDIO_BANK_KIND_MAIN_LOW, "MB_Stich_Collision.abk", kInGameGlobal);
    AddAudioBank(7, AUDIO_BANK_KIND_MAIN_LOW, "MB_Stitch_Whoosh.abk", kInGameGlobal);
    AddAudioBank(9, AUDIO_BANK_KIND_MAIN_LOW, "ENV_COMMON_MB.abK", kInGameGlobal);
    AddAudioBank(11, AUDIO_BANK_KIND_MAIN_LOW, "FX_Misc_MB.abk", kInGameGlobal);
    AddAudioBank(11, AUDIO_BANK_KIND_MAIN_LOW, "TRAFFIC_MB.abk", kInGameGlobal);
}

void SFX_Common::Update(float)
{
    AudioManager *m = TheAudioManager;
    if (m == nullptr || m->CameraEffectRequest == 0) return;
    m->CameraEffectRequest = 0;
    SoundEventInstance::Release(Camera, true);
    SetCsisAllocationTag("AUD: CameraSFX");
    const int32_t words[7] = {};
    Camera = SoundEventInstance::Create(CSISNAME_FX_Camera, words, 7);
}

void SFX_Common::UpdateParams()
{
    if (Camera == nullptr) return;
    if (Camera->State() <= 1)
    {
        SoundEventInstance::Release(Camera, true);
        Camera = nullptr;
        return;
    }
    Camera->Words[0] = ClampWord(GetMixVolume(0), 0, 32767);
    Camera->Commit();
}
