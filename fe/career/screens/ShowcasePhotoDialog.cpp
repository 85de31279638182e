/*
 * Runs the photo shoot as a small state machine: Handler names the current mode, and
 * HandlerMessage passes pad, mouse and tick messages to that mode's method. The constructor takes
 * the camera, traffic, part animations and bundle, and ReleaseShowcase gives them back and sets
 * Handler to NONE. Act moves from the menu into a mode, and Back returns to the menu. In page mode
 * the ticks carry a photo from countdown to capture to saving, and the save's result message ends
 * the shoot. The bundle, the page stream and the two mode flags are shared by the whole file, so
 * the code expects one shoot at a time.
 */
#include "fe/career/screens/ShowcasePhotoDialog.h"

#include "anim/NISDirector.h"
#include "anim/cameras/CameraMovers.h"
#include "audio/AudioNotification.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "cars/loader/CarLoader.h"
#include "carrender/CarRequests.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/magazines/MagazineStreamer.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/MagazineMode.h"
#include "fe/career/MagazineShoot.h"
#include "fe/career/ShowcaseSceneChunk.h"
#include "fe/career/screens/CareerShowroom.h"
#include "fe/hud/chyron/ChyronScreen.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ScreenFactory.h"
#include "physics/CarState.h"
#include "platform/WindowInput.h"
#include "control/CarDriver.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/world/Car.h"
#include "render/engine/ScreenCapture.h"
#include "render/packs/StreamingPack.h"
#include "render/passes/WorldPass.h"
#include "render/views/eView.h"
#include "runstate/FrameClock.h"

namespace
{

uint8_t sShowcaseActive = 0;
uint8_t sPhotoModeOn = 0;
uint8_t sBundleLoaded = 0;
// Null means no bundle is held: the constructor loads only then, and ReleaseShowcase unloads it
// and sets it back to null.
ResourceFile *sBundle = nullptr;
// Shared by all dialogs of this class; a dialog's PageStreamed tells whether it still has textures
// to give back here.
MagazineStreamer sPageStream = {};

const char kDialogPackage[] = "GenericDialog_SMALL.fng";
const char kCaptureName[] = "ScreenShot";
const uint32_t kMenuLabel = 0x79AD657Fu, kBackLabel = 0x001335F0u, kPhotoLabel = 0x4F876B6Fu,
               kDialogYes = 0x88579775u, kDialogNo = 0xBE503981u, kAskMagazine = 0x03312F33u,
               kAskShowcase = 0xE9641A65u;

uint32_t Mast() { return FEHashUpper("MagazineMast"); }
uint32_t Extra() { return FEHashUpper("MagazineExtra"); }
uint32_t Highlight() { return FEHashUpper("Highlight"); }

void OnBundleLoaded(void *) { sBundleLoaded = 1; }
bool AreBundlesIdle(void *) { return IsResourceLoadingIdle(); }

void QueueExit(int code)
{
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueScreenExit(code);
}

// The player's camera as the photo camera (mode 20), or back to the race camera (mode 1).
CameraMover *SetPhotoCamera(bool on)
{
    // Null comes back without a player and also after a return to the race camera, so null alone
    // does not mean failure.
    Player *player = GetCareerPlayer();
    if (player == nullptr) return nullptr;
    if (!on)
    {
        player->RestoreCamera(true);
        return nullptr;
    }
    return player->SetCameraMode(20, false);
}

ShowcaseCameraMover *PhotoCamera()
{
    Player *player = GetCareerPlayer();
    CameraMover *mover = player != nullptr ? player->cameraMover : nullptr;
    // The mover's type is checked before the cast, because the player may be on another camera
    // whose object is no ShowcaseCameraMover.
    if (mover == nullptr || gRaceSceneLinks.GetMoverType(mover) != CAMERA_MOVER_SHOWCASE) return nullptr;
    return static_cast<ShowcaseCameraMover *>(mover);
}

// The primary mouse button (after the platform's swap) is down.
bool MouseButtonHeld() { return gFEngMouse.Held[PlatformMouseButtonsSwapped() ? 1 : 0] != 0; }

void AnimatePlayerPart(int part, bool open)
{
    Car *car = GetCareerPlayerCar();
    // Without a car or its render data nothing moves, yet the caller's open or closed record still
    // changes.
    if (car != nullptr && car->RenderData != nullptr)
        AnimateCarPart((CarRenderInfo *)car->RenderData, part, open ? 1 : 0, 1.0f);
}

} // namespace

