/*
 * Takes a cover from its making to its viewing: the reward screen lays out the pieces, captures
 * the picture and saves it, the select screen lists the earned covers, and the view screen loads
 * one back. The screens meet in shared state: the magazine mode, the subject key, one texture
 * stream and one screen capture. The subject key must be set before a cover is made or viewed,
 * since the file name is derived from it. Capturing and saving spread over several updates, driven
 * by tick and mouse messages and ended by the memory card operation's result message.
 */
#include "fe/career/screens/MagazineCoverScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/magazines/MagazineMenus.h"
#include "customization/magazines/MagazineStreamer.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/MagazineMode.h"
#include "fe/career/MagazineSceneChunk.h"
#include "fe/career/MagazineShoot.h"
#include "fe/career/screens/CareerShowroom.h"
#include "fe/hud/chyron/ChyronScreen.h"
#include "fe/race/launch/RaceLaunch.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"
#include "render/engine/ScreenCapture.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/TextureInfo.h"

#include <cstring>

// Tells Setup whether to return to the stored position. The first Setup sets it and leaving with
// back clears it, so a visit to a single cover keeps the player's place in the list.
uint8_t gCoverSelectRemembered = 0;

namespace
{

// Shared by two screens: the reward fills and releases it, while the background screen only reads
// its fourth hash.
MagazineStreamer sCoverStream = {};

const char kDialogPackage[] = "GenericDialog_SMALL.fng";
const char kGaragePackage[] = "GarageMain.fng";
const uint32_t kDialogYes = 0x88579775u, kDialogNo = 0xBE503981u, kAskMagazine = 0x03312F33u,
               kAskShowcase = 0xE9641A65u, kPromptObject = 0xB8A7C6CFu, kPromptLabel = 0xDE02CF84u,
               kGaragePause = 0x0AD4BBDCu, kGarageResume = 0x18883F75u;

uint32_t Hash(const char *name) { return FEHashUpper(name); }

// The count is zeroed before the lookup, and callers test the pointer too, so a missing table
// gives an empty list.
const CareerShowcaseItem *ShowcaseItems(int *count)
{
    *count = 0;
    return (const CareerShowcaseItem *)CareerDatabase::GetTable(BCHUNK_CAREER_SHOWCASE_ITEMS, count);
}

// The cover objects of the reward screen with the layout's picks: mast, model, extra.
const char *const kCoverObjects[3] = {"MagazineMast", "MagazineChick", "MagazineExtra"};

void HideNavigationBar()
{
    if (gFEScreenLinks.NavigationBarShowing()) gFEScreenLinks.SetNavigationBarShowing(false);
}

// A label of the subject key continued with the suffix.
uint32_t SubjectLabel(uint32_t subject, const char *suffix) { return bStringHashAppend(suffix, subject); }

// An earned cover of the select screen: pressing it views the cover.
class CoverThing : public IconOption
{
  public:
    CoverThing(uint32_t icon, uint32_t label, int index, uint32_t subject)
        : IconOption(icon, label, 0, index), Subject(subject)
    {
    }
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED) return;
        // Set before the switch, because the view screen builds the name of the file to load from
        // this key.
        SetMagazineSubjectKey(Subject);
        FEngSwitchPackage(package, MAGAZINE_VIEW_PACKAGE, nullptr);
    }
    uint32_t Subject;
};

} // namespace

// A mode that is set wins; otherwise the remembered Variant decides. With mode 0 and Variant 2 the
// result is 2. Callers treat 1 as magazines and anything else as showcases.
int GetCoverMode()
{
    const int mode = GetMagazineMode();
    return mode != 0 ? mode : TheMagazineState.Variant;
}

