/*
 * Slides a strip of icons along one axis. Init binds the package's objects and has to run before
 * AddOption, which takes over one package icon per option and gives it a fixed offset in the
 * strip. A step merely picks a new current option and raises Moved; the next Update turns that
 * into an easing target, and Layout places the icons from the eased position. The options belong
 * to the scroller, the icons to the package, and RemoveAll hands the icons back in their stored
 * size and place.
 */
#include "feng/widgets/FEIconScroller.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconOption.h"
#include "runstate/FrameClock.h"

int32_t gFEIconScrollerLastMove;

// Serves twice: as the scale of the icons that are not current, and as the part of an icon's size
// over which it fades at the window's ends.
static const float SMALL_SCALE = 0.8f;
// Added per call of Pulse and not scaled by dt, so a full swing of 2.0 takes about 67 calls.
static const float PULSE_STEP = 0.03f;

// The cast relies on Items holding nothing but IconOptions, which is what AddOption puts there.
static IconOption *AsOption(bNode *node)
{
    return static_cast<IconOption *>(node);
}

// The step to the next option reads o after the body has run, so the body must not unlink or
// delete o. RemoveAll has its own loop for that reason.
#define FOR_EACH_OPTION(list, o)                                                                                 \
    for (IconOption *o = (list).IsEmpty() ? nullptr : AsOption((list).GetHead()); o != nullptr;                 \
         o = o->Next == (list).EndOfList() ? nullptr : o->NextOption())

FEIconScroller::~FEIconScroller()
{
    // This still writes to the icons, so the package's objects have to outlive the scroller.
    RemoveAll();
}

void FEIconScroller::Init(const char *package, const char *templateName, const char *lockName,
                          const char *buttonName, const char *prefix, float window)
{
    // Both strings are kept as pointers, not copied, and AddOption reads them later, so they must
    // stay valid as long as the scroller is in use.
    PackageName = package;
    Prefix = prefix;
    Window = window;
    Template = templateName != nullptr ? FEngFindObject(package, FEHashUpper(templateName)) : nullptr;
    Lock = lockName != nullptr ? FEngFindObject(package, FEHashUpper(lockName)) : nullptr;
    Button = buttonName != nullptr ? FEngFindObject(package, FEHashUpper(buttonName)) : nullptr;
    // Horizontal is read here, so it has to be set before Init.
    ScrollBar.Init(package, "ScrollBar", Horizontal == 0, false, false);
    if (Template != nullptr)
    {
        FEngGetObjectCenter(Template, &CentreX, &CentreY);
        FEngHideObject(Template);
    }
}

IconOption *FEIconScroller::First() const
{
    return Items.IsEmpty() ? nullptr : AsOption(Items.GetHead());
}

IconOption *FEIconScroller::Last() const
{
    return Items.IsEmpty() ? nullptr : AsOption(Items.GetTail());
}

bool FEIconScroller::AddOption(IconOption *option)
{
    if (option == nullptr)
        return false;
    FEObject *icon = Prefix != nullptr
                         ? FEngFindImage(PackageName, FEHashUpperFormat("%s%d", Prefix, (int)NextTemplate))
                         : nullptr;
    if (icon == nullptr)
    {
        // The option is owned from the moment of the call, even on failure: the caller must not
        // touch it after a false. NextTemplate stays put, so the next call looks for the same
        // icon.
        delete option;
        return false;
    }
    NextTemplate++;
    option->Icon = icon;
    // Layout scales from these stored values and RemoveAll restores them, so they are read before
    // anything changes the icon.
    FEngGetObjectSize(icon, &option->StoredWidth, &option->StoredHeight);
    FEngGetObjectCenter(icon, &option->StoredCentreX, &option->StoredCentreY);
    option->Colour = 0xFFFFFFFFu;
    if (Horizontal)
        option->OffsetX = RunningOffset;
    else
        option->OffsetY = RunningOffset;
    // With Spacing 40 and widths of 100 and 60, the first three options get the offsets 0, 140 and
    // 240.
    RunningOffset += Spacing + (Horizontal ? option->StoredWidth : option->StoredHeight);
    Items.AddTail(option);
    // The first option is made current directly and not through SetCurrent, so it becomes current
    // even when it is disabled.
    if (Current == nullptr)
    {
        Current = option;
        CurrentIndex = 1;
        FEngSetCurrentButton(PackageName, icon->NameHash);
    }
    return true;
}