bool ShowcaseDialogIsActive() { return sShowcaseActive != 0; }
bool ShowcaseDialogPhotoModeIsOn() { return sPhotoModeOn != 0; }
bool IsShowcaseBundleLoaded() { return sBundleLoaded != 0; }

void ResetPhotoAudioAndViews()
{
    ResetAudioForPhoto();
    for (int index : {1, 2})
    {
        eView *view = eGetView(index);
        Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
        if (camera == nullptr) continue;
        camera->resetHistory = 1;
        camera->resetTick = TheFrameClock.FixedTickCount;
    }
}

ShowcaseMagazineDialog::ShowcaseMagazineDialog(const FEScreenCreateData *data) : MenuScreen(data)
{
    if (gFEScreenLinks.NavigationBarShowing()) gFEScreenLinks.SetNavigationBarShowing(false);
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    PopChyron();
    gChyronAllowed = 0;
    ScreenCapture::Clear();
    for (int i = 0; i < 3; i++) FEngHide(PackageName, SHOWCASE_BUTTON_TEXT_1 + (uint32_t)i);

    CareerSaveData &career = TheCareerSaveData;
    const CareerShowcaseItem *item = career.PreviousSelection.Item;
    TheNISDirector.PauseTraffic();
    career.Showcase.SetFlag2(true);
    // The photo camera must be on before PlaceCamera below, which finds no showcase mover
    // otherwise and leaves the shot unset.
    SetPhotoCamera(true);
    TheCarLoader.LoadPartAnimationsForWorldCar();
    sShowcaseActive = 1;

    if (sBundle == nullptr)
    {
        sBundleLoaded = 0;
        sBundle = LoadResourceFile(SHOWCASE_BUNDLE, 3, 0, OnBundleLoaded, nullptr);
        // The constructor waits on the loading-idle test here, so the layout lookups below come
        // after the bundle's load.
        if (sBundle != nullptr) bWaitForReads(AreBundlesIdle, nullptr, READ_WAIT_BUNDLES, SHOWCASE_BUNDLE);
    }

    if (item != nullptr)
    {
        career.Showcase.ItemKey = item->Key;
        // Kinds other than 1 and 2 leave the magazine mode as it was.
        if (item->Kind == 1) SetMagazineMode1();
        if (item->Kind == 2) SetMagazineMode2();
    }
    Layout = FindSetRecord(GetMagazineSubjectKey());
    // -1 marks a layout found by the subject's key, 0 the fallback to the first set record.
    LayoutIndex = Layout != nullptr ? -1 : 0;
    if (Layout == nullptr) Layout = GetSetRecord(0);
    // The page is filled first because PlaceCamera looks up its record by Page[0].
    FillPage();
    PlaceCamera();
    FEngHide(PackageName, Mast());
    FEngHide(PackageName, Extra());
    // Handler is still NONE here, so the menu is visible but ignores input until the package
    // reports that its init is complete.
    ShowMainMenu();
}

ShowcaseMagazineDialog::~ShowcaseMagazineDialog()
{
    // A dialog taken down mid-shoot (the race ending, the front end unloading) still gives back the
    // camera, the traffic, the overlays and what it loaded.
    if (Handler != SHOWCASE_HANDLER_NONE)
        ReleaseShowcase();
    TheCareerSaveData.Showcase.SetFlag2(false);
    gChyronAllowed = 1;
    // HidePage(true) leaves the streamed textures loaded, so a shoot ended by declining the photo
    // gives them back here. After HidePage(false) this call does nothing.
    ReleasePageTextures();
}

void ShowcaseMagazineDialog::FillPage()
{
    // Clearing first means that without a layout the texture words are 0, which ShowPageTextures
    // takes as nothing to show.
    for (uint32_t &word : Page) word = 0;
    if (Layout != nullptr) Layout->PickVariant(Page);
}

