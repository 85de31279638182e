/*
 * Runs the dialogs shown for the engaged selection: a message for a showcase item or task, an
 * offer for a shop or the result of a failed task, and a picture for a shop that is neither a
 * dealership nor an audio shop. Each constructor fills its package from
 * TheCareerSaveData.PreviousSelection; NotificationMessage then turns buttons and pad messages
 * into career state changes and a screen exit queued with the race coordinator. The selection is
 * read afresh through a reference at each message, so it has to stay in place while a dialog still
 * needs it.
 */
#include "fe/career/screens/EngageDialogs.h"

#include "base/StringHash.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerEngageTexts.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/MagazineMode.h"
#include "fe/career/MagazineShoot.h"
#include "fe/career/NavigationTarget.h"
#include "fe/career/screens/CareerShowroom.h"
#include "fe/career/screens/LabelFormat.h"
#include "fe/race/launch/RaceSetup.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEStartPackage.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEFormat.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"

namespace
{

const uint32_t kSenderFormat = 0x9F29D70D, kContinue = 0xDE02CF84, kHighlight3 = 0xB1000CC8;

const CareerSelection &Engaged() { return TheCareerSaveData.PreviousSelection; }

// A press may come without an object; it then gives 0, which matches none of the button hashes, so
// the press does nothing.
uint32_t PressedButton(const FEObject *object) { return object != nullptr ? object->NameHash : 0; }

} // namespace

// ---------------------------------------------------------------------------------------------
// The message of a task or a showcase item.

EventEngageDialog::EventEngageDialog(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    const CareerSelection &s = Engaged();
    // Both texts start empty, so a selection with neither an item nor a task prints blanks rather
    // than stack contents.
    char body[512] = {}, title[128] = {};
    // An item takes precedence when a task is set as well; NotificationMessage makes the same
    // choice through its showcase flag, and the two must agree or the focus would land on a
    // disabled button.
    if (s.Item != nullptr)
    {
        const int kind = s.Item->Kind;
        // Kinds pair up by mode: 1 and 3 take mode 1, 2 and 4 take mode 2. Kinds 3 and 4 part from
        // the others only when the player continues.
        if (kind == 1 || kind == 3) SetMagazineMode1();
        if (kind == 2 || kind == 4) SetMagazineMode2();
        for (uint32_t hash : {0x949F4947u, 0x949F4948u}) FEngHide(PackageName, hash);
        // An item offers no choice, so accept and cancel are both hidden and disabled, and the
        // third button takes their place as the single way on.
        for (uint32_t hash : {ENGAGE_ACCEPT_BUTTON, ENGAGE_CANCEL_BUTTON})
        {
            FEngHide(PackageName, hash);
            FEngSetButtonEnabled(PackageName, hash, 0);
        }
        FEngShow(PackageName, kHighlight3);
        FEngShow(PackageName, ENGAGE_THIRD_BUTTON);
        FEngSetButtonEnabled(PackageName, ENGAGE_THIRD_BUTTON, 1);
        FEngSetStringLabel(PackageName, ENGAGE_THIRD_BUTTON, kContinue);
        FEngSetScript(PackageName, kHighlight3, "FadeIn", true);
        FEngSetScript(PackageName, ENGAGE_THIRD_BUTTON, "FadeIn", true);
        // The text getters below receive only a buffer, so they must draw on shared career state;
        // the key is stored there before they run.
        TheCareerSaveData.Showcase.ItemKey = s.Item->Key;
        GetShowcaseItemBody(body, (int)sizeof(body));
        GetShowcaseItemTitle(title, (int)sizeof(title));
    }
    else if (s.Task != nullptr)
    {
        GetEngagedTaskBody(body, (int)sizeof(body));
        GetEngagedTaskSubject(title, (int)sizeof(title));
    }
    PrintLabelFormat(PackageName, ENGAGE_BODY, 0, body);
    PrintLabelFormat(PackageName, ENGAGE_TITLE, 0, title);
    // The name starts null, so if no driver name is picked the sender line is still printed, with
    // an empty name.
    const char *name = nullptr;
    PickRandomDriverNames(&name, 1);
    PrintLabelFormat(PackageName, ENGAGE_SENDER, kSenderFormat, name != nullptr ? name : "");
}

int EventEngageDialog::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoUpDown(suggested, true);
}