void FEIconScroller::RemoveAll()
{
    while (!Items.IsEmpty())
    {
        IconOption *option = AsOption(Items.RemoveHead());
        if (option->Icon != nullptr)
        {
            FEngSetObjectWidth(option->Icon, option->StoredWidth);
            FEngSetObjectHeight(option->Icon, option->StoredHeight);
            FEngSetObjectCenter(option->Icon, option->StoredCentreX, option->StoredCentreY);
        }
        delete option;
    }
    // Back to the starting values, so that the next AddOption begins again at offset 0 with the
    // icon numbered 1.
    Current = nullptr;
    CurrentIndex = 0;
    RunningOffset = 0.0f;
    NextTemplate = 1;
}

int FEIconScroller::IndexOf(const IconOption *option) const
{
    int n = 1;
    FOR_EACH_OPTION(Items, o)
    {
        if (o == option)
            return n;
        n++;
    }
    return -1;
}

IconOption *FEIconScroller::ItemAt(int index) const
{
    int n = 1;
    FOR_EACH_OPTION(Items, o)
    {
        if (n++ == index)
            return o;
    }
    return nullptr;
}

IconOption *FEIconScroller::FindByIcon(const FEObject *icon) const
{
    FOR_EACH_OPTION(Items, o)
    {
        if (o->Icon == icon)
            return o;
    }
    return nullptr;
}

bool FEIconScroller::IsAtFirst() const
{
    // In an empty strip both sides are null, so it counts as being at the first and the last
    // option at once, and UpdateArrows hides both arrows.
    return Current == First();
}

bool FEIconScroller::IsAtLast() const
{
    return Current == Last();
}

// Does not raise Moved, so a direct call changes the current option without giving the strip a new
// easing target; StepFrom raises it after calling here.
bool FEIconScroller::SetCurrent(IconOption *option)
{
    if (option == nullptr || (option->Disabled && !AllowDisabledCurrent))
        return false;
    // The other buttons are disabled before the chosen one is enabled, which leaves a single
    // enabled button in the strip.
    FOR_EACH_OPTION(Items, o)
    {
        if (o->Icon != nullptr && o != option)
            FEngSetButtonEnabled(PackageName, o->Icon->NameHash, 0);
    }
    if (option->Icon != nullptr)
    {
        FEngSetButtonEnabled(PackageName, option->Icon->NameHash, 1);
        FEngSetCurrentButton(PackageName, option->Icon->NameHash);
    }
    Current = option;
    CurrentIndex = IndexOf(option);
    return true;
}

bool FEIconScroller::StepFrom(int direction, bool wrap)
{
    if (Current == nullptr || (direction != 1 && direction != -1))
        return false;
    IconOption *at = Current;
    const int count = Count();
    // Takes at most as many steps as there are options. With three options, the second disabled, a
    // step of +1 from the first passes over the second and lands on the third; another with wrap
    // goes to the first. Coming round to Current means that no other option can be chosen.
    for (int n = 0; n < count; n++)
    {
        const bool atEnd = direction > 0 ? at == Last() : at == First();
        if (atEnd && !wrap)
            break;
        if (atEnd)
            at = direction > 0 ? First() : Last();
        else
            at = direction > 0 ? at->NextOption() : at->PrevOption();
        if (at == Current)
            break;
        if (!at->Disabled || AllowDisabledCurrent)
        {
            if (!SetCurrent(at))
                return false;
            Moved = 1;
            LastDirection = direction;
            return true;
        }
    }
    return false;
}

bool FEIconScroller::Step(int direction)
{
    return StepFrom(direction, false);
}

bool FEIconScroller::StepWrap(int direction)
{
    return StepFrom(direction, true);
}