void ShowcaseMagazineDialog::PlaceCamera()
{
    const ShowcaseCamera *camera = FindCameraRecord(Page[0]);
    ShowcaseCameraMover *mover = PhotoCamera();
    // A missing record or another camera type keeps the present view.
    if (camera == nullptr || mover == nullptr) return;
    const float *v = camera->Values;
    mover->SetParameters(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

void ShowcaseMagazineDialog::SetButton(int index, bool shown, uint32_t label, uint32_t message)
{
    // Text and hot spot ids run in step with the index: index 2 gives text 0xB8A7C6CE and spot
    // 0x69BA0837.
    const uint32_t text = SHOWCASE_BUTTON_TEXT_1 + (uint32_t)index, spot = SHOWCASE_BUTTON_SPOT_1 + (uint32_t)index;
    if (shown)
    {
        FEngShow(PackageName, text);
        FEngShow(PackageName, spot);
        FEngSetStringLabel(PackageName, text, label);
    }
    else
    {
        FEngHide(PackageName, text);
        FEngHide(PackageName, spot);
    }
    // A hidden button is also disabled and loses its message, so MouseMessage cannot hit it. A
    // shown one sends a pad message, which lets the handlers treat a click like a pad press.
    ButtonEnabled[index] = shown ? 1 : 0;
    ButtonMessages[index] = shown ? message : 0;
}

// Restores the menu's look only; callers coming back from a mode must set Handler themselves.
void ShowcaseMagazineDialog::ShowMainMenu()
{
    SetButton(0, false, 0, 0);
    SetButton(1, false, 0, 0);
    SetButton(2, true, kMenuLabel, FE_PAD_ACCEPT);
    for (uint32_t i = 0; i < 4; i++)
    {
        // Only the current entry's button is enabled. With the starting entry 3 that is
        // 0x95AD094C.
        FEngSetButtonEnabled(PackageName, SHOWCASE_MENU_BUTTON_0 + i, (int)i == CurrentEntry ? 1 : 0);
        FEngShow(PackageName, SHOWCASE_MENU_BUTTON_0 + i);
        FEngShow(PackageName, SHOWCASE_MENU_HIGHLIGHT_0 + i);
    }
}

void ShowcaseMagazineDialog::HandlerMessage(uint32_t message)
{
    switch (Handler)
    {
    case SHOWCASE_HANDLER_MENU: MenuMessage(message); break;
    case SHOWCASE_HANDLER_VIEW: ViewMessage(message); break;
    case SHOWCASE_HANDLER_PARTS: PartsMessage(message); break;
    case SHOWCASE_HANDLER_PAGE: PageMessage(message); break;
    // With no handler, before the init message and after the release, messages are dropped.
    default: break;
    }
}

// The pointer over the three buttons: a fresh click on an enabled one sends its message to the
// handler (any other click goes to the handler as it is); without a click the hovered button's
// hot spot pulses and the handler hears the pointer.
void ShowcaseMagazineDialog::MouseMessage()
{
    float x, y;
    FEngGetMousePos(&x, &y);
    int over = -1;
    // The search stops at the first enabled button under the pointer, so the lowest index wins if
    // hot spots overlap.
    for (int i = 0; i < 3 && over < 0; i++)
        if (ButtonEnabled[i] && FEngIsPointInObject(x, y, FEngFindObject(PackageName, SHOWCASE_BUTTON_SPOT_1 + (uint32_t)i)))
            over = i;
    if (MouseButtonHeld())
    {
        // MouseHeld is set only after the handler has run, because MenuMessage reads it to tell a
        // fresh click from a held button. The press acts once: mouse news that follows with the
        // button still down finds MouseHeld at 1 and does nothing until a release clears it.
        if (!MouseHeld) HandlerMessage(over >= 0 ? ButtonMessages[over] : (uint32_t)FE_MESSAGE_MOUSE_NEWS);
        MouseHeld = 1;
        return;
    }
    MouseHeld = 0;
    // Scripts start only when the hovered button changes, so the pulse is not restarted by every
    // mouse move. Going from button 0 to button 1 pulses 1 and resets 0; leaving the buttons
    // resets all three.
    if (over != Hovered)
    {
        if (over >= 0)
        {
            FEngSetScript(PackageName, SHOWCASE_BUTTON_SPOT_1 + (uint32_t)over, "Init_Pulse", true);
            if (Hovered >= 0) FEngSetScript(PackageName, SHOWCASE_BUTTON_SPOT_1 + (uint32_t)Hovered, "Init", true);
        }
        else
            for (uint32_t i = 0; i < 3; i++) FEngSetScript(PackageName, SHOWCASE_BUTTON_SPOT_1 + i, "Init", true);
        Hovered = over;
    }
    // MenuMessage needs this one to make the entry under the pointer current.
    HandlerMessage(FE_MESSAGE_MOUSE_NEWS);
}

void ShowcaseMagazineDialog::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // A pad button that the package routes to one of the three on-screen buttons.
    if (message == FE_MESSAGE_BUTTON_PRESSED) return;
    if (message == FE_MESSAGE_MOUSE_NEWS)
    {
        if (Handler != SHOWCASE_HANDLER_NONE) MouseMessage();
        return;
    }
    // The mode's handler runs before the dialog's own switch. A tick therefore advances the
    // capture first and the closing countdown second, and after the release it only counts down.
    HandlerMessage(message);
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        for (uint32_t i = 0; i < 4; i++)
            FEngSetButtonEnabled(PackageName, SHOWCASE_MENU_BUTTON_0 + i, (int)i == CurrentEntry ? 1 : 0);
        FEngSetCurrentButton(PackageName, SHOWCASE_MENU_BUTTON_0 + (uint32_t)CurrentEntry);
        FEngSetScript(PackageName, SHOWCASE_MENU_BUTTON_0 + (uint32_t)CurrentEntry, "Highlight", true);
        FEngSetScript(PackageName, SHOWCASE_MENU_HIGHLIGHT_0 + (uint32_t)CurrentEntry, "Highlight", true);
        // From here on input reaches the menu.
        Handler = SHOWCASE_HANDLER_MENU;
        TheCareerNotifier.OnGarageEntered();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        CloseCountdown = SHOWCASE_CLOSE_FRAMES;
        break;
    case FE_MESSAGE_TICK:
        // Set to 5, the countdown goes 4, 3, 2, 1, 0 and the package is popped on the fifth tick.
        // At 0 it is idle, so later ticks do nothing.
        if (CloseCountdown > 0 && --CloseCountdown == 0)
        {
            FEngPopPackage(PackageName);
            // No member is used after the pop.
            QueueExit(2);
        }
        break;
    default:
        break;
    }
}