void EventEngageDialog::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    const CareerSelection &s = Engaged();
    const bool showcase = s.Item != nullptr;
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        switch (PressedButton(object))
        {
        case ENGAGE_CANCEL_BUTTON:
            TheCareerNotifier.StopEngageCue();
            QueueEngageScreenExit(1);
            FEngPlaySoundEvent(10, SoundScheme);
            break;
        case ENGAGE_THIRD_BUTTON:
            // The third button belongs to the item layout. Leaving here without an item also keeps
            // the Kind test below from reading through null.
            if (!showcase) break;
            FEngPlaySoundEvent(8, SoundScheme);
            TheNavigationTarget.Clear();
            if (s.Item->Kind == 3 || s.Item->Kind == 4)
            {
                // A reward item: its cover is taken in the front end.
                TheCareerSaveData.Showcase.ItemKey = s.Item->Key;
                TheCareerSaveData.SelectedItem = s.Item;
                // The cover screens read this key back to choose the backdrop and build the
                // cover's file name, so it is set before the exit is queued.
                SetMagazineSubjectKey(s.Item->SubjectKey);
                TheCareerSaveData.Showcase.Complete();
                TheCareerSaveData.SavePosition();
                // Named before the exit is queued, so that the front end has its first screen when
                // it comes up.
                FEngSetStartPackage("UI_MagazineReward.fng");
                QueueEngageScreenExit(4);
            }
            else
                FEngSwitchPackage(PackageName, "UI_ShowCase_Preview.fng", nullptr);
            break;
        case ENGAGE_ACCEPT_BUTTON:
            // Without a task, accept plays its sound and queues no exit.
            if (s.Task != nullptr)
            {
                TheCareerSaveData.EngageTaskFromMessage(s.Task);
                QueueEngageScreenExit(1);
            }
            FEngPlaySoundEvent(8, SoundScheme);
            break;
        default:
            break;
        }
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        // A task starts on cancel, so a press before the player moves leaves without engaging it.
        FEngSetCurrentButton(PackageName, showcase ? ENGAGE_THIRD_BUTTON : ENGAGE_CANCEL_BUTTON);
        NotifyEngageDialogShown(true);
        break;
    case FE_PAD_BACK:
        // Back is ignored for an item, whose continue button is the one left enabled.
        if (!showcase) QueueEngageScreenExit(1);
        break;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        // The last argument keeps a repeated press quiet: left while accept already has the focus
        // moves nothing and plays nothing.
        if (!showcase) FocusEngageButton(PackageName, message == FE_PAD_LEFT, false);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// A shop, or the result of a failed task.

EngageShopDialog::EngageShopDialog(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    const CareerSelection &s = Engaged();
    // An engaged task takes over the whole dialog and returns before the shop's kind is looked at.
    // A nonzero Result gives the failure labels and a blank name; Result 0 gives the help text
    // under the shop's name.
    if (TheCareerSaveData.Engage.Task != nullptr)
    {
        if (IsEngagedTaskFailed())
        {
            FEngSetStringLabel(PackageName, ENGAGE_SHOP_BODY, 0xC4DF3B44);
            FEngSetStringLabel(PackageName, ENGAGE_ACCEPT_BUTTON, 0x039DF715);
            FEngPrintf(PackageName, ENGAGE_SHOP_NAME, "%s", "");
        }
        else
        {
            FEngSetStringLabel(PackageName, ENGAGE_SHOP_NAME, GetShopIconKey(s.Shop));
            char text[512];
            GetShowcaseHelpText(text, (int)sizeof(text));
            FEngPrintf(PackageName, ENGAGE_SHOP_BODY, "%s", text);
        }
        return;
    }
    if (s.Shop == nullptr) return;
    const int kind = s.Shop->Kind;
    // This has to come before the switch: an audio shop gets this label first and then replaces it
    // with its own.
    if (kind != CAREER_SHOP_CAR_DEALERSHIP) FEngSetStringLabel(PackageName, ENGAGE_ACCEPT_BUTTON, 0x78D5F70F);
    uint32_t body = 0;
    switch (kind)
    {
    case CAREER_SHOP_AUDIO:
        body = 0x6E3CDA8E;
        FEngSetStringLabel(PackageName, ENGAGE_ACCEPT_BUTTON, 0x054B17DC);
        break;
    case CAREER_SHOP_PERFORMANCE: body = 0xB80E6A27; break;
    case CAREER_SHOP_PAINT: body = 0x62AE717D; break;
    case CAREER_SHOP_PARTS: body = 0xB285FD2B; break;
    // A dealership, like a kind not listed above, takes its body text from the shop's record.
    default: body = GetShopBodyTextKey(s.Shop); break;
    }
    FEngSetStringLabel(PackageName, ENGAGE_SHOP_BODY, body);
    FEngSetStringLabel(PackageName, ENGAGE_SHOP_NAME, GetShopIconKey(s.Shop));
}