// Finds the first showcase row with the current subject key and builds the name from the player's
// name and that row's index. Saving and loading both come through here, so a cover is found again
// only while those inputs still give the name it was saved under. Without a matching row the
// result is false and the name is empty.
bool BuildCurrentCoverName(char out[9])
{
    out[0] = 0;
    int count = 0;
    const CareerShowcaseItem *items = ShowcaseItems(&count);
    const uint32_t key = GetMagazineSubjectKey();
    for (int i = 0; items != nullptr && i < count; i++)
        if (items[i].SubjectKey == key)
            return BuildMagazinePhotoName(TheFEDatabase.GetPlayerNameOrDefault(0), i, out);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The reward.

UIMagazineReward::UIMagazineReward(const FEScreenCreateData *data) : MenuScreen(data)
{
    Byte = 0;
    HideNavigationBar();
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    PopChyron();
    ScreenCapture::Clear();
    LoadMagazineFrontEnd();
    // The stream outlives the screen, so it is set up anew for each reward, and before
    // ChooseLayout writes its picks into it.
    sCoverStream.Init();
    sCoverStream.Load(0, true);
    // The pieces stay hidden until Update finds the whole layout loaded.
    for (const char *name : kCoverObjects) FEngHide(PackageName, Hash(name));
    FEngShow(PackageName, kPromptObject);
    FEngSetStringLabel(PackageName, kPromptObject, kPromptLabel);
    FEngShow(PackageName, COVER_CONTINUE_BUTTON);
    FEngSetScript(PackageName, COVER_CONTINUE_BUTTON, "Init", true);
    ShowCareerCarInShowroom();
    // Paired with the resume message in the destructor; both are sent only while the garage
    // package is active.
    if (FEngIsPackageActive(kGaragePackage)) FEngQueuePackageMessage(kGaragePause, kGaragePackage, 0);
    if (!FEngIsPackageActive(MAGAZINE_BACK_PACKAGE)) FEngPushPackage(MAGAZINE_BACK_PACKAGE, nullptr, 0, nullptr);
    ChooseLayout();
}

// Takes down the background and resumes the garage. Captured is still set only if neither a save
// result nor Finish has released the capture, so it is not released twice.
UIMagazineReward::~UIMagazineReward()
{
    if (FEngIsPackageActive(MAGAZINE_BACK_PACKAGE)) FEngPopPackage(MAGAZINE_BACK_PACKAGE);
    if (FEngIsPackageActive(kGaragePackage)) FEngQueuePackageMessage(kGarageResume, kGaragePackage, 0);
    if (Captured) ScreenCapture::Release(CaptureMode);
}

void UIMagazineReward::ChooseLayout()
{
    // The subject's own backdrop comes first, then the default one. With neither, the method
    // returns before any texture is asked for and the pieces stay hidden.
    const MagazineBackdrop *backdrop = FindBackdrop(GetMagazineSubjectKey());
    if (backdrop == nullptr) backdrop = GetDefaultBackdrop();
    if (backdrop == nullptr) return;
    uint32_t picks[MAGAZINE_BACKDROP_PICKS] = {};
    backdrop->PickVariant(picks);
    // Picks 0 to 2 belong to the mast, model and extra objects in the order of kCoverObjects, and
    // pick 3 to the background screen. A pick of 0 means that piece is absent: nothing is loaded
    // for it, and the screens skip it.
    for (int i = 0; i < 4; i++)
    {
        Layout[i] = picks[i];
        sCoverStream.TextureHashes[i] = picks[i];
        if (picks[i] != 0) eLoadStreamingTextures(&sCoverStream.TextureHashes[i], 1, nullptr, nullptr, 0);
    }
    Streaming = 1;
}

// Only opens the question. The answer comes back to NotificationMessage as COVER_TAKE or
// COVER_LEAVE.
void UIMagazineReward::AskForCover()
{
    ShowDialogTwoButtonLang(PackageName, kDialogPackage, kDialogYes, kDialogNo, COVER_TAKE, COVER_LEAVE, 0, 0,
                            GetCoverMode() == 1 ? kAskMagazine : kAskShowcase);
}

// Runs on ticks and on mouse messages alike, so Countdown counts updates rather than frames. It
// shows the loaded pieces, moves the capture along and then gives SaveStep its turn.
void UIMagazineReward::Update()
{
    if (Streaming)
    {
        sCoverStream.CheckLoaded();
        for (int i = 0; i < 3; i++)
        {
            // Waiting for the full set makes the pieces appear together instead of one by one.
            if (!sCoverStream.AllLoaded || Layout[i] == 0) continue;
            FEngSetImageTextureHash(PackageName, Hash(kCoverObjects[i]), Layout[i]);
            FEngShow(PackageName, Hash(kCoverObjects[i]));
        }
    }
    // Zero means no capture is wanted; COVER_TAKE starts the count at 1. It stands still while the
    // question is on screen, which keeps the dialog out of the picture. Were COVER_CAPTURE_UPDATE
    // 4, three updates would raise the count from 1 to 4 and the fourth would capture.
    if (Countdown > 0 && !FEngIsPackageActive(kDialogPackage))
    {
        if (Countdown < COVER_CAPTURE_UPDATE)
            Countdown++;
        else
        {
            // Captured guards against creating a second capture while one is held. If creation
            // fails, no save is marked and the count returns to 0, so the player can be asked
            // again.
            if (!Captured && ScreenCapture::Create(GetCaptureWidth(), GetCaptureHeight(), CaptureMode, "ScreenShot") != 0)
            {
                Captured = 1;
                ScreenCapture::SetRequested();
                SavePending = 1;
                // Lets the save's result message, good or bad, finish the screen.
                FinishReady = 1;
            }
            Countdown = 0;
        }
    }
    SaveStep();
}

// Called on each update because the picture is not ready at once. It does nothing until a save is
// pending and the capture is ready, then starts the save a single time.
void UIMagazineReward::SaveStep()
{
    if (!SavePending || !ScreenCapture::IsReady()) return;
    // COVER_TAKE stopped the streaming checks for the capture; with the picture taken they go on.
    Streaming = 1;
    BuildCurrentCoverName(CoverName);
    // Cleared before the operation starts, so the next update does not start a second save.
    SavePending = 0;
    MemcardManagerSetRequest(2, CoverName, ScreenCapture::GetBuffer(), (uint32_t)ScreenCapture::GetBufferSize(CaptureMode));
    StartMemcardOperation(PackageName, PackageName, COVER_SAVE_OPERATION, nullptr, nullptr, COVER_SAVED,
                          COVER_SAVE_FAILED);
}

// Ends the reward, once only, since both an answer and a save result can lead here. The capture
// and textures are let go before the magazine front end is unloaded, and Streaming is cleared so
// that a later Update does not check the released stream.
void UIMagazineReward::Finish()
{
    if (Finished) return;
    Finished = 1;
    if (Captured)
    {
        ScreenCapture::Release(CaptureMode);
        Captured = 0;
    }
    sCoverStream.ReleaseTextures();
    sCoverStream.Unlock();
    Streaming = 0;
    UnloadMagazineFrontEnd(nullptr);
    // Both are reset because GetCoverMode falls back on Variant when the mode is 0; clearing the
    // mode alone would leave the old answer standing.
    ClearMagazineMode();
    TheMagazineState.Variant = 0;
    LaunchTestTrack();
}

void UIMagazineReward::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_MOUSE_NEWS:
    {
        const FEObject *button = FEngFindObject(PackageName, COVER_CONTINUE_BUTTON);
        // The shift moves the origin from the corner to the centre of a 640 by 480 screen: a
        // pointer at 400, 200 becomes 80, -40.
        const bool over = FEngIsPointInObject((float)(gFEngMouse.X - 320), (float)(gFEngMouse.Y - 240), button);
        if (gFEngMouse.Held[0] == 0)
        {
            // The script is set only when the pointer enters or leaves, as setting it on each
            // mouse message would keep restarting the pulse. PointerOver is not updated while the
            // button is held, so a change made then is caught after release.
            if (over != (PointerOver != 0))
                FEngSetScript(PackageName, COVER_CONTINUE_BUTTON, over ? "Init_Pulse" : "Init", true);
            PointerOver = over ? 1 : 0;
        }
        else if (over && gFEngMouse.Clicked[0] != 0)
            AskForCover();
        Update();
        break;
    }
    case FE_MESSAGE_TICK: Update(); break;
    case FE_PAD_ACCEPT: AskForCover(); break;
    case COVER_TAKE:
        Streaming = 0;
        Countdown = 1;
        break;
    case COVER_LEAVE: Finish(); break;
    case COVER_SAVED:
    case COVER_SAVE_FAILED:
        // A failed save is handled like a good one, so it does not hold the player on this screen.
        // Captured is cleared before Finish, which would otherwise release the capture again.
        if (Captured)
        {
            ScreenCapture::Release(CaptureMode);
            Captured = 0;
        }
        if (FinishReady) Finish();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The cover's background.

UIMagazineBack::UIMagazineBack(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngHide(PackageName, Hash("MagazineBack"));
}

void UIMagazineBack::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message != FE_MESSAGE_TICK) return;
    const uint32_t back = sCoverStream.TextureHashes[3];
    const uint32_t object = Hash("MagazineBack");
    // The reward screen loads this texture in its own time, so the hash is looked up on each tick.
    // The object is hidden again once the texture can no longer be found.
    if (back != 0 && eFindTextureInfo(back) != nullptr)
    {
        FEngSetImageTextureHash(PackageName, object, back);
        FEngShow(PackageName, object);
    }
    else
        FEngHide(PackageName, object);
}

