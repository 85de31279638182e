#pragma once
// The account creation pages of the login flow: the form (account name, password twice, e-mail,
// birthday, gender and two opt-in choices), the age verification page that asks for a parent's
// e-mail address when the server requires one, and the too-young message. The form lives in the
// login manager, so it survives the switch between the pages.
#include <cstdint>

#include "fe/online/OnlineLoginScreens.h"

struct LobbyEvent;

// The page flags: the age page asks the form page to confirm and submit again; the player backed
// out of the age page (the form is kept); a valid parental address was given.
extern uint8_t gCreateUserResubmit;
extern uint8_t gCreateUserKeepForm;
extern uint8_t gCreateUserParentalEmailGiven;

// The birthday as the date row shows it: empty while the day is 0 (REQUIRED); language 2
// "dd.mm.yy"; languages 1 to 11 "dd/mm/yy"; language 0 and above 11 by territory: 1 (Europe)
// "dd/mm/yy", any other "m/d/y". The year is printed whole.
void FormatBirthday(char *out, int size, int day, int month, int year, int language, int territory);

// The form page's birthday row: a date row over the login manager's form.
class OL_CU_EnterBirthday : public FEDateWidget
{
  public:
    OL_CU_EnterBirthday();
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;
    const char *GetText() const override;
    int GetLatestYear() const override { return 2000; }
};

class UICreateUserPart1 : public OnlineFlowScreen
{
  public:
    explicit UICreateUserPart1(const FEScreenCreateData *data);
    ~UICreateUserPart1() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void BuildRows();
    // Passwords equal, a birthday entered: the confirmation question; else the error.
    void ConfirmForm();
    // The form's checks, then the request; false when a check failed or the request was refused.
    bool ValidateForm();
    bool Submit();
    static int OnCreateReply(const LobbyEvent *event, void *context);

    uint8_t RequestPending = 0;
    FEDialogHandle WaitMessage = 0;
    uint8_t AgeVerificationNeeded = 0;
    OnlineTextRow *NameRow = nullptr;
    OnlineTextRow *PasswordRow = nullptr;
    OnlineTextRow *ConfirmRow = nullptr;
    OnlineTextRow *EmailRow = nullptr;
    OL_CU_EnterBirthday *BirthdayRow = nullptr;
};

class UIOLAgeVerf : public UIWidgetMenu
{
  public:
    explicit UIOLAgeVerf(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    OnlineTextRow *Row = nullptr;
};

class UIOLAgeTooYoung : public MenuScreen
{
  public:
    explicit UIOLAgeTooYoung(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
};

MenuScreen *CreateUICreateUserPart1(const FEScreenCreateData *data);
MenuScreen *CreateUIOLAgeVerf(const FEScreenCreateData *data);
MenuScreen *CreateUIOLAgeTooYoung(const FEScreenCreateData *data);