void ShowcaseMagazineDialog::MoveEntry(int step)
{
    const int next = CurrentEntry + step;
    // The selection does not wrap: up from entry 0 gives -1 and is refused, though the sound still
    // plays.
    if (next >= SHOWCASE_ENTRY_VIEW && next <= SHOWCASE_ENTRY_PAGE) SelectEntry(next);
    FEngPlaySoundEvent(step < 0 ? 6 : 7, SoundScheme);
}

// Takes an entry from 0 to 3 without checking it, since the value is added straight to the object
// ids. The old entry is switched off before CurrentEntry changes, so exactly one button stays
// enabled.
void ShowcaseMagazineDialog::SelectEntry(int next)
{
    const uint32_t old = (uint32_t)CurrentEntry;
    FEngSetScript(PackageName, SHOWCASE_MENU_BUTTON_0 + old, "UnHighlight", true);
    FEngSetScript(PackageName, SHOWCASE_MENU_HIGHLIGHT_0 + old, "UnHighlight", true);
    FEngSetButtonEnabled(PackageName, SHOWCASE_MENU_BUTTON_0 + old, 0);
    CurrentEntry = next;
    const uint32_t now = (uint32_t)CurrentEntry;
    FEngSetButtonEnabled(PackageName, SHOWCASE_MENU_BUTTON_0 + now, 1);
    FEngSetCurrentButton(PackageName, SHOWCASE_MENU_BUTTON_0 + now);
    FEngSetScript(PackageName, SHOWCASE_MENU_BUTTON_0 + now, "Highlight", true);
    FEngSetScript(PackageName, SHOWCASE_MENU_HIGHLIGHT_0 + now, "Highlight", true);
}

