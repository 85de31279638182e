#pragma once
// The screen base of the hub screens whose choices are a strip of icons: it builds its icon
// scroller from the package's "OPTION_MASTER", "LOCK_MASTER" and "BUTTON_MASTER" objects and the
// "option_<n>" templates, shows the current option's title and description in its two header
// texts, steps with the pad, dims and undims, and runs the accepted option's act once the
// package's exit has completed (or at once for an option that acts at once).
#include <cstdint>

#include "feng/FEMessages.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEIconScroller.h"

class IconOption;

enum : uint32_t
{
    FE_MESSAGE_ICON_STOP_DIM = 0x251BF83Eu,
    FE_MESSAGE_ICON_START_DIM = 0x96DDA9E6u,
    FE_ICON_DIM_OBJECT = 0x47FF4E7Cu,
    FE_ICON_DIM_SCRIPT_OBJECT = 0xDB285767u, // runs "Dim" for a menu whose dim flag is set
};

class IconScrollerMenu : public MenuScreen
{
  public:
    explicit IconScrollerMenu(const FEScreenCreateData *data);
    ~IconScrollerMenu() override;

    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // The screen plays its own sounds (scheme FE_SOUND_ICONSCROLLER); the base picks none.
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    virtual void UpdateHeaderTexts();
    // Each derived screen adds its options here.
    virtual void Setup() {}
    // Gives the option's icon its texture (marking the icon changed when it differs).
    virtual void SetOptionTexture(IconOption *option);

    // Adds an option on the next template and gives its icon the option's texture; false (the
    // option destroyed) when no template is left.
    bool AddOption(IconOption *option);
    void StartDim();
    void StopDim();
    void StopInput();
    void StartInput();
    // Undims every option and marks the scroller's dimming done.
    void UndimItems();
    // Hides (shows) the scroller and starts (stops) dimming.
    void HideAndDim();
    void ShowAndUndim();
    // Starts dimming; with the dim flag set also starts "Dim" on the package's object 0xDB285767.
    void DimWithScript();

    FEIconScroller Scroller;
    uint32_t RememberedMessage = 0;
    FEObject *RememberedObject = nullptr;
    uint32_t RememberedParams[2] = {};
    FEObject *TitleHeader = nullptr;
    FEObject *DescriptionHeader = nullptr;
    uint8_t InputStopped = 0;
    uint8_t DimFlag = 0;    // the menu dims with the "Dim" script
    uint32_t SavedMask = 0; // the package's control mask while input is stopped

  private:
    void PlayEvent(int event);
    void ShowIcons(bool on);
    void AfterStep();
};