// ---------------------------------------------------------------------------------------------
// The earned covers.

UIMagazineSelect::UIMagazineSelect(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    ScreenCapture::Clear();
    // The crib's rewards opened the list in their mode: the garage and the car renderer see it.
    if (GetMagazineMode() == 0)
    {
        if (TheMagazineState.Variant == 1) SetMagazineMode1();
        if (TheMagazineState.Variant == 2) SetMagazineMode2();
    }
    Setup();
}

void UIMagazineSelect::Setup()
{
    // A list that already has options is left alone, so calling this again adds no duplicates.
    if (Scroller.Count() > 0) return;
    FEngHide(PackageName, Hash("MagThumb"));
    const bool magazines = GetCoverMode() == 1;
    int count = 0;
    const CareerShowcaseItem *items = ShowcaseItems(&count);
    for (int i = 0; items != nullptr && i < count; i++)
    {
        const CareerShowcaseItem &item = items[i];
        const bool kind = magazines ? (item.Kind == 1 || item.Kind == 3) : (item.Kind == 2 || item.Kind == 4);
        const CareerEventEntry *entry = TheCareerSaveData.FindEventEntry(item.Key);
        // A cover is listed only if its kind fits the mode and its event entry is completed. In
        // magazine mode a completed item of kind 3 is listed, while one of kind 2, or one without
        // an entry, is passed over.
        if (!kind || entry == nullptr || entry->ProgressState != CAREER_PROGRESS_COMPLETED) continue;
        AddOption(new ("MagazineThing") CoverThing(magazines ? COVER_MAGAZINE_ICON : COVER_SHOWCASE_ICON,
                                                      SubjectLabel(item.SubjectKey, "_TITLE"), i, item.SubjectKey));
    }
    IconOption *current = nullptr;
    // The position stored when a cover was pressed is used on a return. On a first opening, or if
    // that position no longer holds an item, item 1 is taken; an empty list leaves nothing
    // selected.
    if (gCoverSelectRemembered) current = Scroller.ItemAt(FEScreenGetValue(PackageName));
    else gCoverSelectRemembered = 1;
    if (current == nullptr) current = Scroller.ItemAt(1);
    if (current != nullptr) Scroller.SetCurrent(current);
    Words[0] = magazines ? 0x82F20772u : 0x8A9E0F44u;
    // Comes after the selection is made, because the title and body are those of the current
    // cover.
    UpdateTexts();
    UpdateHeaderTexts();
}