int ShowcaseMagazineDialog::MenuSpotUnderMouse() const
{
    float x, y;
    FEngGetMousePos(&x, &y);
    // The highlight objects serve as the hit areas, not the menu buttons; -1 means that the
    // pointer is on none of them.
    for (uint32_t i = 0; i < 4; i++)
        if (FEngIsPointInObject(x, y, FEngFindObject(PackageName, SHOWCASE_MENU_HIGHLIGHT_0 + i))) return (int)i;
    return -1;
}

void ShowcaseMagazineDialog::MenuMessage(uint32_t message)
{
    switch (message)
    {
    case FE_PAD_ACCEPT: Act(CurrentEntry); break;
    case FE_PAD_UP: MoveEntry(-1); break;
    case FE_PAD_DOWN: MoveEntry(1); break;
    case FE_MESSAGE_MOUSE_NEWS:
    {
        // Hovering an entry makes it current; a fresh click on one runs it.
        const int spot = MenuSpotUnderMouse();
        if (spot < 0) break;
        if (!MouseButtonHeld())
        {
            // Skipping the current entry keeps its highlight script from restarting while the
            // pointer rests on it.
            if (spot != CurrentEntry) SelectEntry(spot);
        }
        else if (!MouseHeld)
            Act(spot);
        break;
    }
    default: break;
    }
}

// Three of the entries change Handler, and with it the meaning of every later message; the shot
// entry stays in the menu.
void ShowcaseMagazineDialog::Act(int entry)
{
    switch (entry)
    {
    case SHOWCASE_ENTRY_VIEW:
        // The car is shown closed here, whereas the other entries leave opened parts as they are.
        CloseOpenedParts();
        FEngPlaySoundEvent(8, SoundScheme);
        SetButton(0, false, 0, 0);
        SetButton(1, false, 0, 0);
        SetButton(2, true, kBackLabel, FE_PAD_BACK);
        // Starts at 1 so that the entry being run stays visible as the mode's title.
        for (uint32_t i = 1; i < 4; i++)
        {
            FEngHide(PackageName, SHOWCASE_MENU_BUTTON_0 + i);
            FEngHide(PackageName, SHOWCASE_MENU_HIGHLIGHT_0 + i);
        }
        FEngSetButtonEnabled(PackageName, SHOWCASE_MENU_BUTTON_0, 0);
        Handler = SHOWCASE_HANDLER_VIEW;
        // Paired with Showcase.End in ViewMessage.
        TheCareerSaveData.Showcase.Begin();
        break;
    case SHOWCASE_ENTRY_PARTS:
    {
        SetButton(0, false, 0, 0);
        SetButton(1, false, 0, 0);
        SetButton(2, true, kBackLabel, FE_PAD_BACK);
        for (uint32_t i = 0; i < 4; i++)
        {
            if (i == SHOWCASE_ENTRY_PARTS) continue;
            FEngHide(PackageName, SHOWCASE_MENU_BUTTON_0 + i);
            FEngHide(PackageName, SHOWCASE_MENU_HIGHLIGHT_0 + i);
        }
        Handler = SHOWCASE_HANDLER_PARTS;
        sPhotoModeOn = 1;
        TheCareerSaveData.Showcase.Begin();
        if (Car *car = GetCareerPlayerCar())
        {
            // The car is taken from the player and held on the brake while its parts move;
            // PartsMessage hands it back on leaving.
            car->SetController(0);
            if (car->Driver != nullptr) car->Driver->SetBrake(0.8f);
        }
        break;
    }
    case SHOWCASE_ENTRY_SHOT:
        FEngPlaySoundEvent(8, SoundScheme);
        // NextVariant rewrites Page, so the camera must be placed again from the new Page[0]. The
        // textures used by a later page entry change with it.
        if (Layout != nullptr) Layout->NextVariant(Page);
        PlaceCamera();
        break;
    case SHOWCASE_ENTRY_PAGE:
        FEngPlaySoundEvent(8, SoundScheme);
        SetButton(0, false, 0, 0);
        SetButton(1, true, kBackLabel, FE_PAD_BACK);
        SetButton(2, true, kPhotoLabel, FE_PAD_ACCEPT);
        for (uint32_t i = 0; i < 4; i++)
        {
            FEngHide(PackageName, SHOWCASE_MENU_BUTTON_0 + i);
            FEngHide(PackageName, SHOWCASE_MENU_HIGHLIGHT_0 + i);
            FEngSetButtonEnabled(PackageName, SHOWCASE_MENU_BUTTON_0 + i, 0);
        }
        Handler = SHOWCASE_HANDLER_PAGE;
        ResetPhotoAudioAndViews();
        sPageStream.Init();
        sPageStream.Load(0, true);
        sPageStream.TextureHashes[0] = Page[2];
        sPageStream.TextureHashes[1] = Page[4];
        // A texture word of 0 means that the page has no such image, so each one is asked for
        // separately and zeros are skipped.
        for (int i = 0; i < 2; i++)
            if (sPageStream.TextureHashes[i] != 0)
                eLoadStreamingTextures(&sPageStream.TextureHashes[i], 1, nullptr, nullptr, 0);
        // From now on ReleasePageTextures has something to give back.
        PageStreamed = 1;
        // The fades start at once, but ShowPageTextures keeps the two images hidden until their
        // textures are loaded.
        for (uint32_t object : {Mast(), Extra(), (uint32_t)SHOWCASE_PAGE_FRAME})
            FEngSetScript(PackageName, object, "FadeIn", true);
        break;
    default:
        break;
    }
}

