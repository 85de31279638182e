#pragma once
// The credits roll of "Credits.fng": the credits file of the language and territory is read and
// wrapped; each time the package asks for a line, a copy of its template text "CreditsArea"
// takes the next line (from the first again after the last) and runs "RollCredit", which moves
// it across the screen and tells the screen when it is done, so that the copy is deleted.
#include "feng/screens/MenuScreen.h"
#include "feng/text/CreditsText.h"

#define CREDITS_PACKAGE "Credits.fng"
#define CREDITS_RETURN_PACKAGE "UI_OptionsMain.fng"

enum : uint32_t
{
    CREDITS_MESSAGE_LINE_REQUEST = 0xE6E946B8u,
    CREDITS_MESSAGE_ROLL_FINISHED = 0x29161540u,
    CREDITS_FINISHED_ROLLS = 8,
};

class CreditsScreen : public MenuScreen
{
  public:
    explicit CreditsScreen(const FEScreenCreateData *data);
    ~CreditsScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // The file the screen reads (built on INIT_COMPLETE).
    char FileName[CREDITS_NAME_SIZE] = {};
    uint8_t Rolling = 0;
    FEObject *Template = nullptr;
    // Rolls whose script ended, deleted on the next tick (never while the engine steps their
    // scripts). More than the package ends in a frame waits for the tick after.
    FEObject *Finished[CREDITS_FINISHED_ROLLS] = {};
    int32_t FinishedCount = 0;
    int32_t LinesRolled = 0;
    CreditsText Text;

  private:
    void Start();
    void RollNextLine(FEPackage *package);
    void DeleteFinished();
};

MenuScreen *CreateCreditsScreen(const FEScreenCreateData *data);