// Settles the outcome once the dialog goes. The failure is tested afresh, so a task that a restart
// or cancel has already cleared is not ended again. Clearing a declined selection waits until here
// because PopEngageDialog picks its package from the selection: were it emptied earlier, the
// preview package would be popped instead of this one.
EngageShopDialog::~EngageShopDialog()
{
    if (IsEngagedTaskFailed()) TheCareerSaveData.Engage.EndEngagedTask();
    if (Declined) TheCareerSaveData.ClearSelectionCopy();
}

int EngageShopDialog::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoUpDown(suggested, true);
}

void EngageShopDialog::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    // Taken once before the switch, so a branch keeps the same answer even after restarting or
    // cancelling the task has changed what the test reads.
    const bool failed = IsEngagedTaskFailed();
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        FEngPlaySoundEvent(10, 0);
        FEngSetCurrentButton(PackageName, ENGAGE_CANCEL_BUTTON);
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        if (PressedButton(object) == ENGAGE_ACCEPT_BUTTON)
        {
            if (failed)
            {
                TheCareerSaveData.Engage.RestartEngagedTask();
                FEngPlaySoundEvent(10, SoundScheme);
                break;
            }
            const CareerShopRecord *shop = Engaged().Shop;
            if (shop == nullptr) break;
            if (shop->Kind == CAREER_SHOP_CAR_DEALERSHIP || shop->Kind == CAREER_SHOP_AUDIO)
            {
                // True means a scene is on its way and its end will call ExitEngagedShop. False
                // means no scene will, so the call is made here; as the argument false leaves
                // Visiting at 0, it leads straight to the shop screens.
                if (!EnterEngagedShop(false)) ExitEngagedShop();
            }
            else
                FEngSwitchPackage(PackageName, SHOP_PREVIEW_PACKAGE, nullptr);
        }
        else if (PressedButton(object) == ENGAGE_CANCEL_BUTTON)
        {
            // A refused shop is only marked here and cleared by the destructor; a cancelled task
            // leaves Declined at 0.
            if (failed)
                TheCareerSaveData.Engage.CancelEngagedTask();
            else
                Declined = 1;
            QueueEngageScreenExit(1);
            FEngPlaySoundEvent(10, SoundScheme);
        }
        break;
    case FE_PAD_BACK:
        if (failed)
        {
            TheCareerSaveData.Engage.CancelEngagedTask();
            QueueEngageScreenExit(1);
            FEngPlaySoundEvent(10, SoundScheme);
            break;
        }
        Declined = 1;
        QueueEngageScreenExit(1);
        break;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        // Here the sound plays on each left or right, even when the focus stays where it is.
        FocusEngageButton(PackageName, message == FE_PAD_LEFT, true);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The picture of a shop that cannot be entered.

DEMO_ShopPreview::DEMO_ShopPreview(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    // Hidden first and shown again only when a texture is chosen, so an unlisted kind shows no
    // picture.
    FEngHide(PackageName, SHOP_PREVIEW_PICTURE);
    const CareerShopRecord *shop = Engaged().Shop;
    uint32_t title = 0;
    // The -1 stands for a missing shop and ends in the default case; title and Picture stay 0 and
    // both steps below are skipped.
    switch (shop != nullptr ? shop->Kind : -1)
    {
    case CAREER_SHOP_AUDIO: Picture = 0x54430D90; title = 0x6E3CDA8E; break;
    case CAREER_SHOP_PERFORMANCE: Picture = FEHashUpper("DEMO_PERFORMANCE_SHOP"); title = 0x34C1D90F; break;
    case CAREER_SHOP_PARTS: Picture = FEHashUpper("DEMO_BODY_SHOP"); title = 0x6EB0ECCB; break;
    case CAREER_SHOP_PAINT: Picture = FEHashUpper("DEMO_PAINT_SHOP"); title = 0xF83505E5; break;
    default: break;
    }
    if (title != 0) FEngSetStringLabel(PackageName, SHOP_PREVIEW_TITLE, title);
    if (Picture != 0)
    {
        FEngSetImageTextureHash(PackageName, SHOP_PREVIEW_PICTURE, Picture);
        FEngShow(PackageName, SHOP_PREVIEW_PICTURE);
    }
}

// Closes in two steps: accept queues the exit and sets Closing, and a later tick pops the package.
// While Closing is set a second accept is ignored, so the exit is not queued twice.
void DEMO_ShopPreview::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FE_PAD_ACCEPT && !Closing)
    {
        TheCareerSaveData.ClearSelectionCopy();
        QueueEngageScreenExit(1);
        FEngPlaySoundEvent(8, SoundScheme);
        Closing = 1;
    }
    else if (message == FE_MESSAGE_TICK && Closing)
    {
        // Reset before the pop, so no member is written after the package has gone.
        Closing = 0;
        FEngPopPackage(PackageName);
    }
}
