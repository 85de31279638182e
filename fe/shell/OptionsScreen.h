#pragma once
// The options list ("UI_Options.fng"): the rows of the options page the profile names (audio,
// display, gameplay, player, trailers or online), built anew each time the screen is set up.
// Back leaves for the options main menu, after writing the display settings from the display
// page and, from the gameplay page, after asking when the profile was taken out of use or auto
// save was switched on; the display and player pages lead on to their sub-pages.
#include "feng/widgets/OptionPages.h"
#include "feng/widgets/UIWidgetMenu.h"

#include <cstdint>

class FEWidget;

enum : uint32_t
{
    OPTIONS_MESSAGE_REFRESH_AND_HIGHLIGHT = 0x5D1A570Fu,
    OPTIONS_ROOT_OBJECT = 0x47FF4E7Cu,
};

// Whether the rows of the audio page include the audio mode (not in the online lobby).
bool AudioPageHasAudioMode(int gameMode);

class UIOptionsScreen : public UIWidgetMenu
{
  public:
    explicit UIOptionsScreen(const FEScreenCreateData *data);
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    void BuildAudioPage();
    void BuildDisplayPage();
    void BuildGameplayPage();
    void BuildPlayerPage();
    void BuildOnlinePage();

    // The wheel row (null when the page has none).
    FEWidget *WheelRow() const;

    uint8_t ExitPending = 0;
    uint8_t ProfileInUseAtBuild = 0;
    uint8_t AutoSaveAtBuild = 0;
    uint8_t PlayerPage = 0;
    int32_t WheelRowIndex = 0; // the wheel row's number (1-based), 0 when none

  private:
    void BeginBackExit();
    void FollowForceFeedback();
    void ExitCompleted();
};

MenuScreen *CreateUIOptionsScreen(const FEScreenCreateData *data);