void FEIconScroller::RestoreColours()
{
    // Layout rewrites the colours while the flag is set, so it has to be cleared for the restored
    // ones to last.
    FadeFlag = 0;
    FOR_EACH_OPTION(Items, o)
        FEngSetObjectColor(o->Icon, o->Colour);
}

void FEIconScroller::UndimAll()
{
    FadeFlag = 1;
    Layout();
}

void FEIconScroller::SetVisible(bool on)
{
    if (Template == nullptr)
        return;
    FEPackage *package = FEngFindPackage(PackageName);
    // Several objects may share the template's name: each one found is the starting point of the
    // next search.
    for (FEObject *o = FEngFindObjectAfter(package, nullptr, Template->NameHash); o != nullptr;
         o = FEngFindObjectAfter(package, o, Template->NameHash))
    {
        if (on)
            FEngShowObject(o);
        else
            FEngHideObject(o);
    }
}

float FEIconScroller::EdgeFalloff(float axis, float fade) const
{
    // With a centre of 320 and a window of 480 the ends are 80 and 560; a fade of 80 gives 0.25 at
    // 100 and again at 540.
    const float centre = Horizontal ? CentreX : CentreY;
    const float start = centre - Window / 2.0f;
    const float end = centre + Window / 2.0f;
    if (axis < start || axis > end)
        return 0.0f;
    // Also keeps the divisions below from dividing by 0.
    if (fade <= 0.0f)
        return 1.0f;
    if (axis < start + fade)
        return (axis - start) / fade;
    if (axis > end - fade)
        return (end - axis) / fade;
    return 1.0f;
}

void FEIconScroller::Layout()
{
    const float centre = Horizontal ? CentreX : CentreY;
    FOR_EACH_OPTION(Items, o)
    {
        FEObject *icon = o->Icon;
        if (icon == nullptr)
            continue;
        // Once the easing has settled, Position is minus the current option's offset, so the two
        // cancel out and that icon sits on the centre.
        const float axis = centre + Eased.Position + (Horizontal ? o->OffsetX : o->OffsetY);
        const float half = Window / 2.0f;
        if (axis < centre - half || axis > centre + half)
            FEngHideObject(icon);
        else
            FEngShowObject(icon);
        // Sizes start from the stored ones on every call, so the shrinking below never builds up
        // from frame to frame.
        FEngSetObjectWidth(icon, o->StoredWidth);
        FEngSetObjectHeight(icon, o->StoredHeight);
        const float across = Horizontal ? o->StoredHeight : o->StoredWidth;
        // Moves the icon across the strip by a tenth or a fifth of its size in that direction: 6
        // units for a 60 high icon in mode 1 of a horizontal strip.
        const float shift = AlignMode == 1 ? across * 0.1f : AlignMode == 2 ? across * 0.2f : 0.0f;
        if (Horizontal)
            FEngSetObjectCenter(icon, axis, CentreY + shift);
        else
            FEngSetObjectCenter(icon, CentreX + shift, axis);
        if (o != Current)
        {
            FEngSetObjectWidth(icon, o->StoredWidth * SMALL_SCALE);
            FEngSetObjectHeight(icon, o->StoredHeight * SMALL_SCALE);
        }
        if (FadeFlag)
        {
            const float size = Horizontal ? o->StoredWidth : o->StoredHeight;
            const float f = EdgeFalloff(axis, SMALL_SCALE * size);
            const bool dim = o->Disabled && !AllowDisabledCurrent;
            // A disabled option starts from alpha 150 instead of its own. The falloff then scales
            // either one: 255 at 0.5 gives 127.
            const float base = dim ? 150.0f : (float)(o->Colour >> 24);
            const uint32_t alpha = (uint32_t)(base * f);
            FEngSetObjectColor(icon, (o->Colour & 0x00FFFFFFu) | (alpha << 24));
        }
    }
}

