#pragma once
// The one object that decides which account screen follows which while the player goes from the
// main menu into online play: internet connection, login choice, terms of service, persona
// selection, account creation, existing account. It ends when the online main menu or the main
// menu is reached.
#include <cstdint>

// The new-account form the account creation pages fill; it survives the switch between them.
struct AccountForm
{
    char AccountName[64];
    char Password[32];
    char PasswordConfirm[32];
    char Email[64];
    char ParentalEmail[64];
    char BirthdayText[32];
    int32_t BirthDay, BirthMonth, BirthYear; // day 0: not entered
    uint8_t Gender;                         // 0 male, 1 female
    uint8_t ShareInfo;                      // 0 no, 1 yes
    uint8_t Inform;                         // 0 no, 1 yes
};

class OnlineLoginScreenManager;
// A rule of the flow: the package to go to.
typedef const char *(*LoginFlowRule)(OnlineLoginScreenManager *manager);

struct LoginFlowRow
{
    LoginFlowRow *Next;
    LoginFlowRow *Prev;
    const char *Package;
    LoginFlowRule NextRule;
    LoginFlowRule BackRule;
};

// The login choices of the login page.
enum
{
    OL_CHOICE_CREATE = 0,
    OL_CHOICE_EXISTING = 1,
    OL_CHOICE_STORED = 2,
    OL_CHOICE_LAN = 3,      // the LAN game list instead of the internet lobby
};

constexpr const char *OL_ISP_CONNECT_PACKAGE = "UI_OLISPConnect.fng";
constexpr const char *OL_LOGIN_PACKAGE = "UI_OLZJLogin.fng";
constexpr const char *OL_TERMS_PACKAGE = "UI_OL_WebOffer2.fng";
constexpr const char *OL_SELECT_PERSONA_PACKAGE = "UI_OLSelectPersona.fng";
constexpr const char *OL_CREATE_USER_PACKAGE = "UI_OLCreateUser.fng";
constexpr const char *OL_USE_EXISTING_PACKAGE = "UI_OLUseExisting.fng";
constexpr const char *OL_NET_SELECT_PACKAGE = "UI_OLNetSelect.fng";
constexpr const char *OL_FORGOT_NAME_PACKAGE = "UI_OLForgotAccountName.fng";
constexpr const char *OL_AGE_VERIFY_PACKAGE = "UI_OLAgeVerif.fng";
constexpr const char *OL_AGE_TOO_YOUNG_PACKAGE = "UI_OLAgeTooYoung.fng";
constexpr const char *OL_JOIN_PASSWORD_PACKAGE = "UI_OLPassword.fng";
constexpr const char *OL_MAIN_PACKAGE = "UI_OLMAIN.fng";
constexpr const char *OL_BACK_EXIT_PACKAGE = "UI_Main.fng";

class OnlineLoginScreenManager
{
  public:
    // Makes the manager (the one global), builds the flow and switches the calling package to the
    // internet-connection page. An earlier manager is destroyed first.
    static OnlineLoginScreenManager *Create(const char *callingPackage);
    static void Destroy();
    ~OnlineLoginScreenManager();

    // Follow the current row's next (back) rule and switch the current package to the result;
    // reaching the forward (back) exit destroys the manager. Non-zero while the flow goes on.
    int Next();
    int Back();
    LoginFlowRow *Find(const char *package) const;

    int32_t Choice = OL_CHOICE_EXISTING;
    AccountForm Form = {};
    LoginFlowRow *Head = nullptr;
    LoginFlowRow *Tail = nullptr;
    LoginFlowRow *Current = nullptr;
    const char *BackExit = OL_BACK_EXIT_PACKAGE;
    const char *ForwardExit = OL_MAIN_PACKAGE;
    // 3: the terms must be accepted before the login page shows again; 2: the terms page goes on to
    // the existing-account page; other values on to account creation.
    int32_t CreateMode = 0;
    uint8_t TermsRequired = 0;
    uint8_t TermsAccepted = 0;

  private:
    OnlineLoginScreenManager();
    void Add(const char *package, LoginFlowRule next, LoginFlowRule back);
    int Follow(bool forward);
};

extern OnlineLoginScreenManager *gOnlineLoginScreenManager;
// Runs before the flow shows the terms page (the terms-of-service web offer prepares its page);
// nothing while null.
extern void (*gOnlinePrepareTerms)();
