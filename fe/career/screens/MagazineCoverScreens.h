#pragma once
// The magazine and showcase covers of the career. After a reward shoot the front end starts on
// "UI_MagazineReward.fng": the career car stands behind a cover layout ("UI_MagazineBack.fng"
// draws its background), and the player may take the cover, which is captured at 320 x 432 and
// handed to the memory-card operation before the test track takes the player back to free roam.
// "UI_MagazineSelect.fng" lists the covers earned in the current mode (1 magazines, 2 showcase
// covers) and "UI_MagazineView.fng" loads and shows one. This machine keeps no pictures: the
// save reports that it kept nothing (the reward still finishes) and a view goes back to the list.
#include <cstdint>

#include "feng/screens/MenuScreen.h"
#include "feng/widgets/IconScrollerMenu.h"

#define MAGAZINE_REWARD_PACKAGE "UI_MagazineReward.fng"
#define MAGAZINE_BACK_PACKAGE "UI_MagazineBack.fng"
#define MAGAZINE_SELECT_PACKAGE "UI_MagazineSelect.fng"
#define MAGAZINE_VIEW_PACKAGE "UI_MagazineView.fng"

enum : uint32_t
{
    COVER_TAKE = 0x11223344u,
    COVER_LEAVE = 0x11223345u,
    COVER_SAVED = 0x172176E8u,
    COVER_SAVE_FAILED = 0x0036FAD7u,
    COVER_LOADED = 0x42317A19u,
    COVER_LOAD_FAILED = 0x2B46FE08u,
    COVER_SAVE_OPERATION = 0xCB1u,
    COVER_LOAD_OPERATION = 0xCC1u,
    COVER_CONTINUE_BUTTON = 0x69BA0838u,
    COVER_MAGAZINE_ICON = 0xFF293517u,
    COVER_SHOWCASE_ICON = 0x597DF2A7u,
    COVER_VIEW_IMAGE = 0x1C7FCF8Bu,
};

enum
{
    COVER_CAPTURE_UPDATE = 3, // the capture is asked on the third update after the dialog closed
};

// The cover mode (1 magazines, 2 showcase covers, 0 none): the career's magazine mode, else the
// mode the crib's rewards opened the select screen in.
int GetCoverMode();
// Whether the select screen restores its selection (it was left towards the view). The cover
// being shown or saved is the magazine subject key (fe/career/MagazineShoot.h).
extern uint8_t gCoverSelectRemembered;

class UIMagazineReward : public MenuScreen
{
  public:
    explicit UIMagazineReward(const FEScreenCreateData *data);
    ~UIMagazineReward() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    uint8_t Captured = 0;
    uint8_t SavePending = 0;
    uint8_t FinishReady = 0;
    uint8_t Finished = 0;
    int32_t Countdown = 0;
    int32_t CaptureMode = 1;
    uint8_t PointerOver = 0;
    uint32_t Layout[4] = {}; // mast, model, extra, background
    uint8_t Streaming = 0;   // the stream's textures are taken by the cover objects
    char CoverName[9] = {};

    void AskForCover();
    void Finish();

  private:
    void Update();
    void SaveStep();
    void ChooseLayout();
};

class UIMagazineBack : public MenuScreen
{
  public:
    explicit UIMagazineBack(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

class UIMagazineSelect : public IconScrollerMenu
{
  public:
    explicit UIMagazineSelect(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;
    void UpdateTexts();
};

class UIMagazineView : public MenuScreen
{
  public:
    explicit UIMagazineView(const FEScreenCreateData *data);
    ~UIMagazineView() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    int32_t CaptureMode = 1;
    uint8_t Loading = 0;
    uint8_t Loaded = 0;
    char CoverName[9] = {};
};

// The cover name of the current magazine subject key: the profile's player name and the index of the
// showcase item with that subject key; false when no item has it.
bool BuildCurrentCoverName(char out[9]);

// Registers the four screens' creators (start-up).
void RegisterMagazineCoverScreens();
