/*
 * Ties sound objects and controllers to their class records and to the state that owns them. The
 * name and class index both come from the virtual GetClassRecord, and Attach uses that index
 * twice, to check a controller against the required list and as its slot in Attached. The rest
 * reads mixer output words and limits levels, with car objects silenced in two race coordinator
 * states.
 */
#include "audio/states/SndBase.h"

#include "audio/states/SndClassRegistry.h"
#include "audio/states/SoundStates.h"
#include "base/core/PrintChannels.h"
#include "race/coordinator/RaceCoordinator.h"

const char *SndBase::GetClassName() const
{
    const SndClassRecord *r = GetClassRecord();
    return r != nullptr ? r->Name : "";
}

int SndBase::ClassIndex() const
{
    const SndClassRecord *r = GetClassRecord();
    return r != nullptr ? SndClassIndex(r->TypeId) : -1;
}

void SndBase::Attach(SndBase *controller)
{
    const int index = controller != nullptr ? controller->ClassIndex() : -1;
    // Ends only on a negative answer, so an override of GetRequiredController must close its list
    // with one. A null controller has index -1, matches nothing and ends in the message.
    for (int i = 0;; i++)
    {
        const int wanted = GetRequiredController(i);
        if (wanted < 0) break;
        if (wanted == index && index < SND_MAX_ATTACHED)
        {
            Attached[index] = controller;
            return;
        }
    }
    SysPrint(1, "Tried to Attach the Wrong SFXCTL Type!!!!\n");
}

void SFXCTL::Update(float dt)
{
    if (Running == 0) return;
    RunTime += dt;
    LastDt = dt;
}

void SFXCTL::SetOwner(CSTATE_Base *state)
{
    Owner = state;
    CarState = state != nullptr && state->Kind >= 1 && state->Kind <= 3 ? state : nullptr;
}

int SFXObj::GetMixVolume(int i) const
{
    if (i < 0 || i >= SND_MIX_OUTPUTS || MixOutputs[i] == nullptr) return 0;
    // A word of 0x40007FFF gives volume 32767 here and pan 16384 in GetMixPan; neither reads bit
    // 15.
    return (int)(*MixOutputs[i] & 0x7FFF);
}

int SFXObj::GetMixPan(int i) const
{
    if (i < 0 || i >= SND_MIX_OUTPUTS || MixOutputs[i] == nullptr) return 0;
    return (int)(*MixOutputs[i] >> 16);
}

static int ClampLevel(int *value)
{
    if (*value < 1) *value = 0;
    else if (*value > 32767) *value = 32767;
    return *value;
}

int SFXObj::ClampOutput(int *value) const
{
    return ClampLevel(value);
}

void CARSFX_Base::SetOwner(CSTATE_Base *state)
{
    Owner = state;
    // Kind 3 is left out, unlike in SFXCTL::SetOwner, so CarState is then null although Owner is
    // set.
    CarState = state != nullptr && (state->Kind == 1 || state->Kind == 2) ? state : nullptr;
    OwnerSet = 1;
}

int CARSFX_Base::ClampOutput(int *value) const
{
    const int coordinator = SndRaceCoordinatorState();
    if (coordinator == 3 || coordinator == 7)
    {
        *value = 0;
        return 0;
    }
    return ClampLevel(value);
}

int SndRaceCoordinatorState()
{
    return TheRaceCoordinator != nullptr ? (int)TheRaceCoordinator->State : -1;
}
