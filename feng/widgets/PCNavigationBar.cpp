/*
 * Runs the one help bar that shows the buttons a screen offers and turns mouse clicks on them into
 * the messages a pad would send. A screen hands over a bit mask through gFEScreenLinks;
 * SetButtonMask filters it and gives the remaining bits slots, and static lookups translate a bit
 * into its label, message and picture. Ticks and mouse news arrive in NotificationMessage, which
 * refreshes pictures and passes the pointer to HandleHover and HandleClick. The asking, previous
 * and waiting packages let the bar survive closed pages and being hidden. RegisterWidgetScreens
 * must run before screens can reach the bar.
 */
#include "feng/widgets/PCNavigationBar.h"

#include "base/StringHash.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/DiscErrorScreen.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/FEWidget.h"
#include "input/InputDevices.h"
#include "platform/WindowInput.h"
#include "render/packs/TextureInfo.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"

#include <cstring>
#include <new>

// Optional source of the amount printed beside the player's name; while it is null the bar prints
// 0.
int (*gFENavigationPlayerCash)() = nullptr;
// Indexed by FENavButtonKind, as is the pad table below, so both must keep the order of that enum.
const char *const FENavButtonIconNames[FE_NAV_KINDS] = {
    "PC_HELP_KEY_QUIT",    "PC_HELP_KEY_MAIN_MENU", "PC_HELP_KEY_ACCEPT", "PC_HELP_KEY_BACK",
    "PC_HELP_KEY_BUTTON0", "PC_HELP_KEY_BUTTON1",   "PC_HELP_KEY_HELP",   "PC_HELP_KEY_PREVIEW",
};
const char *const FENavPadButtonIconNames[FE_NAV_KINDS] = {
    "PC_HELP_PAD_QUIT",    "PC_HELP_PAD_MAIN_MENU", "PC_HELP_PAD_ACCEPT", "PC_HELP_PAD_BACK",
    "PC_HELP_PAD_BUTTON0", "PC_HELP_PAD_BUTTON1",   "PC_HELP_PAD_HELP",   "PC_HELP_PAD_PREVIEW",
};
// Index 0 is the keyboard wording, index 1 the pad wording.
const char *const FENavHelpLineLabelNames[2] = {"PC_HELP_LINE_KEYS", "PC_HELP_LINE_PAD"};
// Non-zero asks for the online icon group. UpdateOnlineIcons follows it on each tick, and
// SetButtonMask clears it for a mask that has bit 0x1 without 0x2.
uint8_t gFELobbyIconFlag = 0;