void ShowcaseMagazineDialog::ViewMessage(uint32_t message)
{
    // The pad's Back and the leave message are the only ways out; other input is ignored in this
    // mode.
    if (message != FE_PAD_BACK && message != SHOWCASE_LEAVE_MODE) return;
    FEngPlaySoundEvent(10, SoundScheme);
    if (Car *car = GetCareerPlayerCar()) car->GetBody()->StopNitrous();
    TheCareerSaveData.Showcase.End();
    ShowMainMenu();
    Handler = SHOWCASE_HANDLER_MENU;
}

void ShowcaseMagazineDialog::TogglePart(int slot, int part, int secondPart)
{
    // The slot remembers the state and the part numbers drive the animation. Slot 1 covers two
    // parts: the first press turns 0 into 1 and opens parts 2 and 3, the next closes both. A
    // second part of -1 means none.
    PartsOpen[slot] = PartsOpen[slot] != 0 ? 0 : 1;
    AnimatePlayerPart(part, PartsOpen[slot] != 0);
    if (secondPart >= 0) AnimatePlayerPart(secondPart, PartsOpen[slot] != 0);
}

void ShowcaseMagazineDialog::PartsMessage(uint32_t message)
{
    switch (message)
    {
    case FE_PAD_UP: TogglePart(0, 0, -1); break;
    // Slot and part numbers differ: slot 2 moves part 1, while slot 1 moves parts 2 and 3.
    // CloseOpenedParts holds the same pairs and must agree.
    case FE_PAD_DOWN: TogglePart(2, 1, -1); break;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT: TogglePart(1, 2, 3); break;
    case FE_PAD_BACK:
    case SHOWCASE_LEAVE_MODE:
        // PartsOpen is kept, so opened parts stay open in the menu and on the page until the view
        // entry or the release closes them.
        sPhotoModeOn = 0;
        // The real controller with the player's pad, drive target and gearbox: the car is the
        // player's to drive again.
        if (Player *player = GetCareerPlayer(); player != nullptr && player->car != nullptr)
            player->SwitchToRealController();
        TheCareerSaveData.Showcase.End();
        ShowMainMenu();
        Handler = SHOWCASE_HANDLER_MENU;
        break;
    default:
        break;
    }
}