void FEIconScroller::ShowIndicators()
{
    auto run = [](FEObject *object, const char *script) {
        if (object != nullptr)
            FEngSetObjectScript(object, script, true);
    };
    // Locked is tested first, so a locked option never shows the button, even with ShowButton set.
    if (Current != nullptr && Current->Locked)
    {
        run(Lock, "SHOW");
        run(Button, "HIDE");
    }
    else if (Current != nullptr && Current->ShowButton)
    {
        run(Lock, "HIDE");
        // This runs on every Update, so FadeIn is started only while neither it nor Animate is
        // running.
        const bool fading = Button != nullptr && FEngIsScriptRunning(Button, "FadeIn");
        const bool animating = Button != nullptr && FEngIsScriptRunning(Button, "Animate");
        if (!fading && !animating)
            run(Button, "FadeIn");
    }
    else
    {
        run(Lock, "HIDE");
        run(Button, "HIDE");
    }
}

void FEIconScroller::UpdateArrows()
{
    // A step forward keeps Arrow1 still and blinks Arrow2, a step back the reverse. Update clears
    // LastDirection after this call, so the order there matters.
    FEObject *still = LastDirection > 0 ? ScrollBar.Arrow1 : ScrollBar.Arrow2;
    FEObject *blink = LastDirection > 0 ? ScrollBar.Arrow2 : ScrollBar.Arrow1;
    if (still != nullptr && !FEngIsScriptRunning(still, "Static"))
        FEngSetObjectScript(still, "Static", true);
    if (blink != nullptr && !FEngIsScriptRunning(blink, "Blink"))
        FEngSetObjectScript(blink, "Blink", true);
    FEObject *const arrows[2] = {ScrollBar.Arrow1, ScrollBar.Arrow2};
    for (int i = 0; i < 2; i++)
    {
        if (arrows[i] == nullptr)
            continue;
        if (i == 0 ? IsAtFirst() : IsAtLast())
            FEngHideObject(arrows[i]);
        else
            FEngShowObject(arrows[i]);
    }
}

void FEIconScroller::Pulse()
{
    if (Current == nullptr || Current->Icon == nullptr || !Current->Pulse)
        return;
    float x, y;
    FEngGetObjectCenter(Current->Icon, &x, &y);
    // Pulsing waits until the icon is within 3 units of the strip's centre, so it does not pulse
    // while sliding in.
    const float off = Horizontal ? x - CentreX : y - CentreY;
    if (off > 3.0f || off < -3.0f)
        return;
    // The phase runs 0..2 and turns back: the size swings between its two ends for ever.
    PulsePhase += PULSE_STEP;
    if (PulsePhase >= 2.0f)
        PulsePhase -= 2.0f;
    // Folds the phase into a triangle: 0.5 and 1.5 both give 0.5.
    const float m = PulsePhase <= 1.0f ? PulsePhase : 2.0f - PulsePhase;
    float o = m * (float)(Current->Colour >> 24) * 1.1f + 127.5f;
    if (o > 255.0f)
        o = 255.0f;
    // With a colour alpha of 255, o runs from 127.5 up to the cap of 255, so the scale swings
    // between 0.985 and 1.0 of the stored size.
    const float k = o / 8500.0f + 0.97f;
    FEngSetObjectWidth(Current->Icon, Current->StoredWidth * k);
    FEngSetObjectHeight(Current->Icon, Current->StoredHeight * k);
}

void FEIconScroller::Update(float dt)
{
    if (Moved)
    {
        Moved = 0;
        gFEIconScrollerLastMove = TheFrameClock.RealTime4000;
        if (Current != nullptr)
        {
            // The strip moves against the option's offset: an option at 140 needs a target of -140
            // to reach the centre. An unchanged target does not restart the easing.
            const float target = -(Horizontal ? Current->OffsetX : Current->OffsetY);
            if (target != Eased.Target)
            {
                Eased.Target = target;
                Eased.TargetVelocity = 0.0f;
                Eased.Duration = Speed;
                Eased.Restart();
            }
        }
        ScrollBar.Update(1, Count(), CurrentIndex);
        UpdateArrows();
        LastDirection = 0;
    }
    ShowIndicators();
    // Pulse has to follow Layout, which sets the full size again and would undo it. The easing
    // advances last, so a frame shows the position reached by the Update before.
    Layout();
    Pulse();
    if (Eased.State != CUBICBLEND_IDLE)
        Eased.Update(dt, 0.0f, 0.0f);
}
