#pragma once
// The web-offer screens: a screen that runs a web-offer script through the lobby's web-offer
// session and shows its alert, wait and news steps as front-end dialogs (the terms-of-service page
// of the login flow is one of them), and the news page that shows a news step's title, scrolling
// body and up to two buttons.
#include <cstdint>

#include "feng/screens/FEDialogs.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FEScrollingText.h"
#include "net/lobby/WebOfferSession.h"

constexpr const char *OL_WEB_OFFER_PACKAGE = "UI_OL_WebOffer.fng";
constexpr const char *OL_NEWS_PACKAGE = "UI_OL_News.fng";

enum : uint32_t
{
    OL_WEB_OFFER_BUTTON = 0x0EB0FFE0u,      // a button of a web-offer dialog: plus its number
    OL_WEB_OFFER_BUTTON_MASK = 0xF14F001Fu, // the button number of such a message
    OL_WEB_OFFER_NEWS_ANSWER = 0xDEAD900Du, // the news page's button: its result as parameter
    OL_WEB_OFFER_NEWS_DONE = 0xD09F00D5u,   // the news step ended: the news page closes
    OL_WEB_OFFER_FINISHED = 0xB19BA115u,    // the script ended (exit code as parameter); the news page closes
    OL_TEXT_TERMS_WAIT = 0x780207CAu,
    OL_TEXT_TERMS_FAILED = 0x9016A670u,
    OL_NEWS_ONE_BUTTON = 0x84684EE8u,
    OL_NEWS_TWO_BUTTONS = 0xD3E8B668u,
};

enum
{
    OL_WEB_OFFER_SCRIPT_SIZE = 512,
    OL_WEB_OFFER_BUFFER_SIZE = 0x40000,
    OL_WEB_OFFER_HTTP_SECONDS = 30,
};

// The script the web-offer screens run, filled by BuildWebOfferScript.
extern char gWebOfferScriptText[OL_WEB_OFFER_SCRIPT_SIZE];
// The address fetched when no address is given (the terms page of the program's lobby service).
extern const char *gWebOfferDefaultAddress;
// The packages UIOnlineWebOffer goes to when its script ends with 0 and with another exit code.
extern char gWebOfferDonePackage[64];
extern char gWebOfferFailedPackage[64];

// A script that fetches the address (the default one when empty) for at most 30 seconds showing
// the wait text, runs the fetched page on success, ends with -1 when the wait dialog's button is
// pressed, and on failure shows an alert whose only button ends with -1.
void BuildWebOfferScript(const char *zez, uint32_t waitText, uint32_t failureTitle, uint32_t failureText,
                         uint32_t failureButton);
// Builds the terms-of-service script from the lobby configuration's "TOSURL".
void ShowTermsOfService();

class UIOnlineWebOffer;
class UIOnlineNews;

// The web-offer session of a web-offer screen: each script step becomes a dialog over the
// screen's package, and the dialogs' buttons come back as the pending result.
class OnlineWebOfferSession : public WebOfferSession
{
  public:
    void OnAlert(const WebOfferAlertData *alert) override;
    void OnPromo(const WebOfferPromoData *) override {}
    void OnHttp(const WebOfferWaitData *page) override;
    void OnNews(const char *body, const WebOfferMenuData *menu) override;
    int GetAlertAnswer() override;
    int GetPromoAnswer() override { return 0; }
    int GetHttpAnswer() override { return TakeAnswer(); }
    int GetNewsAnswer() override { return TakeAnswer(); }
    void OnAlertDone() override { DismissShown(); }
    void OnHttpDone() override { DismissShown(); }
    void OnNewsDone() override;
    bool ConfirmPromoInput(char *, int) override { return false; }
    void OnScriptEnd(int status) override;

    int TakeAnswer();
    void DismissShown();
    const char *Package() const;

    int32_t Pending = kWebOfferNoAnswerYet;
    FEDialogHandle Dialog = 0;
    UIOnlineWebOffer *Screen = nullptr;
    WebOfferAlertData Alert = {};
    uint8_t LabelsSet = 0;
};

// What the news page is given: the web-offer screen, the body and the step's title and buttons.
struct OnlineNewsArgument
{
    UIOnlineWebOffer *Screen;
    const char *Body;
    WebOfferMenuData Menu;
};

class UIOnlineWebOffer : public MenuScreen
{
  public:
    explicit UIOnlineWebOffer(const FEScreenCreateData *data);
    ~UIOnlineWebOffer() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // The script's end: the package goes to the done or the failed package.
    virtual void ScriptFinished(int exitCode);
    void RegisterNews(UIOnlineNews *news) { News = news; }

    OnlineWebOfferSession Session;
    OnlineNewsArgument NewsArgument = {};
    UIOnlineNews *News = nullptr;
};

// The terms-of-service page of the login flow: exit code 0 accepts the terms and moves the flow
// on, any other goes back.
class UIZJTerms : public UIOnlineWebOffer
{
  public:
    explicit UIZJTerms(const FEScreenCreateData *data) : UIOnlineWebOffer(data) {}
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    void ScriptFinished(int exitCode) override;
};

class UIOnlineNews : public MenuScreen
{
  public:
    explicit UIOnlineNews(const FEScreenCreateData *data);
    ~UIOnlineNews() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    // Shows count (0 to 2) buttons with the labels; selected -1 means the last.
    void SetupButtons(int count, const char *const *labels, int selected);

    struct Button
    {
        uint32_t ObjectHash;
        int32_t Result;
    };
    uint8_t ButtonCount = 0;
    Button Buttons[2] = {};
    UIOnlineWebOffer *Owner = nullptr;
    FEScrollBar ScrollBar;
    FEScrollingText Text;
};

// Sets a language text (a "0x" label) or a literal UTF-8 text on a String object.
void SetOnlineObjectText(FEObject *object, const char *text);

MenuScreen *CreateUIOnlineWebOffer(const FEScreenCreateData *data);
MenuScreen *CreateUIZJTerms(const FEScreenCreateData *data);
MenuScreen *CreateUIOnlineNews(const FEScreenCreateData *data);
