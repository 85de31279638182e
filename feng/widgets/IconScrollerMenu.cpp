/*
 * Runs a menu whose choices sit on an icon strip, with NotificationMessage as the entry point for
 * pad input, dimming, ticks and the package's exit. A pad step moves the scroller, then rewrites
 * the header texts and stores the new index as the screen's value. An accepted press is remembered
 * along with its object and parameters, input stops, and the act runs when the exit completes.
 * InputStopped, SavedMask and the scroller's InputOn change together in StopInput and StartInput,
 * so code that wants to block the pad should go through that pair.
 */
#include "feng/widgets/IconScrollerMenu.h"

#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconOption.h"
#include "runstate/FrameClock.h"

static const float ICON_WINDOW = 480.0f;

IconScrollerMenu::IconScrollerMenu(const FEScreenCreateData *data) : MenuScreen(data)
{
    Scroller.Init(PackageName, "OPTION_MASTER", "LOCK_MASTER", "BUTTON_MASTER", "option_", ICON_WINDOW);
    TitleHeader = FEngFindString(PackageName, FEHashUpper("ICON_TITLE"));
    DescriptionHeader = FEngFindString(PackageName, FEHashUpper(""));
    // The base's sound selection is silenced here and in GetSoundEvent; what is heard comes from
    // PlayEvent, so one message can't sound twice.
    MessageSounds = 0;
    SoundScheme = FE_SOUND_ICONSCROLLER;
    AcceptIsPress = 1;
}

IconScrollerMenu::~IconScrollerMenu() {}

int IconScrollerMenu::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int)
{
    return 0;
}

bool IconScrollerMenu::AddOption(IconOption *option)
{
    // The scroller has to take the option first, because SetOptionTexture skips an option that is
    // not in the strip or has no icon object. After a false return the caller must not touch the
    // option.
    if (!Scroller.AddOption(option))
        return false;
    SetOptionTexture(option);
    return true;
}

void IconScrollerMenu::SetOptionTexture(IconOption *option)
{
    if (option == nullptr || Scroller.IndexOf(option) < 0 || option->Icon == nullptr)
        return;
    // The hash is compared first so that an icon which already has the right texture isn't marked
    // as changed.
    if (FEngGetTextureHash(option->Icon) != option->IconHash)
        FEngSetTextureHash(option->Icon, option->IconHash);
}

void IconScrollerMenu::UpdateHeaderTexts()
{
    const IconOption *current = Scroller.GetCurrent();
    FEngSetLanguageHash(TitleHeader, current != nullptr ? current->LabelHash : 0);
    FEngSetLanguageHash(DescriptionHeader, current != nullptr ? current->DescriptionHash : 0);
}

void IconScrollerMenu::StartDim()
{
    Scroller.RestoreColours();
    FEngSetScriptHash(PackageName, FE_ICON_DIM_OBJECT, FEHashUpper("DIM"), true);
}

void IconScrollerMenu::StopDim()
{
    // Stopping the dim also gives the pad back if it was stopped, so a caller that wants input to
    // stay off has to call StopInput again afterwards.
    if (InputStopped)
        StartInput();
    Scroller.UndimAll();
    FEngSetScriptHash(PackageName, FE_ICON_DIM_OBJECT, FEHashUpper("UNDIM"), true);
}

void IconScrollerMenu::UndimItems()
{
    Scroller.UndimAll();
    Scroller.DimmedDone = 1;
}

void IconScrollerMenu::ShowIcons(bool on)
{
    // Scroller positions count from 1, so the loop includes Count itself.
    for (int i = 1; i <= Scroller.Count(); i++)
    {
        FEObject *icon = Scroller.ItemAt(i)->Icon;
        if (on)
            FEngShowObject(icon);
        else
            FEngHideObject(icon);
    }
}

void IconScrollerMenu::HideAndDim()
{
    ShowIcons(false);
    StartDim();
}

// Undimming lays the icons out again, which hides those outside the window once more.
void IconScrollerMenu::ShowAndUndim()
{
    ShowIcons(true);
    StopDim();
}

void IconScrollerMenu::DimWithScript()
{
    StartDim();
    if (DimFlag)
        FEngSetScript(PackageName, FE_ICON_DIM_SCRIPT_OBJECT, "Dim", true);
}

// The package keeps no mask while input is stopped: the screen holds the one it had, so that
// starting input gives it back.
void IconScrollerMenu::StopInput()
{
    Scroller.InputOn = 0;
    FEPackage *package = FEngFindPackage(PackageName);
    if (package != nullptr)
    {
        // Only the first stop saves the mask: a second one would read the zeros written below and
        // lose it. The second slot wins when it is set, otherwise the first is used; masks of 3
        // and 0 save 3, and StartInput later writes 3 to both.
        if (!InputStopped)
            SavedMask = package->InputMasks[1] != 0 ? package->InputMasks[1] : package->InputMasks[0];
        package->InputMasks[0] = 0;
        package->InputMasks[1] = 0;
    }
    InputStopped = 1;
}