namespace
{
// The bar's memory, reserved for the whole run; the bar is alive while constructed in it.
alignas(PCNavigationBar) unsigned char sBarMemory[sizeof(PCNavigationBar)];
// Set before the constructor runs and cleared by the destructor, so GetNavigationBar already
// answers the bar while it is being built.
bool sBarAlive = false;

struct ButtonRow
{
    uint32_t Bit;
    // Zero in the rows of 0x800 and 0x800000, whose labels GetButtonLabel chooses when asked.
    uint32_t Label;
};

// The order in which a set of bits picks its label: the first bit set answers.
const ButtonRow kLabelOrder[] = {
    {0x20u, 0x5E0AB884u},       {0x2u, 0x545C5292u},        {0x1u, 0x1C101778u},        {0x10u, 0x5F52D4FDu},
    {0x8u, 0x7EFF16C2u},        {0x40u, 0x9E067677u},       {0x80u, 0x5EE1C847u},       {0x100u, 0xE24B4BD5u},
    {0x2000000u, 0xDAAC95F9u},  {0x4000000u, 0x9DB54A80u},  {0x8000000u, 0xC6B7EB02u},  {0x10000000u, 0x43512519u},
    {0x20000000u, 0x11159F62u}, {0x40000000u, 0x80AF4FC7u}, {0x200u, 0x018127BDu},      {0x400u, 0x1C0787E6u},
    {0x40000u, 0xEFDDC126u},    {0x800u, 0u},               {0x1000u, 0x8D5ABF58u},     {0x2000u, 0x4100ADA8u},
    {0x4000u, 0xD0EFBEA3u},     {0x80000u, 0xBA0E1020u},    {0x100000u, 0xEAA1D5DFu},   {0x200000u, 0x3E9431DCu},
    {0x1000000u, 0x80833FC2u},  {0x400000u, 0xCBBCB1C5u},   {0x800000u, 0u},
};

// Ignores case, so a package is found even where its name is spelled with different capitals, as
// in "UI_CHoosePaintCategory.fng".
bool IsActive(const char *name)
{
    for (FEPackage *p = FEngGetFirstActivePackage(); p != nullptr; p = p->Next)
        if (p->Name != nullptr && strcasecmp(p->Name, name) == 0)
            return true;
    return false;
}

uint32_t Now()
{
    return (uint32_t)TheFrameClock.RealTime4000;
}

// Converts seconds to clock ticks, 4000 to the second, rounded to the nearest: 0.75 gives 3000.
// The added half suits only durations that are not negative.
uint32_t RoundTicks(float seconds)
{
    return (uint32_t)(seconds * 4000.0f + 0.5f);
}

// Compares text, not pointers, and minds case. A null name matches nothing, not even another null,
// so a bar without an asking page is never taken for that page's bar.
bool SamePackage(const char *a, const char *b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// Navigation-bar links of the screens.
void LinkShowButtons(const char *package, uint32_t mask)
{
    if (PCNavigationBar *bar = GetNavigationBar())
        bar->SetButtonMask(mask, package);
}

void LinkPackageClosed(const char *package)
{
    if (PCNavigationBar *bar = GetNavigationBar())
        bar->PackageClosed(package);
}

// Seconds since the bar last took a click: 2000 ticks give 0.5. Without a bar the answer is a huge
// age, so a caller testing for a recent click finds none.
float LinkBarAge()
{
    PCNavigationBar *bar = GetNavigationBar();
    return bar != nullptr ? (float)(Now() - bar->LastClickTicks) / 4000.0f : 1.0e9f;
}

bool LinkBarShowing()
{
    PCNavigationBar *bar = GetNavigationBar();
    return bar != nullptr && bar->Visible;
}

void LinkSetBarShowing(bool on)
{
    if (PCNavigationBar *bar = GetNavigationBar())
    {
        if (on)
            bar->Show();
        else
            bar->Hide();
    }
}
} // namespace

void PCNavigationBarButton::SetScript(const char *name)
{
    FEngSetObjectScript(Text, name, true);
    FEngSetObjectScript(Icon, name, true);
    // The name is kept because HandleHover returns to this script when the pointer leaves. strncpy
    // adds no terminator to a name that fills the buffer, hence the next line; a longer name is
    // cut and would no longer match its script.
    strncpy(Script, name, FE_NAV_SCRIPT_NAME - 1);
    Script[FE_NAV_SCRIPT_NAME - 1] = 0;
}

PCNavigationBar::PCNavigationBar(const FEScreenCreateData *data) : MenuScreen(data)
{
    Mask = data != nullptr ? data->HelpBarMask : 0;
    for (int n = 1; n <= FE_NAV_SLOTS; n++)
    {
        Slots[n - 1].Text = FEngFindString(PackageName, FEHashUpperFormat("button%d", n));
        Slots[n - 1].Icon = FEngFindImage(PackageName, FEHashUpperFormat("icon_%d", n));
        // The package's own picture has to be read before any button replaces it, since
        // ShowButtonIcon falls back to it when the texture data lacks the wanted one.
        Slots[n - 1].PackageIcon = FEngGetTextureHash(Slots[n - 1].Icon);
    }
    HelpLine = FEngFindString(PackageName, FEHashUpper("HELP"));
    ShowHelpLine();
    Show();
}

PCNavigationBar::~PCNavigationBar()
{
    sBarAlive = false;
}

// Deleting the bar ends here after the destructor. The storage is a static array, so it must not
// be handed to the heap.
void PCNavigationBar::operator delete(void *)
{
    // The memory stays reserved for the next bar.
}

PCNavigationBar *GetNavigationBar()
{
    return sBarAlive ? reinterpret_cast<PCNavigationBar *>(sBarMemory) : nullptr;
}

MenuScreen *CreatePCNavigationBar(const FEScreenCreateData *data)
{
    // A second bar would be built over the living one in the same memory, so the request is
    // refused with null.
    if (sBarAlive)
        return nullptr;
    sBarAlive = true;
    return new (sBarMemory) PCNavigationBar(data);
}

// Several bits may be passed, and the table's order decides, not the bit's size: 0x22 gives the
// label of 0x20, which is listed before 0x2. A bit without a row, such as 0x4, gets the default
// label.
uint32_t PCNavigationBar::GetButtonLabel(uint32_t bits)
{
    for (const ButtonRow &row : kLabelOrder)
    {
        if ((bits & row.Bit) == 0)
            continue;
        if (row.Bit == 0x800u)
            return gFEScreenLinks.IsOnline() ? 0xAD89EA7Bu : 0xB7D0D273u;
        if (row.Bit == 0x800000u)
            return IsActive("UI_ChooseVinylLayer.fng") ? 0xF667659Cu : 0x889BACB6u;
        return row.Label;
    }
    return FE_NAV_DEFAULT_LABEL;
}

// Expects a single bit. Some answers depend on the packages active at the time of the call, and
// HandleClick asks again at the click, so the message fits the screens open then. Bits 0x1 and 0x2
// give 0 because HandleClick opens a question for them instead.
uint32_t PCNavigationBar::GetButtonMessage(uint32_t bit)
{
    switch (bit)
    {
    case 0x4u:
    case 0x8u:
    case 0x10u:
    case 0x20u:
    case 0x40u:
    case 0x80u:
    case 0x2000000u:
    case 0x4000000u:
    case 0x8000000u:
        return FE_PAD_ACCEPT;
    case 0x100u:
        return FE_MESSAGE_BUTTON_PRESSED;
    case 0x200u:
        return IsActive("UI_CHoosePaintCategory.fng") ? (uint32_t)FE_MESSAGE_PAD_BUTTON1 : (uint32_t)FE_PAD_BACK;
    case 0x400u:
        return FE_PAD_BACK;
    case 0x800u:
        return IsActive("UI_PerformanceTuning_Master.fng") ? FE_MESSAGE_PAD_BUTTON1 : FE_MESSAGE_PAD_BUTTON0;
    case 0x1000u:
    case 0x2000u:
    case 0x4000u:
    case 0x40000u:
    case 0x800000u:
    case 0x1000000u:
    case 0x10000000u:
    case 0x20000000u:
    case 0x40000000u:
        return FE_MESSAGE_PAD_BUTTON1;
    case 0x80000u:
    case 0x100000u:
    case 0x200000u:
        return 0xC539A4B0u;
    case 0x400000u:
        return FE_MESSAGE_PAD_BUTTON4;
    default:
        return 0;
    }
}

FENavButtonKind PCNavigationBar::GetButtonKind(uint32_t bit)
{
    // These two have no message, so they must be told apart before the switch or they would end as
    // having no kind. The other kinds follow from the message, which keeps the picture in step
    // with what a click sends.
    if (bit == 0x1u)
        return FE_NAV_KIND_QUIT;
    if (bit == 0x2u)
        return FE_NAV_KIND_MAIN_MENU;
    switch (GetButtonMessage(bit))
    {
    case FE_PAD_ACCEPT:
    case FE_MESSAGE_BUTTON_PRESSED:
        return FE_NAV_KIND_ACCEPT;
    case FE_PAD_BACK:
        return FE_NAV_KIND_BACK;
    case FE_MESSAGE_PAD_BUTTON0:
        return FE_NAV_KIND_BUTTON0;
    case FE_MESSAGE_PAD_BUTTON1:
        return FE_NAV_KIND_BUTTON1;
    case FE_MESSAGE_PAD_BUTTON4:
        return FE_NAV_KIND_HELP;
    case 0xC539A4B0u: // the audio shop's preview request
        return FE_NAV_KIND_PREVIEW;
    default:
        return FE_NAV_KIND_NONE;
    }
}

// Whether the bar shows the pad's buttons: the player's last input came from a controller.
static bool ShowsPadButtons(int inputClass)
{
    return inputClass == 2 || inputClass == 3;
}

uint32_t PCNavigationBar::GetButtonIcon(uint32_t bit)
{
    const FENavButtonKind kind = GetButtonKind(bit);
    // The kind is used as a table index below, so a button without one has to leave here; 0 makes
    // ShowButtonIcon use the package's picture.
    if (kind == FE_NAV_KIND_NONE)
        return 0u;
    const char *const *names = ShowsPadButtons(GetLastInputDeviceClass()) ? FENavPadButtonIconNames : FENavButtonIconNames;
    return bStringHash(names[kind]);
}

// The slot's icon shows the picture of its button's kind when the data has one, else the
// package's own.
static void ShowButtonIcon(PCNavigationBarButton &slot)
{
    const uint32_t icon = PCNavigationBar::GetButtonIcon(slot.Bit);
    const bool known = icon != 0 && eFindTextureInfo(icon) != nullptr;
    FEngSetTextureHash(slot.Icon, known ? icon : slot.PackageIcon);
}

// The help line in the words of the device in use; the line stays the package's own while the
// language has no such label (a later language that has it gets it on the next tick).
void PCNavigationBar::ShowHelpLine()
{
    if (HelpLine == nullptr)
        return;
    const uint32_t label = FEHashUpper(FENavHelpLineLabelNames[ShowsPadButtons(GetLastInputDeviceClass()) ? 1 : 0]);
    // This runs on each tick, so the label is set only when it differs and the language has it.
    if (HelpLine->LabelHash != label && FindLanguageString(label) != nullptr)
        FEngSetLanguageHash(HelpLine, label);
}

void PCNavigationBar::Show()
{
    // Must be set before the waiting page is served below, or SetButtonMask would only put the
    // request aside again.
    Visible = 1;
    for (PCNavigationBarButton &slot : Slots)
    {
        if (slot.Shown)
        {
            FEngShowObject(slot.Text);
            FEngShowObject(slot.Icon);
        }
        else
        {
            FEngHideObject(slot.Text);
            FEngHideObject(slot.Icon);
        }
    }
    if (Mask & 0x10000u)
        FEngHide(PackageName, FE_NAV_REAL_GROUP);
    else
        FEngShow(PackageName, FE_NAV_REAL_GROUP);
    // A page asked while the bar was hidden: its buttons now, while it is still up.
    const char *waiting = WaitingPackage;
    // Cleared before use, so the request is served once at most; a page no longer active by now is
    // dropped.
    WaitingPackage = nullptr;
    if (waiting != nullptr && FEngIsPackageActive(waiting))
        SetButtonMask(WaitingMask, waiting);
}

// Leaves each slot's Shown mark and the mask alone, which is how Show can bring the same buttons
// back.
void PCNavigationBar::Hide()
{
    Visible = 0;
    for (PCNavigationBarButton &slot : Slots)
    {
        FEngHideObject(slot.Text);
        FEngHideObject(slot.Icon);
    }
    FEngHide(PackageName, FE_NAV_REAL_GROUP);
    FEngHide(PackageName, FE_NAV_OL_ICON_GROUP);
}

// Chooses the resting script of one slot and the hover script shared by the whole bar. With
// 0x10000 set the first matching row wins: a mask of 0x30000 gives "Pause_Menu_Main", while
// 0x10000 alone gives "Pause_Options".
void PCNavigationBar::StyleSlot(PCNavigationBarButton &slot)
{
    if (Mask & 0x10000u)
    {
        static const struct
        {
            uint32_t Bit;
            const char *Script;
            uint32_t Hover;
        } kStyles[] = {
            {0x8000u, "In_Game", 0x339F3277u},
            {0x80000000u, "Event_Results", 0xDD0F9CDAu},
            {0x20000u, "Pause_Menu_Main", 0x40AAAC1Du},
        };
        const char *script = "Pause_Options";
        HoverScript = 0x1D39C830u;
        for (const auto &style : kStyles)
        {
            if (Mask & style.Bit)
            {
                script = style.Script;
                HoverScript = style.Hover;
                break;
            }
        }
        slot.SetScript(script);
        FEngHide(PackageName, FE_NAV_REAL_GROUP);
    }
    else
    {
        slot.SetScript("Init");
        HoverScript = FE_NAV_HOVER_SCRIPT;
    }
}

// Gives the bar back to the page that had it before, one step deep, if that page is still active.
// Nothing is given back when the closing page is not the asking one or another page is waiting. On
// a hidden bar the restored request becomes the waiting one and appears with the next Show.
void PCNavigationBar::PackageClosed(const char *package)
{
    if (SamePackage(WaitingPackage, package))
        WaitingPackage = nullptr;
    if (!SamePackage(AskingPackage, package) || WaitingPackage != nullptr)
        return;
    const char *previous = PreviousPackage;
    const uint32_t mask = PreviousMask;
    PreviousPackage = nullptr;
    if (previous != nullptr && !SamePackage(previous, package) && FEngIsPackageActive(previous))
        SetButtonMask(mask, previous);
}

void PCNavigationBar::SetButtonMask(uint32_t mask, const char *package)
{
    if (GetNavigationBar() != this)
        return;
    if (!Visible)
    {
        if (package != nullptr)
        {
            // The latest request replaces an earlier one. Only the pointer is kept, so the name
            // must stay valid until Show or PackageClosed has dealt with it.
            WaitingPackage = package;
            WaitingMask = mask;
        }
        return;
    }
    const int mode = TheFEDatabase.GameMode;
    const int flow = gFEScreenLinks.GameFlowState != nullptr ? gFEScreenLinks.GameFlowState() : 0;
    // In game modes 8 and 256 at flow state 3, the quit button becomes the main menu button: a
    // mask of 0x21 turns into 0x22. Without a GameFlowState link the state counts as 0 and the
    // mask stays.
    if ((mode == 8 || mode == 256) && flow == 3 && (mask & 0x1u))
        mask = (mask & ~0x1u) | 0x2u;
    mask &= ~0x4000u;
    const char *name = TheFEDatabase.GetPlayerName();
    FEngPrintf(PackageName, FE_NAV_PLAYER_NAME, "%s", name != nullptr ? name : "");
    // A page that changes its own mask must not become its own predecessor, so the pair is saved
    // only when the asking page changes. It has to happen before AskingPackage and Mask are
    // overwritten.
    if (!SamePackage(AskingPackage, package))
    {
        PreviousPackage = AskingPackage;
        PreviousMask = Mask;
    }
    AskingPackage = package;
    // Bits 0x1000 and 0x4000, the latter removed above, get no slot here although both have a
    // label and a message.
    Mask = mask & ~0x1000u;
    for (PCNavigationBarButton &slot : Slots)
    {
        slot.Shown = 0;
        FEngHideObject(slot.Text);
        FEngHideObject(slot.Icon);
    }
    // The main menu button takes precedence over the quit button's branch and puts away the fading
    // name and cash texts. Clearing FadingIn lets a later mask start the fade again.
    if (Mask & 0x2u)
    {
        FEngHideObject(FadeText1);
        FEngHideObject(FadeText2);
        if (FadingIn != nullptr)
        {
            FEngSetObjectScript(FadingIn, "Fade_Out", true);
            FadingIn = nullptr;
        }
    }
    else if (Mask & 0x1u)
    {
        gFELobbyIconFlag = 0;
        FEngSetScript(PackageName, FE_NAV_OL_ICON_GROUP, "Hide", true);
        if (mode == 1 || (mode == 2 && TheFEDatabase.GetRaceType() == 9))
            StartStatusFade();
        else
            FEngPrintf(PackageName, FE_NAV_PLAYER_NAME, "%s", name != nullptr ? name : "");
    }
    int next = 0;
    // Slots fill from the lowest bit up, so 0x22 puts 0x2 in the first slot and 0x20 in the
    // second. Bits that only select a mode are skipped, and once the slots are full the higher
    // bits get no button.
    for (int b = 0; b < 32 && next < FE_NAV_SLOTS; b++)
    {
        const uint32_t bit = 1u << b;
        if ((Mask & bit) == 0 || (bit & FE_NAV_MODE_BITS) != 0)
            continue;
        PCNavigationBarButton &slot = Slots[next++];
        FEngSetLanguageHash(slot.Text, GetButtonLabel(bit));
        slot.Bit = bit;
        slot.Shown = 1;
        // Needs slot.Bit, which must therefore be set first.
        ShowButtonIcon(slot);
        FEngShowObject(slot.Text);
        FEngShowObject(slot.Icon);
        StyleSlot(slot);
        FEngShowObject(slot.Text);
        FEngShowObject(slot.Icon);
    }
    if (Mask & (0x8000u | 0x10000u))
        return;
    FEngShow(PackageName, FE_NAV_REAL_GROUP);
    // The two texts were hidden above for this mask and must not be shown again below.
    if (Mask & 0x2u)
        return;
    FEngShowObject(FadeText1);
    FEngShowObject(FadeText2);
    // Restarts the fade from the first text when an earlier main menu mask had stopped it; a fade
    // already under way is left alone.
    if (FadingIn == nullptr && FadeText1 != nullptr)
    {
        FadingIn = FadeText1;
        FadeTimer = RoundTicks(FadeDuration1);
        if (!FEngIsScriptRunning(FadeText1, "Fade_In"))
            FEngSetObjectScript(FadeText1, "Fade_In", true);
    }
}

void PCNavigationBar::HandleHover(float x, float y)
{
    // Moves the origin from the corner of a 640 by 480 area to its middle, the form the object
    // test is given: the point 320, 240 becomes 0, 0.
    const float fx = x - 320.0f, fy = y - 240.0f;
    for (PCNavigationBarButton &slot : Slots)
    {
        if (!slot.Shown)
            continue;
        const bool inside = FEngIsPointInObject(fx, fy, slot.Icon);
        // Hovered remembers the last result, so scripts start only when the pointer enters or
        // leaves and not on each piece of mouse news.
        if (inside && !slot.Hovered)
        {
            slot.Hovered = 1;
            if (HoverScript != 0 && !FEngIsScriptRunningHash(slot.Icon, HoverScript))
                FEngSetObjectScriptHash(slot.Icon, HoverScript, true);
        }
        else if (!inside && slot.Hovered)
        {
            slot.Hovered = 0;
            if (!FEngIsScriptRunning(slot.Icon, slot.Script))
                FEngSetObjectScript(slot.Icon, slot.Script, true);
        }
    }
}

void PCNavigationBar::UpdateOnlineIcons()
{
    FEObject *group = FEngFindObject(PackageName, FE_NAV_OL_ICON_GROUP);
    if (group == nullptr)
        return;
    const bool wanted = Visible && gFELobbyIconFlag != 0;
    if (wanted != FEngIsObjectVisible(group))
    {
        if (wanted)
            FEngShowObject(group);
        else
            FEngHideObject(group);
    }
}

// Answers whether the bar took the click. The first shown slot whose icon or text holds the point
// wins, and a click there is taken even when no page is asking and nothing can be sent.
bool PCNavigationBar::HandleClick(float x, float y)
{
    // A hidden bar, or one that shows no buttons, takes no click.
    if (!Visible || Mask == 0)
        return false;
    const float fx = x - 320.0f, fy = y - 240.0f;
    // The online icon group (shown while online screens want it) opens the online overlay.
    FEObject *online = FEngFindObject(PackageName, FE_NAV_OL_ICON_GROUP);
    // Tested before the slots, so the icon wins where it overlaps a button. The overlay is opened
    // for the asking page, hence the need for one.
    if (gFELobbyIconFlag && online != nullptr && FEngIsObjectVisible(online) && AskingPackage != nullptr &&
        FEngIsPointInObject(fx, fy, online))
    {
        LastClickTicks = Now();
        gFEScreenLinks.OpenOnlineOverlay(AskingPackage);
        return true;
    }
    for (PCNavigationBarButton &slot : Slots)
    {
        if (!slot.Shown || !(FEngIsPointInObject(fx, fy, slot.Icon) || FEngIsPointInObject(fx, fy, slot.Text)))
            continue;
        LastClickTicks = Now();
        // The question belongs to the bar's own package, and a yes comes back to
        // NotificationMessage as FE_NAV_ANSWER_MAIN_MENU.
        if (slot.Bit == 0x2u)
            ShowDialogTwoButtonLang(PackageName, "", 0x545C5292u, FE_LABEL_CANCEL, FE_NAV_ANSWER_MAIN_MENU, 0x42CA53FCu,
                                    0x42CA53FCu, 0, 0xAFFF7C7Au);
        else if (slot.Bit == 0x1u)
            ShowQuitQuestion();
        else if (AskingPackage != nullptr)
        {
            const uint32_t message = GetButtonMessage(slot.Bit);
            MenuScreen *screen = FEngFindMenuScreen(AskingPackage);
            FEPackage *package = FEngFindPackage(AskingPackage);
            FEObject *button = package != nullptr ? package->CurrentButton : nullptr;
            // Accept acts on the page's current button, so the screen is told directly that this
            // button was pressed. If the page has no current button or no screen object, the plain
            // message goes to the package instead.
            if (message == FE_PAD_ACCEPT && button != nullptr && screen != nullptr)
                screen->HandleMessage(FE_MESSAGE_BUTTON_PRESSED, button, 0, package);
            else if (message != 0)
                FEngSendMessageToPackage(message, AskingPackage);
        }
        return true;
    }
    return false;
}

void PCNavigationBar::StartStatusFade()
{
    FEObject *name = FEngFindString(PackageName, FE_NAV_PLAYER_NAME);
    FEObject *cash = FEngFindString(PackageName, FE_NAV_PLAYER_CASH);
    CrossFade(name, cash, 0.75f, 5.0f);
    // FadingIn is set both when CrossFade has just started and when it returned early because a
    // fade was running, so the texts are refreshed in either case. It stays null when one of the
    // texts is missing.
    if (FadingIn != nullptr)
    {
        const char *player = TheFEDatabase.GetPlayerName();
        FEngPrintfObject(name, "%s", player != nullptr ? player : "");
        FEngPrintfObject(cash, "%$d", gFENavigationPlayerCash != nullptr ? gFENavigationPlayerCash() : 0);
    }
}

// Does nothing while a fade is under way, so repeated masks do not restart it. A second duration
// of about zero means the same as the first; the status fade passes 0.75 and 5.0, which are kept
// apart.
void PCNavigationBar::CrossFade(FEObject *first, FEObject *second, float duration, float secondDuration)
{
    if (FadingIn != nullptr)
        return;
    FadeText1 = first;
    FadeText2 = second;
    if (first != nullptr && second != nullptr)
        FadingIn = first;
    FadeDuration1 = duration;
    FadeDuration2 = secondDuration > -0.0001f && secondDuration < 0.0001f ? duration : secondDuration;
    FadeTimer = RoundTicks(duration);
    FEngSetObjectScript(first, "Fade_In", true);
    FEngSetObjectScript(second, "Fade_Out", true);
}

// The quit question is taken in the front end, or in a race while it is paused; a race that runs
// ignores it.
static bool QuitAllowed()
{
    const int state = gFEScreenLinks.GameFlowState != nullptr ? gFEScreenLinks.GameFlowState() : 0;
    if (state == GAME_FLOW_STATE_IN_FRONTEND)
        return true;
    // Without an IsGamePaused link a race counts as running, and the quit answer is refused.
    return state == GAME_FLOW_STATE_RACING && gFEScreenLinks.IsGamePaused != nullptr && gFEScreenLinks.IsGamePaused();
}

void PCNavigationBar::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FE_NAV_ANSWER_MAIN_MENU)
    {
        FEReturnToMainMenuFromScreen();
        return;
    }
    if (message == FE_NAV_ANSWER_QUIT)
    {
        // Checked when the answer arrives, not when the question was asked, because the race may
        // have resumed in between.
        if (QuitAllowed())
            gGameFlowLinks.RequestExit();
        return;
    }
    if (message == FE_MESSAGE_TICK)
    {
        UpdateOnlineIcons();
        // The player turned from the keyboard to a pad or back: the shown slots change pictures.
        const int inputClass = GetLastInputDeviceClass();
        // Compares the two picture sets, not the classes, so a change from class 2 to 3 redraws
        // nothing.
        if (ShowsPadButtons(inputClass) != ShowsPadButtons(IconInputClass))
            for (PCNavigationBarButton &slot : Slots)
                if (slot.Shown)
                    ShowButtonIcon(slot);
        IconInputClass = inputClass;
        ShowHelpLine();
        return;
    }
    // The answers and ticks above are handled even while the bar is hidden; only the mouse is
    // ignored then.
    if (message != FE_MESSAGE_MOUSE_NEWS || !Visible)
        return;
    const float x = (float)gFEngMouse.X, y = (float)gFEngMouse.Y;
    HandleHover(x, y);
    // With swapped buttons the main click arrives at index 1 instead of 0.
    const int button = PlatformMouseButtonsSwapped() ? 1 : 0;
    if (gFEngMouse.Clicked[button])
        HandleClick(x, y);
}

void RegisterWidgetScreens()
{
    static const FEScreenRow kRows[] = {
        {"UI_PC_Help_Bar.fng", CreatePCNavigationBar},
        {FE_DISC_ERROR_PACKAGE, CreateDiscErrorScreen},
    };
    FERegisterScreenRows(kRows, (int)(sizeof(kRows) / sizeof(kRows[0])));
    // The links look the bar up on each call, so they can be set before a bar exists and stay
    // valid after it is deleted or rebuilt.
    gFEScreenLinks.ShowNavigationButtons = LinkShowButtons;
    gFEScreenLinks.NavigationPackageClosed = LinkPackageClosed;
    gFEScreenLinks.NavigationBarAge = LinkBarAge;
    gFEScreenLinks.NavigationBarShowing = LinkBarShowing;
    gFEScreenLinks.SetNavigationBarShowing = LinkSetBarShowing;
}
