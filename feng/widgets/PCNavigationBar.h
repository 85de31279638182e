#pragma once
// The help bar along the bottom of the screen (the screen of "UI_PC_Help_Bar.fng"): up to six
// button slots showing the buttons the active screen asks for through its mask, the player's name
// (and cash, cross-fading) and clicks that send each button's message to the asking package.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

enum : uint32_t
{
    FE_NAV_DEFAULT_LABEL = 0x9F1B2C7Au,
    FE_NAV_HOVER_SCRIPT = 0xA3E4657Bu, // "Init_Pulse"
    FE_NAV_REAL_GROUP = 0x3B949CD0u,
    FE_NAV_OL_ICON_GROUP = 0x2BAC0CEEu,
    FE_NAV_PLAYER_NAME = 0xEB406FECu,
    FE_NAV_PLAYER_CASH = 0xEB3A688Au,
    FE_NAV_MODE_BITS = 0x8000u | 0x10000u | 0x20000u | 0x80000000u,
    // The yes answers of the bar's two questions: back to the main menu, and quit the game.
    FE_NAV_ANSWER_MAIN_MENU = 0x58C27533u,
    FE_NAV_ANSWER_QUIT = 0x919B1DD9u,
};

enum
{
    FE_NAV_SLOTS = 6,
    FE_NAV_SCRIPT_NAME = 256,
};

// The kinds of button the bar draws a picture for: what a click on the button does (the key that
// does the same on the keyboard is what the picture shows). A slot's icon shows the texture its
// button's kind names, or the package's own picture while the data has no such texture.
enum FENavButtonKind
{
    FE_NAV_KIND_NONE = -1,
    FE_NAV_KIND_QUIT,      // the quit question
    FE_NAV_KIND_MAIN_MENU, // the back-to-the-main-menu question
    FE_NAV_KIND_ACCEPT,    // accept, or a press of the current button
    FE_NAV_KIND_BACK,
    FE_NAV_KIND_BUTTON0,
    FE_NAV_KIND_BUTTON1,
    FE_NAV_KIND_HELP,      // pad button 4
    FE_NAV_KIND_PREVIEW,   // the audio shop's preview
    FE_NAV_KINDS,
};
// The texture names of the kinds' pictures, in kind order: the keyboard's key caps, and the pad's
// buttons shown while the player's last input came from a pad, a joystick or a wheel.
extern const char *const FENavButtonIconNames[FE_NAV_KINDS];
extern const char *const FENavPadButtonIconNames[FE_NAV_KINDS];
// The bar package's help line (its String "HELP", when it has one) names the keys that select and
// go back, or the pad's buttons while the last input came from a controller: the names of the two
// language labels, keys first. A language without the label leaves the package's own line.
extern const char *const FENavHelpLineLabelNames[2];

// One button slot of the bar.
class PCNavigationBarButton
{
  public:
    virtual ~PCNavigationBarButton() {}
    // Runs the script (restarted) on the slot's text and icon and remembers its name.
    void SetScript(const char *name);

    uint8_t Hovered = 0;
    FEObject *Text = nullptr;
    FEObject *Icon = nullptr;
    uint8_t Shown = 0;
    uint32_t Bit = 0;
    char Script[FE_NAV_SCRIPT_NAME] = {};
    uint32_t PackageIcon = 0; // the texture the bar's package gives the icon
};

class PCNavigationBar : public MenuScreen
{
  public:
    explicit PCNavigationBar(const FEScreenCreateData *data);
    ~PCNavigationBar() override;
    // The bar lives in memory reserved once for the run: deleting it only marks it gone.
    static void operator delete(void *memory);

    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void Show();
    void Hide();
    // Shows the online icon group while the bar shows and online screens want it
    // (gFELobbyIconFlag), and hides it otherwise.
    void UpdateOnlineIcons();
    // The asking package's buttons. A hidden bar keeps the latest request and shows its buttons
    // when it is shown again (a page that came up under a dialog gets its buttons once the dialog
    // closes).
    void SetButtonMask(uint32_t mask, const char *package);
    // The package's screen is going: a request it left while the bar was hidden is dropped; when it
    // is the asking package, the package that asked before it gets its buttons back (while it is
    // still up and no later request waits).
    void PackageClosed(const char *package);
    void HandleHover(float x, float y);
    // A click at (x, y) pixels while the bar shows with buttons: the first shown slot under it
    // acts; true when one did.
    bool HandleClick(float x, float y);
    void StartStatusFade();
    void CrossFade(FEObject *first, FEObject *second, float duration, float secondDuration);
    static uint32_t GetButtonLabel(uint32_t bits);
    static uint32_t GetButtonMessage(uint32_t bit);
    // The kind of a button bit (by what its click does now; FE_NAV_KIND_NONE for a bit without
    // one) and the texture its picture is known by (0 for none): the key cap, or the pad's button
    // when the last input came from a controller.
    static FENavButtonKind GetButtonKind(uint32_t bit);
    static uint32_t GetButtonIcon(uint32_t bit);

    FEObject *FadeText1 = nullptr;
    FEObject *FadeText2 = nullptr;
    FEObject *FadingIn = nullptr;
    float FadeDuration1 = 0.0f;
    float FadeDuration2 = 0.0f;
    uint32_t FadeTimer = 0;
    PCNavigationBarButton Slots[FE_NAV_SLOTS];
    const char *AskingPackage = nullptr;
    const char *PreviousPackage = nullptr;
    uint32_t PreviousMask = 0;           // the previous asking package's buttons
    const char *WaitingPackage = nullptr; // the request made while the bar was hidden (null: none)
    uint32_t WaitingMask = 0;
    uint32_t HoverScript = FE_NAV_HOVER_SCRIPT;
    uint32_t Mask = 0;
    uint32_t LastClickTicks = 0;
    uint8_t Visible = 0;
    int32_t IconInputClass = 0; // the input device class the slots' pictures were chosen for
    FEObject *HelpLine = nullptr; // the package's help line (null without one)

  private:
    void StyleSlot(PCNavigationBarButton &slot);
    void ShowHelpLine();
};

// The bar while one exists (null otherwise).
PCNavigationBar *GetNavigationBar();
MenuScreen *CreatePCNavigationBar(const FEScreenCreateData *data);
// The player's cash shown in the bar's cross-fade; installed by the career (0 while null).
extern int (*gFENavigationPlayerCash)();
// A global flag of the lobby's icons, cleared when the bar shows the quit button.
extern uint8_t gFELobbyIconFlag;
// The screen rows of the front end's own screens (the help bar, the disc error screen), and the
// navigation-bar links of the screens; called at start-up.
void RegisterWidgetScreens();