void ShowcaseMagazineDialog::PageMessage(uint32_t message)
{
    switch (message)
    {
    case FE_PAD_BACK:
        // Back is refused during the countdown and until the shot is passed on for saving.
        // CaptureStep and SaveStep run only in this mode, so leaving would stall them with the
        // overlays still off.
        if (CaptureDelay > 0 || CaptureReady) break;
        FEngPlaySoundEvent(10, SoundScheme);
        FEngSetScript(PackageName, SHOWCASE_PAGE_FRAME, "Init", true);
        FEngShow(PackageName, SHOWCASE_MENU_FRAME);
        HidePage(false);
        ShowMainMenu();
        Handler = SHOWCASE_HANDLER_MENU;
        break;
    case FE_PAD_ACCEPT:
        FEngPlaySoundEvent(8, SoundScheme);
        // Completion is recorded before the question is asked, so it counts whichever answer
        // follows. The answer arrives as SHOWCASE_TAKE_PHOTO or SHOWCASE_DONE.
        TheCareerSaveData.Showcase.Complete();
        ShowDialogTwoButtonLang(PackageName, kDialogPackage, kDialogYes, kDialogNo, SHOWCASE_TAKE_PHOTO, SHOWCASE_DONE,
                                0, 0, GetMagazineMode() == 1 ? kAskMagazine : kAskShowcase);
        break;
    case SHOWCASE_TAKE_PHOTO:
        // The overlays stay off until SaveStep or ReleaseShowcase turns them on again.
        RenderOverlaysEnabled = 0;
        // Any value above 0 starts the countdown in CaptureStep.
        CaptureDelay = 1;
        break;
    case SHOWCASE_DONE:
        HidePage(true);
        EndShowcase();
        break;
    case SHOWCASE_PHOTO_SAVED:
    case SHOWCASE_SAVE_FAILED:
        // The buffer was lent to the save, so it is released only when the result is in. Clearing
        // CaptureTaken keeps ReleaseShowcase from releasing it again.
        if (CaptureTaken) ScreenCapture::Release(CaptureFlags);
        CaptureTaken = 0;
        // A failed save ends the shoot just like a successful one.
        if (CaptureByTimer)
        {
            HidePage(true);
            EndShowcase();
        }
        break;
    case FE_MESSAGE_TICK:
        // Capture comes before saving, so a shot that is ready at once can be saved in the same
        // tick.
        ShowPageTextures();
        CaptureStep();
        SaveStep();
        break;
    default:
        break;
    }
}

void ShowcaseMagazineDialog::ShowPageTextures()
{
    sPageStream.CheckLoaded();
    const struct
    {
        uint32_t Object, Texture;
    } page[2] = {{Mast(), Page[2]}, {Extra(), Page[4]}};
    for (const auto &p : page)
    {
        // Both images wait for the whole stream, so neither appears alone while the other is
        // loading. Once the page is released PageStreamed is 0 and both stay hidden.
        if (PageStreamed && sPageStream.AllLoaded && p.Texture != 0)
        {
            FEngSetImageTextureHash(PackageName, p.Object, p.Texture);
            FEngShow(PackageName, p.Object);
        }
        else
            FEngHide(PackageName, p.Object);
    }
}

void ShowcaseMagazineDialog::CaptureStep()
{
    // The countdown waits while the question is still on screen, which keeps the dialog out of the
    // photo.
    if (CaptureDelay <= 0 || FEngIsPackageActive(kDialogPackage)) return;
    // From 1 the delay grows on four ticks to 5, and the fifth tick takes the shot.
    if (CaptureDelay < SHOWCASE_CAPTURE_FRAME)
    {
        CaptureDelay++;
        return;
    }
    if (CaptureTaken) return;
    // If no capture can be created the delay stays at 5 and the next tick tries again.
    if (ScreenCapture::Create(GetCaptureWidth(), GetCaptureHeight(), CaptureFlags, kCaptureName) != 0)
    {
        ScreenCapture::SetRequested();
        // CaptureReady asks SaveStep to act, CaptureTaken marks a buffer to release, and
        // CaptureByTimer makes the save's result end the shoot.
        CaptureTaken = CaptureReady = CaptureByTimer = 1;
        CaptureDelay = 0;
    }
}

