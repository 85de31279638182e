/*
 * Forwards evaluation to child channels after changing the times or choosing who plays. The wrap
 * channel folds each time into its range before passing it on, the switch picks a child by the
 * later time and shifts times to that child's start, and the list hands the same arguments to each
 * child in turn. A missing child is skipped, or reported as false where the call returns a result.
 * All children of one call write into the same pose, so a later child overrides an earlier one
 * where both write.
 */
#include "gfxlib/animation/WrapperChannels.h"

#include "gfxlib/animation/AnimChannelClasses.h"

namespace ZJGL
{

float WrapChannel::Wrap(float t) const
{
    // Both limits are kept as they are: with a range of 10 to 20, a time of 20 stays 20 and does
    // not become 10.
    if (t > End)
    {
        const float r = t - End;
        // Whole periods are removed before the rest is added to Start. For 35 in a range of 10 to
        // 20, r is 15, n is 1 and the result is 10 + 5 = 15. Length is a divisor and must not be
        // zero.
        const int32_t n = AnimFrameOf(r / Length);
        return Start + (r - n * Length);
    }
    if (t < Start)
    {
        const float r = Start - t;
        const int32_t n = AnimFrameOf(r / Length);
        // Times before Start count back from End: 7 lies 3 below 10 and becomes 17.
        return End - (r - n * Length);
    }
    return t;
}

static void WrapEvaluateRange(AnimChannel *channel, float t0, float t1, AnimPose *out)
{
    const WrapChannel *wrap = (const WrapChannel *)channel;
    // The two ends are folded separately, so a range crossing End arrives reversed: 19 to 21 in a
    // range of 10 to 20 reaches the child as 19 to 11.
    if (wrap->Child != nullptr)
        wrap->Child->EvaluateRange(wrap->Wrap(t0), wrap->Wrap(t1), out);
}

static bool WrapEvaluate(AnimChannel *channel, float t, AnimPose *pose, const BoneMask *mask)
{
    const WrapChannel *wrap = (const WrapChannel *)channel;
    return wrap->Child != nullptr && wrap->Child->Evaluate(wrap->Wrap(t), pose, mask);
}

static bool WrapQueryAt(AnimChannel *channel, float t, float *value)
{
    const WrapChannel *wrap = (const WrapChannel *)channel;
    return wrap->Child != nullptr && wrap->Child->QueryAt(wrap->Wrap(t), value);
}

static bool WrapFireEvents(AnimChannel *channel, float t0, float t1, const AnimEventHandlers *handlers, void *context)
{
    const WrapChannel *wrap = (const WrapChannel *)channel;
    return wrap->Child != nullptr && wrap->Child->FireEvents(wrap->Wrap(t0), wrap->Wrap(t1), handlers, context);
}

const AnimChannelClass gWrapChannelClass = {
    .Name = "WrapChannel",
    .ObjectSize = sizeof(WrapChannel),
    .EvaluateRange = WrapEvaluateRange,
    .Evaluate = WrapEvaluate,
    .QueryAt = WrapQueryAt,
    .FireEvents = WrapFireEvents,
};

static void PlayA(const SwitchChannel *s, float t0, float t1, AnimPose *out)
{
    // With StartA 2, a range of 14 to 15 reaches the child as 12 to 13.
    if (s->A != nullptr)
        s->A->EvaluateRange(t0 - s->StartA, t1 - s->StartA, out);
}

static void PlayB(const SwitchChannel *s, float t0, float t1, AnimPose *out)
{
    if (s->B != nullptr)
        s->B->EvaluateRange(t0 - s->StartB, t1 - s->StartB, out);
}

// Decided by the later time: before the window A, after it B, inside it by the mode.
static void SwitchEvaluateRange(AnimChannel *channel, float t0, float t1, AnimPose *out)
{
    const SwitchChannel *s = (const SwitchChannel *)channel;
    if (t1 <= s->WindowStart)
        PlayA(s, t0, t1, out);
    else if (t1 >= s->WindowEnd)
        PlayB(s, t0, t1, out);
    else if (s->Mode == 0)
        PlayA(s, t0, t1, out);
    else if (s->Mode == 1)
        PlayB(s, t0, t1, out);
    else
    {
        // The order matters, as B has to come second to lie over A.
        PlayA(s, t0, t1, out);
        PlayB(s, t0, t1, out);
    }
}

const AnimChannelClass gSwitchChannelClass = {
    .Name = "SwitchChannel",
    .ObjectSize = sizeof(SwitchChannel),
    .EvaluateRange = SwitchEvaluateRange,
};

static uint32_t ListGetKind(const AnimChannel *)
{
    return 0;
}

static void ListEvaluateRange(AnimChannel *channel, float t0, float t1, AnimPose *out)
{
    const ChannelList *list = (const ChannelList *)channel;
    // A null array or a count of zero or less runs no child, and null entries inside the array are
    // allowed.
    for (int32_t i = 0; list->Children != nullptr && i < list->Count; i++)
    {
        if (list->Children[i] != nullptr)
            list->Children[i]->EvaluateRange(t0, t1, out);
    }
}

const AnimChannelClass gChannelListClass = {
    .Name = "ChannelList",
    .ObjectSize = sizeof(ChannelList),
    .GetKind = ListGetKind,
    .EvaluateRange = ListEvaluateRange,
};

} // namespace ZJGL
