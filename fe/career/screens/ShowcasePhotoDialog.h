#pragma once
// The showcase photo shoot over the parked player car ("UI_ShowCase_Preview.fng"): a menu of four
// entries (view the car, open its hood, trunk and doors, change the shot, compose the magazine
// page). Composing ends with a photo grabbed from the screen and handed to the memory-card
// operation; then the shoot ends, the held traffic drives again and the dialog closes five
// frames after its exit animation. "UI_Showcase_DPAD.fng" only takes the pad and ignores all.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

struct ShowcaseSet;

#define SHOWCASE_PREVIEW_PACKAGE "UI_ShowCase_Preview.fng"
#define SHOWCASE_DPAD_PACKAGE "UI_Showcase_DPAD.fng"
#define SHOWCASE_BUNDLE "FRONTEND\\MAGAZINES_SHOWCASE.BIN"

enum : uint32_t
{
    SHOWCASE_MENU_BUTTON_0 = 0x95AD0949u, // .. 0x95AD094C
    SHOWCASE_MENU_HIGHLIGHT_0 = 0xC2EA8DE7u, // .. 0xC2EA8DEA
    SHOWCASE_BUTTON_TEXT_1 = 0xB8A7C6CCu, // "Button1" .. "Button3" (0xB8A7C6CE)
    SHOWCASE_BUTTON_SPOT_1 = 0x69BA0835u, // "UI_PC_Generic_Button_sm_1" .. _3
    SHOWCASE_PAGE_FRAME = 0x2253BD97u,
    SHOWCASE_MENU_FRAME = 0xF9F1F5D0u,
    SHOWCASE_TAKE_PHOTO = 0x11223344u,
    SHOWCASE_DONE = 0x11223345u,
    SHOWCASE_PHOTO_SAVED = 0x172176E8u,
    SHOWCASE_SAVE_FAILED = 0x0036FAD7u,
    SHOWCASE_LEAVE_MODE = 0xB4623F67u,
    SHOWCASE_PHOTO_SAVE_OPERATION = 0xCB1u,
};

enum
{
    SHOWCASE_ENTRY_VIEW = 0,
    SHOWCASE_ENTRY_PARTS = 1,
    SHOWCASE_ENTRY_SHOT = 2,
    SHOWCASE_ENTRY_PAGE = 3,
    SHOWCASE_CLOSE_FRAMES = 5,
    SHOWCASE_CAPTURE_FRAME = 5,
};

enum ShowcaseHandler : uint8_t
{
    SHOWCASE_HANDLER_NONE = 0,
    SHOWCASE_HANDLER_MENU = 1,
    SHOWCASE_HANDLER_VIEW = 2,
    SHOWCASE_HANDLER_PARTS = 3,
    SHOWCASE_HANDLER_PAGE = 4,
};

// Whether the shoot runs (the renderer draws the finest detail, the player's camera stays the
// photo camera) and whether the parts mode holds the car still.
bool ShowcaseDialogIsActive();
bool ShowcaseDialogPhotoModeIsOn();
bool IsShowcaseBundleLoaded();

// The audio reset for a photo, then the cameras of views 1 and 2 (those that have one) drop their
// history so that the shot starts still.
void ResetPhotoAudioAndViews();

class ShowcaseMagazineDialog : public MenuScreen
{
  public:
    explicit ShowcaseMagazineDialog(const FEScreenCreateData *data);
    ~ShowcaseMagazineDialog() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    int32_t CloseCountdown = 0;
    ShowcaseHandler Handler = SHOWCASE_HANDLER_NONE;
    int32_t CurrentEntry = SHOWCASE_ENTRY_PAGE;
    const ShowcaseSet *Layout = nullptr;
    int32_t LayoutIndex = -1;
    uint32_t Page[5] = {}; // camera, pose, mast texture, variant index, extra texture
    int32_t CaptureFlags = 1;
    uint8_t CaptureTaken = 0;
    uint8_t CaptureReady = 0;
    uint8_t CaptureByTimer = 0;
    int32_t CaptureDelay = 0;
    uint8_t ButtonEnabled[3] = {};
    uint32_t ButtonMessages[3] = {};
    int32_t Hovered = -1;      // the button under the pointer (-1 none)
    uint8_t MouseHeld = 0;     // the click was taken; the next one needs a release first
    uint8_t PartsOpen[3] = {}; // the hood, both doors, the trunk
    uint8_t PageStreamed = 0;  // the page's textures were asked for

    // The steps of the shoot, reachable for the tests.
    void ShowMainMenu();
    void Act(int entry);
    void CloseOpenedParts();
    void HidePage(bool ended);
    void EndShowcase();
    // Gives back what the shoot took (camera, traffic, overlays, bundle, capture); no sound or script.
    void ReleaseShowcase();

  private:
    void HandlerMessage(uint32_t message);
    void MouseMessage();
    int MenuSpotUnderMouse() const;
    void SelectEntry(int entry);
    void MenuMessage(uint32_t message);
    void ViewMessage(uint32_t message);
    void PartsMessage(uint32_t message);
    void PageMessage(uint32_t message);
    void MoveEntry(int step);
    void SetButton(int index, bool shown, uint32_t label, uint32_t message);
    void FillPage();
    void PlaceCamera();
    void TogglePart(int slot, int part, int secondPart);
    void CaptureStep();
    void SaveStep();
    void ShowPageTextures();
    void ReleasePageTextures();
};

class ShowcaseDPADDialog : public MenuScreen
{
  public:
    explicit ShowcaseDPADDialog(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
};

// Registers the two screens' creators (start-up).
void RegisterShowcaseScreens();
