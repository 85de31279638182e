#pragma once
// The screen of every dialog package: shows the current dialog's text and buttons, records the
// answer, closes the dialog on the next tick and sends the answer to the parent when it goes.
#include "feng/screens/FEDialogs.h"
#include "feng/screens/MenuScreen.h"

class feDialogScreen : public MenuScreen
{
public:
    explicit feDialogScreen(const FEScreenCreateData *data);
    ~feDialogScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int) override { return 0; }

    FEDialogConfig Config;
    FEObject *Buttons[3] = {};
    FEObject *Current = nullptr;
    uint32_t Answer = 0;          // -1: none to send
    uint32_t AnswerParameter = 0;
    bool Answered = false;
    bool HidBar = false;
};

MenuScreen *CreateFEDialogScreen(const FEScreenCreateData *data);