void UIMagazineSelect::UpdateTexts()
{
    const bool magazines = GetCoverMode() == 1;
    FEngSetStringLabel(PackageName, Hash("HEADER_TEXT"), magazines ? 0xF7333312u : 0x653B26C4u);
    FEngSetStringLabel(PackageName, 0x010CBA23u, magazines ? 0x246536EFu : 0xBB095CA1u);
    const CoverThing *current = static_cast<const CoverThing *>(Scroller.GetCurrent());
    // With no cover listed the headings above are still set, and the cover's own texts are left
    // alone.
    if (current == nullptr) return;
    FEngSetStringLabel(PackageName, 0x9E302291u, SubjectLabel(current->Subject, "_TITLE"));
    FEngSetStringLabel(PackageName, 0x3554DEB1u, SubjectLabel(current->Subject, "_BODY"));
}

void UIMagazineSelect::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // The base menu handles the message first, so the code below reads the scroller in the state
    // the menu leaves it in.
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    // The pressed cover acts once the menu's exit is over; with no cover listed nothing is pressed.
    if (message == FE_MESSAGE_BUTTON_PRESSED && Scroller.GetCurrent() != nullptr &&
        !FEngIsScriptRunning(PackageName, FE_ICON_DIM_OBJECT, "FORWARD"))
    {
        // Kept for Setup to read when the list opens again. The FORWARD test above stops a
        // repeated press from restarting the exit script.
        FEScreenSetValue(PackageName, Scroller.GetCurrentIndex());
        FEngSetScript(PackageName, FE_ICON_DIM_OBJECT, "FORWARD", true);
    }
    switch (message)
    {
    case FE_PAD_BACK:
        // Leaving the list altogether forgets the place, so the next opening starts from item 1.
        gCoverSelectRemembered = 0;
        ClearMagazineMode();
        ReturnFromMagazine(PackageName);
        break;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT: UpdateTexts(); break;
    case FE_MESSAGE_TICK:
        if (const CoverThing *current = static_cast<const CoverThing *>(Scroller.GetCurrent()))
        {
            FEObject *thumb = FEngFindObject(PackageName, Hash("MagThumb"));
            // The subject key serves directly as the thumbnail's texture hash; it is set only when
            // it differs from the one already shown.
            if (thumb != nullptr && FEngGetTextureHash(thumb) != current->Subject)
                FEngSetImageTextureHash(PackageName, Hash("MagThumb"), current->Subject);
            FEngShow(PackageName, Hash("MagThumb"));
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// One cover.

UIMagazineView::UIMagazineView(const FEScreenCreateData *data) : MenuScreen(data)
{
    Byte = 0;
    ScreenCapture::Clear();
    HideNavigationBar();
}

// Loading means that the capture is held, not that a load is still running: it stays set after
// COVER_LOADED, so the capture is released here in either case.
UIMagazineView::~UIMagazineView()
{
    if (Loading) ScreenCapture::Release(CaptureMode);
}

void UIMagazineView::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        if (Loading) break;
        // Without a capture there is no buffer to load into. Loading stays 0, so the image is not
        // shown and the destructor has nothing to release.
        if (ScreenCapture::Create(GetCaptureWidth(), GetCaptureHeight(), CaptureMode, "SCREENSHOTHASH") == 0) break;
        Loading = 1;
        BuildCurrentCoverName(CoverName);
        MemcardManagerSetRequest(2, CoverName, ScreenCapture::GetBuffer(),
                                 (uint32_t)ScreenCapture::GetBufferSize(CaptureMode));
        StartMemcardOperation(PackageName, PackageName, COVER_LOAD_OPERATION, nullptr, nullptr, COVER_LOADED,
                              COVER_LOAD_FAILED);
        break;
    case COVER_LOADED:
        // The loaded bytes are in the capture's buffer.
        ScreenCapture::CopyBufferToTexture();
        Loaded = 1;
        break;
    case COVER_LOAD_FAILED:
        // Released and cleared before the switch, so the destructor does not release it a second
        // time.
        if (Loading) ScreenCapture::Release(CaptureMode);
        Loading = Loaded = 0;
        FEngSwitchPackage(PackageName, MAGAZINE_SELECT_PACKAGE, nullptr);
        break;
    case FE_PAD_BACK:
        MenuScreen::PopHelpBar();
        FEngSwitchPackage(PackageName, MAGAZINE_SELECT_PACKAGE, nullptr);
        break;
    case FE_MESSAGE_MOUSE_NEWS:
    {
        const FEObject *image = FEngFindObject(PackageName, COVER_VIEW_IMAGE);
        const bool over = FEngIsPointInObject((float)(gFEngMouse.X - 320), (float)(gFEngMouse.Y - 240), image);
        FEngSetScriptHash(PackageName, COVER_VIEW_IMAGE, over ? 0xA3E4657Bu : 0x5BAB0FC0u, false);
        // A click is sent on as a back message, so mouse and pad leave through the same steps.
        if (over && gFEngMouse.Clicked[0] != 0) FEngQueuePackageMessage(FE_PAD_BACK, PackageName, 0);
        break;
    }
    case FE_MESSAGE_TICK:
        if (Loading && Loaded)
        {
            // The texture is found by the hash of the name given to ScreenCapture::Create, so the
            // two strings must stay the same.
            FEngSetImageTextureHash(PackageName, Hash("MagImage"), bStringHash("SCREENSHOTHASH"));
            FEngShow(PackageName, Hash("MagImage"));
        }
        break;
    default:
        break;
    }
}

void RegisterMagazineCoverScreens()
{
    static const FEScreenRow kRows[] = {
        {MAGAZINE_REWARD_PACKAGE,
         [](const FEScreenCreateData *d) -> MenuScreen * { return new ("UIMagazineReward") UIMagazineReward(d); }},
        {MAGAZINE_BACK_PACKAGE,
         [](const FEScreenCreateData *d) -> MenuScreen * { return new ("UIMagazineBack") UIMagazineBack(d); }},
        {MAGAZINE_SELECT_PACKAGE,
         [](const FEScreenCreateData *d) -> MenuScreen * { return new ("UIMagazineSelect") UIMagazineSelect(d); }},
        {MAGAZINE_VIEW_PACKAGE,
         [](const FEScreenCreateData *d) -> MenuScreen * { return new ("UIMagazineView") UIMagazineView(d); }}};
    // The count is written by hand and has to follow the number of rows above.
    FERegisterScreenRows(kRows, 4);
}