void IconScrollerMenu::StartInput()
{
    // Without a stop before it there is no saved mask to give back, and going on would overwrite
    // the package's live masks with an old or zero value.
    if (!InputStopped)
        return;
    Scroller.InputOn = 1;
    FEPackage *package = FEngFindPackage(PackageName);
    if (package != nullptr)
    {
        package->InputMasks[0] = SavedMask;
        package->InputMasks[1] = SavedMask;
    }
    InputStopped = 0;
}

void IconScrollerMenu::PlayEvent(int event)
{
    if (event != 0)
        FEPlaySoundId(FEngGetSoundId(event, FE_SOUND_ICONSCROLLER));
}

void IconScrollerMenu::AfterStep()
{
    UpdateHeaderTexts();
    FEScreenSetValue(PackageName, Scroller.GetCurrentIndex());
}

void IconScrollerMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    int event = 0;
    IconOption *current = Scroller.GetCurrent();
    const bool input = Scroller.InputOn && !InputStopped;
    switch (message)
    {
    case FE_MESSAGE_UNDIM_COMPLETE:
        Scroller.FadeFlag = 1;
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        UpdateHeaderTexts();
        Scroller.FadeFlag = 1;
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        if (current == nullptr || !input)
            break;
        // A locked option answers with the refusal sound, while a disabled one ignores the press
        // silently unless the scroller allows a disabled current option.
        if (current->Locked)
        {
            event = FE_SOUND_WRONG;
            break;
        }
        if (current->Disabled && !Scroller.AllowDisabledCurrent)
            break;
        event = FE_SOUND_SELECT;
        RememberedMessage = message;
        RememberedObject = object;
        RememberedParams[0] = MessageParameter;
        RememberedParams[1] = 0;
        // An option that acts at once runs inside this message and input stays on. For the others
        // input stops, so pad steps are ignored while the press waits for the exit.
        if (current->ActAtOnce)
            current->Act(PackageName, message, object, MessageParameter, 0);
        else
        {
            Scroller.RestoreColours();
            StopInput();
        }
        break;
    // Back does not check whether input is on. It uses the same remembered fields as a press, so
    // after the exit the current option's Act receives the back message, unless that option acts
    // at once.
    case FE_MESSAGE_PAD_BACK:
        Scroller.RestoreColours();
        RememberedMessage = message;
        RememberedObject = object;
        RememberedParams[0] = MessageParameter;
        RememberedParams[1] = 0;
        StopInput();
        event = FE_SOUND_BACK;
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT: {
        const bool vertical = message == FE_MESSAGE_PAD_UP || message == FE_MESSAGE_PAD_DOWN;
        // Only pads along the strip count: on a horizontal strip up and down drop out here, on a
        // vertical one left and right do.
        if (!input || vertical == (Scroller.Horizontal != 0))
            break;
        const int direction = message == FE_MESSAGE_PAD_UP || message == FE_MESSAGE_PAD_LEFT ? -1 : 1;
        // Read before the step, since the step may move the current option onto the end. At an end
        // the step is still asked for, but without a sound.
        const bool atEnd = direction < 0 ? Scroller.IsAtFirst() : Scroller.IsAtLast();
        if (!atEnd)
            event = vertical ? (direction < 0 ? FE_SOUND_UP : FE_SOUND_DOWN)
                             : (direction < 0 ? FE_SOUND_LEFT : FE_SOUND_RIGHT);
        if (direction < 0)
            Scroller.StepPrevious();
        else
            Scroller.StepNext();
        AfterStep();
        break;
    }
    case FE_MESSAGE_ICON_STOP_DIM:
        StopDim();
        break;
    case FE_MESSAGE_ICON_START_DIM:
        StartDim();
        break;
    case 0x5ECA113Du:
    case 0x90CA113Du:
    case 0xD9CA113Du:
        StartInput();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        StartInput();
        if (current != nullptr && !current->ActAtOnce && RememberedMessage != 0)
        {
            const uint32_t remembered = RememberedMessage;
            // Cleared before the act runs, so a second exit message, even one raised from within
            // the act, can't run it again.
            RememberedMessage = 0;
            current->Act(PackageName, remembered, RememberedObject, RememberedParams[0], RememberedParams[1]);
        }
        break;
    case FE_MESSAGE_TICK:
        Scroller.Update(TheFrameClock.TimeStep);
        break;
    default:
        break;
    }
    PlayEvent(event);
}