void ShowcaseMagazineDialog::SaveStep()
{
    // Waits over as many ticks as the capture needs.
    if (!CaptureReady || !ScreenCapture::IsReady()) return;
    RenderOverlaysEnabled = 1;
    HidePage(false);
    // Cleared so that the save starts only once; CaptureTaken stays set because the buffer is
    // still in use.
    CaptureReady = 0;
    // The request with the picture's name, buffer and size must be in place before the operation
    // starts.
    MemcardManagerSetRequest(2, kCaptureName, ScreenCapture::GetBuffer(),
                             (uint32_t)ScreenCapture::GetBufferSize(CaptureFlags));
    StartMemcardOperation(PackageName, PackageName, SHOWCASE_PHOTO_SAVE_OPERATION, nullptr, nullptr,
                          SHOWCASE_PHOTO_SAVED, SHOWCASE_SAVE_FAILED);
}

void ShowcaseMagazineDialog::ReleasePageTextures()
{
    // The guard makes repeated calls harmless, as HidePage and the destructor may both come here.
    if (!PageStreamed) return;
    sPageStream.ReleaseTextures();
    sPageStream.Unlock();
    PageStreamed = 0;
}

void ShowcaseMagazineDialog::HidePage(bool ended)
{
    FEngHide(PackageName, Mast());
    FEngHide(PackageName, Extra());
    if (!ended)
    {
        // Back at their first script, the images can fade in again when the page is next opened.
        FEngSetScript(PackageName, Mast(), "Init", true);
        FEngSetScript(PackageName, Extra(), "Init", true);
        ReleasePageTextures();
        return;
    }
    // At the end of the shoot the buttons go too, so no click can reach a handler during the exit
    // animation.
    FEngSetScript(PackageName, SHOWCASE_PAGE_FRAME, "Init", true);
    for (int i = 0; i < 3; i++) SetButton(i, false, 0, 0);
}

void ShowcaseMagazineDialog::CloseOpenedParts()
{
    const struct
    {
        int Slot, Part, Second;
    } order[3] = {{0, 0, -1}, {1, 2, 3}, {2, 1, -1}};
    // Closed slots are skipped, so only parts that are open play a closing animation.
    for (const auto &o : order)
    {
        if (!PartsOpen[o.Slot]) continue;
        AnimatePlayerPart(o.Part, false);
        if (o.Second >= 0) AnimatePlayerPart(o.Second, false);
        PartsOpen[o.Slot] = 0;
    }
}

void ShowcaseMagazineDialog::EndShowcase()
{
    // The release comes first and leaves Handler at NONE, so input is ignored while the exit
    // script plays. Its completion message then starts the closing countdown.
    ReleaseShowcase();
    FEngPlaySoundEvent(10, SoundScheme);
    FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD", true);
}

void ShowcaseMagazineDialog::ReleaseShowcase()
{
    // Parts are closed while their animations are still loaded; the unload further down would take
    // those away.
    CloseOpenedParts();
    if (CaptureTaken)
    {
        ScreenCapture::Release(CaptureFlags);
        CaptureTaken = 0;
    }
    RenderOverlaysEnabled = 1;
    if (sBundle != nullptr) UnloadResourceFile(sBundle);
    // Back to null, so the next dialog loads the bundle again.
    sBundle = nullptr;
    sBundleLoaded = 0;
    TheCarLoader.UnloadPartAnimationsForWorldCar();
    sShowcaseActive = 0;
    SetPhotoCamera(false);
    TheCareerSaveData.Showcase.SetFlag2(false);
    ClearMagazineMode();
    TheNISDirector.ResumeTraffic();
    // Marks the shoot as released, which is what the destructor tests.
    Handler = SHOWCASE_HANDLER_NONE;
}

ShowcaseDPADDialog::ShowcaseDPADDialog(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
}

void RegisterShowcaseScreens()
{
    static const FEScreenRow kRows[] = {
        {SHOWCASE_PREVIEW_PACKAGE,
         [](const FEScreenCreateData *d) -> MenuScreen * { return new ("ShowcaseMagazineDialog") ShowcaseMagazineDialog(d); }},
        {SHOWCASE_DPAD_PACKAGE,
         [](const FEScreenCreateData *d) -> MenuScreen * { return new ("ShowcaseDPADDialog") ShowcaseDPADDialog(d); }}};
    // The count must match the rows, and the static table outlives the call.
    FERegisterScreenRows(kRows, 2);
}
