/*
 * Prebuilt lists of slot settings drive one view's effects. Each frame UpdateViewEffects lends the
 * inputs to the effects object, lets Advance retire last frame's short-lived slots, then applies
 * lists through SetSlot, whose callbacks compute the parameters from those inputs. The lists are
 * shared by all views and filled once, while slots, blocks and counters belong to each
 * ViewEffects.
 */
#include "world/scenery/ViewEffects.h"

#include <cstring>

static ViewEffectList sLists[VIEW_EFFECT_LISTS];
static bool sListsReady;

// The callers keep a list within VIEW_EFFECT_LIST_CAPACITY: nitrous gets three entries, time of
// day one.
static void AddToList(ViewEffectList &list, int slot, int kind, ViewEffectCallback callback, float strength)
{
    const int i = list.Count++;
    list.Slots[i] = slot;
    list.Kinds[i] = kind;
    list.Callbacks[i] = callback;
    std::memset(list.Parameters[i], 0, sizeof(list.Parameters[i]));
    list.Parameters[i][VIEW_EFFECT_STRENGTH] = strength;
}

void InitViewEffectLists()
{
    if (sListsReady)
        return;
    sListsReady = true;
    std::memset(sLists, 0, sizeof(sLists));
    ViewEffectList &nitrous = sLists[VIEW_EFFECT_LIST_NITROUS];
    AddToList(nitrous, 1, 1, nullptr, 1.0f);
    AddToList(nitrous, 4, 2, NitrousEffectCallback, 0.0f);
    AddToList(nitrous, 5, 2, NitrousEffectCallback, 0.0f);
    ViewEffectList &timeOfDay = sLists[VIEW_EFFECT_LIST_TIME_OF_DAY];
    AddToList(timeOfDay, 3, 2, TimeOfDayCallback, 0.0f);
    // A starting value only: TimeOfDayCallback overwrites it whenever inputs are present.
    timeOfDay.Parameters[0][0] = 0.5f;
}

const ViewEffectList *GetViewEffectList(int list)
{
    InitViewEffectLists();
    return list >= 0 && list < VIEW_EFFECT_LISTS ? &sLists[list] : nullptr;
}

ViewEffects::ViewEffects()
{
    std::memset((void *)this, 0, sizeof(*this));
    InitViewEffectLists();
}

void ViewEffects::Advance(float dt)
{
    Elapsed += dt;
    for (int i = 0; i < VIEW_EFFECT_SLOTS; i++)
    {
        ViewEffectSlot &s = Slots[i];
        if (!s.Active)
            continue;
        // Kinds 0 and 2 live until the next Advance unless set again; kind 1 stays on until its
        // list is cleared; kind 3 runs its callback on each step.
        if (s.Kind == 0 || s.Kind == 2)
            s.Active = false;
        else if (s.Kind == 3 && Callbacks[i] != nullptr)
            Callbacks[i](this, i);
        s.Steps++;
    }
}

void ViewEffects::SetSlot(int slot, const float *parameters, ViewEffectCallback callback, bool replace, int kind)
{
    if (slot < 0 || slot >= VIEW_EFFECT_SLOTS)
        return;
    float *block = Parameters[slot];
    int32_t &counter = BlendCounters[slot];
    if (replace)
    {
        std::memcpy(block, parameters, sizeof(Parameters[slot]));
        counter = 1;
    }
    else
    {
        // Running mean with c earlier samples: at counter 1 old and new weigh 1/2 each, at counter
        // 2 the new one weighs 1/3 and the old 2/3.
        const float c = (float)counter;
        for (int k = 0; k < 5; k++)
            block[k] = parameters[k] * (1.0f / (c + 1.0f)) + block[k] * (c / (c + 1.0f));
        counter++;
    }
    // Past 5 the counter returns to 0, so the next blend gives the old values no weight and starts
    // a new mean.
    if (counter > 5)
        counter = 0;
    ViewEffectSlot &s = Slots[slot];
    s.Active = true;
    Callbacks[slot] = callback;
    // The callback runs at once and stores the kind itself; the kind argument counts only without
    // a callback or when the slot was of kind 3.
    if (callback != nullptr && s.Kind != 3)
        callback(this, slot);
    else
        s.Kind = kind;
    // Tested after the callback, which may have just computed the strength.
    if (s.Kind != 3 && block[VIEW_EFFECT_STRENGTH] < 0.01f)
        s.Active = false;
}

void ViewEffects::ApplyList(int list)
{
    const ViewEffectList *l = GetViewEffectList(list);
    if (l == nullptr)
        return;
    for (int i = 0; i < l->Count; i++)
        SetSlot(l->Slots[i], l->Parameters[i], l->Callbacks[i], true, l->Kinds[i]);
}

void ViewEffects::ClearList(int list)
{
    const ViewEffectList *l = GetViewEffectList(list);
    if (l == nullptr)
        return;
    for (int i = 0; i < l->Count; i++)
        Slots[l->Slots[i]].Active = false;
}

void NitrousEffectCallback(ViewEffects *effects, int slot)
{
    const float m = effects->Inputs != nullptr ? effects->Inputs->NitrousFraction : 0.0f;
    // Maps 0.85..2.0 to 0..1: 1.425 gives 0.5, and 0.85 or less gives 0, which makes SetSlot
    // switch the slot off.
    effects->Parameters[slot][VIEW_EFFECT_STRENGTH] = m > 0.85f ? (m - 0.85f) / 1.15f : 0.0f;
    effects->Slots[slot].Kind = 2;
}

void TimeOfDayCallback(ViewEffects *effects, int slot)
{
    const ViewEffectInputs *in = effects->Inputs;
    if (in == nullptr)
        return;
    const float f = in->TimeOfDay;
    float *block = effects->Parameters[slot];
    for (int k = 0; k < VIEW_EFFECT_SKY_VALUES; k++)
        block[k] = (1.0f - f) * in->SkySecond[k] + f * in->SkyFirst[k];
    // Must follow the loop, which has just written a blended sky value here.
    block[3] = 128.0f;
    effects->Slots[slot].Kind = 2;
}

void UpdateViewEffects(ViewEffects *effects, const ViewEffectInputs &inputs)
{
    effects->Inputs = &inputs;
    // Advance comes first, as it would switch off the kind 2 slots applied below. A fixed
    // thirtieth of a second is counted per call.
    effects->Advance(1.0f / 30.0f);
    effects->ApplyList(VIEW_EFFECT_LIST_TIME_OF_DAY);
    // Slot 1 is of kind 1 and needs this clear to go off. With a level but no boost neither branch
    // runs: slots 4 and 5 lapse in Advance while slot 1 keeps its state.
    if (inputs.NitrousLevel == 0 || inputs.Stopped)
        effects->ClearList(VIEW_EFFECT_LIST_NITROUS);
    else if (inputs.NitrousLevel >= 1 && inputs.NitrousLevel <= 3 && inputs.Boost > 0.0f)
        effects->ApplyList(VIEW_EFFECT_LIST_NITROUS);
    // The inputs are borrowed for this call only.
    effects->Inputs = nullptr;
}
