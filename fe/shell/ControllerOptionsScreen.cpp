/*
 * Shows the control bindings of the connected input devices as a scrolling grid and lets the
 * player rebind or reset them. Connected records from gInputDeviceRecords are gathered into a
 * list, and the selected entry decides which grid is built: keyboard, wheel or pad. A line is a
 * label and two binding cells, kept in three parallel linked lists whose nodes pair up by
 * position. Input arrives through NotificationMessage, which moves the focus, switches the device
 * or starts a capture. A capture blocks menu input until CaptureTick sees that the record has
 * finished, then refreshes the cells.
 */
#include "fe/shell/ControllerOptionsScreen.h"

#include "fe/shell/OptionsMainScreen.h"

#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMap.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/UIWidgetMenu.h"

#include <initializer_list>

// Filled from the front by RescanDevices with connected records, so entries at DeviceCount and
// beyond may be stale. One slot per record is enough, since a record is listed at most once.
PCControllerDevice gPCControllerDevices[INPUT_DEVICE_RECORD_COUNT];
// An index into gPCControllerDevices, not a record number. It outlives the screen, so it may point
// past a list that has since become shorter; SelectedRecord and StepDevice check it against
// DeviceCount.
int32_t gPCControllerSelectedDevice = 0;

namespace
{
// Sound events of the grid and their scheme.
const int kSoundLeft = 4, kSoundRight = 5, kSoundUp = 6, kSoundDown = 7, kSoundFocus = 11, kSoundUnfocus = 12;
// Used for steps inside the grid; the focus and unfocus sounds take the current widget's own
// scheme instead.
const int kGridScheme = 7;
const uint32_t kControlMaskAll = 255;

// Hashes a package object's numbered name: "OPTION_NAME_" with 3 gives the hash for OPTION_NAME_3.
// Line numbers start at 1.
uint32_t Numbered(const char *prefix, int n)
{
    return FEHashUpperFormat("%s%d", prefix, n);
}

// The grid's actions: id, the name part of the row classes and the label hash.
#define PCCO_ACTIONS(X)                                                                                                \
    X(SteerLeft, 3, 0x153E7337u)                                                                                       \
    X(SteerRight, 4, 0xBD7BA1AAu)                                                                                      \
    X(Throttle, 1, 0x409607E2u)                                                                                        \
    X(Back, 2, 0x82EBCC98u)                                                                                            \
    X(ShiftUp, 7, 0x3EB318CEu)                                                                                         \
    X(ShiftDown, 8, 0xB7D33921u)                                                                                       \
    X(EBrake, 5, 0xB3D1EA35u)                                                                                          \
    X(NOS, 6, 0xDF5AEF26u)                                                                                             \
    X(Camera, 10, 0x419CA63Au)                                                                                         \
    X(LookBack, 9, 0x35B9F571u)                                                                                        \
    X(Engage, 15, 0x4A1341B3u)                                                                                         \
    X(WorldMap, 16, 0x1E7E3391u)                                                                                       \
    X(ReadSMS, 17, 0x58BAEBBAu)                                                                                        \
    X(CareerStats, 18, 0x735B2E6Cu)                                                                                    \
    X(Reset, 14, 0x6FC04E6Fu)                                                                                          \
    X(HydraulicPressurize, 22, 0xA081F0CCu)                                                                            \
    X(HydraulicBounce, 19, 0x64730AACu)                                                                                \
    X(Pause, 12, 0x6F99F62Au)

#define PCCO_ACTION_CONSTANTS(Name, Id, Label)                                                                         \
    constexpr int kAction##Name = Id;                                                                                  \
    constexpr uint32_t kLabel##Name = Label;
// For SteerLeft this yields kActionSteerLeft = 3 and kLabelSteerLeft = 0x153E7337. The ids go to
// the device records as they stand. None of them is 0, which CaptureTick reads as no capture
// pending.
PCCO_ACTIONS(PCCO_ACTION_CONSTANTS)
#undef PCCO_ACTION_CONSTANTS

// The row classes of the three grids: a label row and two binding rows per line. The Reset line
// of every grid shares the keyboard's label row.
#define PCCO_LABEL_CLASS(Prefix, Name)                                                                                 \
    class Prefix##Name##Label : public PCCOLabelRow                                                                    \
    {                                                                                                                  \
      public:                                                                                                          \
        Prefix##Name##Label() : PCCOLabelRow(kLabel##Name) {}                                                          \
    };
#define PCCO_BINDING_CLASSES(Prefix, Name)                                                                             \
    class Prefix##Name##Primary : public PCCOBindingRow                                                                \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit Prefix##Name##Primary(int record) : PCCOBindingRow(kAction##Name, 0, record) {}                       \
    };                                                                                                                 \
    class Prefix##Name##Secondary : public PCCOBindingRow                                                              \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit Prefix##Name##Secondary(int record) : PCCOBindingRow(kAction##Name, 1, record) {}                     \
    };

// Lines without their Reset line, in grid order; the Reset line sits between ReadSMS (or
// CareerStats) and HydraulicPressurize.
#define PCCO_KEYBOARD_HEAD(X)                                                                                          \
    X(PCCO, SteerLeft) X(PCCO, SteerRight) X(PCCO, Throttle) X(PCCO, Back) X(PCCO, ShiftUp) X(PCCO, ShiftDown)         \
        X(PCCO, EBrake) X(PCCO, NOS) X(PCCO, Camera) X(PCCO, LookBack) X(PCCO, Engage) X(PCCO, WorldMap)               \
            X(PCCO, ReadSMS)
#define PCCO_KEYBOARD_TAIL(X) X(PCCO, HydraulicPressurize) X(PCCO, HydraulicBounce) X(PCCO, Pause)
#define PCCO_PAD_HEAD(X)                                                                                               \
    X(PCCOJoyPad, SteerLeft) X(PCCOJoyPad, SteerRight) X(PCCOJoyPad, Throttle) X(PCCOJoyPad, Back)                     \
        X(PCCOJoyPad, ShiftUp) X(PCCOJoyPad, ShiftDown) X(PCCOJoyPad, EBrake) X(PCCOJoyPad, NOS)                       \
            X(PCCOJoyPad, Camera) X(PCCOJoyPad, LookBack) X(PCCOJoyPad, Engage) X(PCCOJoyPad, WorldMap)                \
                X(PCCOJoyPad, ReadSMS) X(PCCOJoyPad, CareerStats)
#define PCCO_PAD_TAIL(X) X(PCCOJoyPad, HydraulicPressurize) X(PCCOJoyPad, HydraulicBounce) X(PCCOJoyPad, Pause)
#define PCCO_WHEEL_HEAD(X)                                                                                             \
    X(PCCOWheel, Throttle) X(PCCOWheel, Back) X(PCCOWheel, ShiftUp) X(PCCOWheel, ShiftDown) X(PCCOWheel, EBrake)       \
        X(PCCOWheel, NOS) X(PCCOWheel, Camera) X(PCCOWheel, LookBack) X(PCCOWheel, Engage) X(PCCOWheel, WorldMap)      \
            X(PCCOWheel, ReadSMS) X(PCCOWheel, CareerStats)
#define PCCO_WHEEL_TAIL(X) X(PCCOWheel, HydraulicPressurize) X(PCCOWheel, HydraulicBounce) X(PCCOWheel, Pause)

#define PCCO_LINE_CLASSES(Prefix, Name) PCCO_LABEL_CLASS(Prefix, Name) PCCO_BINDING_CLASSES(Prefix, Name)
PCCO_KEYBOARD_HEAD(PCCO_LINE_CLASSES)
PCCO_KEYBOARD_TAIL(PCCO_LINE_CLASSES)
PCCO_PAD_HEAD(PCCO_LINE_CLASSES)
PCCO_PAD_TAIL(PCCO_LINE_CLASSES)
PCCO_WHEEL_HEAD(PCCO_LINE_CLASSES)
PCCO_WHEEL_TAIL(PCCO_LINE_CLASSES)
PCCO_LABEL_CLASS(PCCO, Reset)
PCCO_BINDING_CLASSES(PCCO, Reset)
PCCO_BINDING_CLASSES(PCCOJoyPad, Reset)
PCCO_BINDING_CLASSES(PCCOWheel, Reset)
#undef PCCO_LINE_CLASSES
} // namespace

// Rows.

PCCOLabelRow::PCCOLabelRow(uint32_t label) : FELabelWidget(0.0f, 0.0f, 175.0f, 24.0f), RowLabel(label)
{
}

// The text depends only on the row's label hash, so it is set when the line is added and
// RefreshBindings passes the label column by.
void PCCOLabelRow::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
}

PCCOBindingRow::PCCOBindingRow(int action, int slot, int record)
    : FEButtonWidget(0.0f, 0.0f, 175.0f, 24.0f, true), Action(action), Slot(slot), Record(record)
{
}

// Starts a capture for this cell's action and slot. False means nothing was started, and
// StartCapture then takes back its capturing state.
bool PCCOBindingRow::Act(const char *, uint32_t message)
{
    if (message != FE_PAD_ACCEPT && message != FE_BUTTON_PRESSED)
        return false;
    // The record indexes gInputDeviceRecords directly, so the range is checked before use.
    // StartCapture relies on this too: a capture that stays on has a valid CaptureRecord.
    if (Record < 0 || Record >= INPUT_DEVICE_RECORD_COUNT)
        return false;
    gInputDeviceRecords[Record].StartBindingCapture(Action, Slot);
    return true;
}

// The name is read from the record again on each call, so a new binding shows after a refresh
// without rebuilding the row.
void PCCOBindingRow::Refresh()
{
    ShowBoundKeyName(Main, Action, Slot, Record);
}

// Widens a control name to the front end's 16-bit text, cut at PCCO_NAME_LENGTH characters. The
// output needs room for one more element, the terminator. A null or empty name becomes "---", so
// an unbound cell still shows something.
void BindingNameToFEText(const char *name, uint16_t *out)
{
    int n = 0;
    // The cast to uint8_t stops sign extension: a char holding 0xE9 becomes 0x00E9, where a signed
    // char would give 0xFFE9.
    for (; name != nullptr && n < PCCO_NAME_LENGTH && name[n] != 0; n++)
        out[n] = (uint8_t)name[n];
    if (n == 0)
        out[n++] = '-', out[n++] = '-', out[n++] = '-';
    out[n] = 0;
}

void ShowBoundKeyName(FEObject *text, int action, int slot, int record)
{
    // Zeroed so that a record out of range leaves an empty name, which is shown as "---".
    char name[260] = {};
    if (record >= 0 && record < INPUT_DEVICE_RECORD_COUNT)
        gInputDeviceRecords[record].GetActionControlName(action, slot, name, (int)sizeof(name));
    uint16_t shown[PCCO_NAME_LENGTH + 1];
    BindingNameToFEText(name, shown);
    FEngSetObjectText(text, shown);
}

// The screen.

UIPCControllerOptionsScreen::UIPCControllerOptionsScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    // The grid plays its own sounds.
    MessageSounds = 0;
    ScrollBar.Init(PackageName, "scrollbar", true, false, false);
    TitleMaster = FEngFindObject(PackageName, FEHashUpper("TITLE_MASTER"));
    DataMaster = FEngFindObject(PackageName, FEHashUpper("DATA_MASTER"));
    DataMaster2 = FEngFindObject(PackageName, FEHashUpper("DATA_MASTER2"));
    DoneButton = FEngFindObject(PackageName, FEHashUpper("DONE_BUTTON"));
    Instructions = FEngFindString(PackageName, FEHashUpper("Instructions_Label"));
    LeftArrow = FEngFindObject(PackageName, PCCO_OBJECT_LEFT_ARROW);
    RightArrow = FEngFindObject(PackageName, PCCO_OBJECT_RIGHT_ARROW);
    DeviceTitle = FEngFindObject(PackageName, PCCO_OBJECT_DEVICE_TITLE);
    // Without the three template objects no grid can be placed. Built keeps its unset value, and
    // Rebuild, DevicesChanged and StepVertical return early on it.
    if (TitleMaster == nullptr || DataMaster == nullptr || DataMaster2 == nullptr)
        return;
    Built = 1;
    FEngHideObject(ScrollBar.Handle);
    FEngHideObject(ScrollBar.Arrow1);
    FEngHideObject(ScrollBar.Arrow2);
    // The positions and sizes read here are used by every line that BuildGrid adds, so this has to
    // come first.
    ReadTemplates();
    FEngSetStringLabel(PackageName, PCCO_OBJECT_SUBTITLE, PCCO_LABEL_SUBTITLE);
    FEngSetStringLabel(PackageName, PCCO_OBJECT_COLUMNS, PCCO_LABEL_COLUMNS);
    FEngSetLanguageHash(Instructions, PCCO_LABEL_INSTRUCTIONS);
    FEngSetObjectScript(DeviceTitle, "UnHighlight", true);
    RescanDevices();
    FEngSetStringLabel(PackageName, FEHashUpper("Header_text"), PCCO_LABEL_HEADER);
    // The keyboard's grid whatever the kept selection names: the selector's first step (or a
    // rebuild) brings the selected device's grid.
    BuildGrid(1, 0);
    FirstVisible = 1;
    LayOutWindow();
    RefreshBindings();
    SetCurrent(Row(PCCO_COLUMN_PRIMARY, 1), PCCO_COLUMN_PRIMARY, 1);
    ShowOptionsLobbyButtons(*this);
    UpdateScrollBar();
}

UIPCControllerOptionsScreen::~UIPCControllerOptionsScreen()
{
    // A capture left running would bind the device's next input behind the menus' back.
    if (Capturing && CaptureRecord >= 0)
        CancelBindingCapture(gInputDeviceRecords[CaptureRecord]);
    // The help bar is a package of its own, so the mask a capture put on it has to be lifted here.
    // CaptureFinished counts as well, because input is still blocked during that last frame.
    if (Capturing || CaptureFinished)
        FEngSetPackageControlMask(PC_CONTROLLER_HELP_BAR_PACKAGE, kControlMaskAll);
    for (FEWidget *head : Heads)
        for (FEWidget *row = head; row != nullptr;)
        {
            // The link is read before the row is deleted, since it lives in the row.
            FEWidget *next = row->Next;
            delete row;
            row = next;
        }
}

// Takes the grid's geometry from the three master objects. The second data column supplies only a
// position; its size is read into locals and dropped, because both binding columns share
// DataMaster's width and height.
void UIPCControllerOptionsScreen::ReadTemplates()
{
    float w = 0.0f, h = 0.0f;
    FEngGetObjectBounds(TitleMaster, &LabelX, &LabelY, &LabelWidth, &LabelHeight);
    FEngGetObjectBounds(DataMaster, &PrimaryX, &PrimaryY, &DataWidth, &DataHeight);
    FEngGetObjectBounds(DataMaster2, &SecondaryX, &SecondaryY, &w, &h);
}

FEWidget *UIPCControllerOptionsScreen::Row(int column, int n) const
{
    if (column < 0 || column > 2)
        return nullptr;
    int i = 1;
    for (FEWidget *row = Heads[column]; row != nullptr; row = row->Next, i++)
        if (i == n)
            return row;
    return nullptr;
}

// Appends one line and returns its number. The three widgets belong to the grid from here on and
// are deleted by ClearGrid or the destructor. The number also picks the package objects the line
// draws with, so NextLine must go back to 1 whenever the grid is emptied.
int UIPCControllerOptionsScreen::AddBindingLine(FEWidget *label, FEWidget *primary, FEWidget *secondary)
{
    const int n = NextLine++;
    FEWidget *rows[3] = {label, primary, secondary};
    label->Main = FEngFindString(PackageName, Numbered("OPTION_NAME_", n));
    label->Label = FEngFindObject(PackageName, Numbered("Options_Backing_", n));
    label->LabelOffsetY = -8.0f;
    primary->Main = FEngFindString(PackageName, Numbered("OPTION_DATA_", n));
    secondary->Main = FEngFindString(PackageName, Numbered("OPTION_DATA_2_", n));
    // A cell's own backing, when the package has one, lies on the cell and lights with its focus:
    // the focused column shows, not only the line.
    primary->Label = FEngFindObject(PackageName, Numbered("OPTION_DATA_BACKING_", n));
    secondary->Label = FEngFindObject(PackageName, Numbered("OPTION_DATA_2_BACKING_", n));
    for (FEWidget *cell : {primary, secondary})
        cell->LabelOffsetX = cell->LabelOffsetY = 0.0f;
    // Every column gets exactly one node per line. That keeps the nth node of each list on the
    // same line, which Row and PlaceLine depend on.
    for (int c = 0; c < 3; c++)
    {
        FEWidget *row = rows[c];
        row->Prev = Tails[c];
        row->Next = nullptr;
        if (Tails[c] != nullptr)
            Tails[c]->Next = row;
        else
            Heads[c] = row;
        Tails[c] = row;
    }
    // The casts below hold because both cells are PCCOBindingRow objects, which derive from
    // FEButtonWidget.
    for (FEWidget *row : {primary, secondary})
    {
        row->Width = DataWidth;
        row->Height = DataHeight;
        static_cast<FEButtonWidget *>(row)->RowWidth = DataWidth;
        static_cast<FEButtonWidget *>(row)->RowHeight = DataHeight;
    }
    label->Width = LabelWidth;
    label->Height = LabelHeight;
    label->Disable();
    if (!primary->Enabled)
        primary->Disable();
    if (!secondary->Enabled)
        secondary->Disable();
    // Must follow the linking above, because PlaceLine finds the rows by walking the lists.
    PlaceLine(n, n <= PCCO_VISIBLE_LINES);
    for (FEWidget *row : rows)
        row->Refresh();
    FEngSetObjectScript(label->Label, "UnHighlight", true);
    return n;
}

// Puts line n at its place in the window (first visible line at the templates' height), or
// parks and hides it.
void UIPCControllerOptionsScreen::PlaceLine(int n, bool visible)
{
    const float offset = (float)(n - FirstVisible) * LabelHeight;
    const float xs[3] = {LabelX, PrimaryX, SecondaryX};
    const float ys[3] = {LabelY, PrimaryY, SecondaryY};
    for (int c = 0; c < 3; c++)
    {
        FEWidget *row = Row(c, n);
        if (row == nullptr)
            continue;
        if (visible)
        {
            row->SetPos(xs[c], ys[c] + offset);
            row->Show();
            row->PlaceObjects();
        }
        else
        {
            // Hidden rows are also moved to the parking position, so their package objects do not
            // stay behind in the window.
            row->SetPos(xs[c], PCCO_PARKED_Y);
            row->PlaceObjects();
            row->Hide();
        }
    }
}

void UIPCControllerOptionsScreen::LayOutWindow()
{
    for (int n = 1; n <= LineCount(); n++)
        PlaceLine(n, n >= FirstVisible && n < FirstVisible + VisibleLines);
}

void UIPCControllerOptionsScreen::RefreshBindings()
{
    for (int c = PCCO_COLUMN_PRIMARY; c <= PCCO_COLUMN_SECONDARY; c++)
        for (FEWidget *row = Heads[c]; row != nullptr; row = row->Next)
            row->Refresh();
}

void UIPCControllerOptionsScreen::UpdateScrollBar()
{
    // With nothing current the bar keeps its last position, as there is no line to report.
    if (CurrentLine > 0)
        ScrollBar.Update(1, LineCount(), CurrentLine);
}

// The grid of a device kind (1 keyboard, 2 wheel, 3 pad; anything else builds nothing) on a
// device record, and its title.
void UIPCControllerOptionsScreen::BuildGrid(int kind, int record)
{
#define PCCO_ADD(Prefix, Name)                                                                                         \
    AddBindingLine(new Prefix##Name##Label(), new Prefix##Name##Primary(record), new Prefix##Name##Secondary(record));
    switch (kind)
    {
    case 1:
        // The keyboard's grid is tied to record 0 whatever the caller passed. Rebuild counts on
        // this when it passes -1 for a selection without a connected device.
        record = 0;
        PCCO_KEYBOARD_HEAD(PCCO_ADD)
        AddBindingLine(new PCCOResetLabel(), new PCCOResetPrimary(record), new PCCOResetSecondary(record));
        PCCO_KEYBOARD_TAIL(PCCO_ADD)
        FEngSetLanguageHash(DeviceTitle, PCCO_LABEL_KEYBOARD_TITLE);
        break;
    case 2:
        PCCO_WHEEL_HEAD(PCCO_ADD)
        AddBindingLine(new PCCOResetLabel(), new PCCOWheelResetPrimary(record), new PCCOWheelResetSecondary(record));
        PCCO_WHEEL_TAIL(PCCO_ADD)
        FEngSetLanguageHash(DeviceTitle, PCCO_LABEL_WHEEL_TITLE);
        break;
    case 3:
        PCCO_PAD_HEAD(PCCO_ADD)
        AddBindingLine(new PCCOResetLabel(), new PCCOJoyPadResetPrimary(record), new PCCOJoyPadResetSecondary(record));
        PCCO_PAD_TAIL(PCCO_ADD)
        FEngSetLanguageHash(DeviceTitle, PCCO_LABEL_PAD_TITLE);
        break;
    default:
        break;
    }
#undef PCCO_ADD
}

// Deletes all rows and empties the three lists. NextLine is left alone, so a caller that builds
// again has to reset it, as Rebuild does.
void UIPCControllerOptionsScreen::ClearGrid()
{
    for (int c = 0; c < 3; c++)
    {
        for (FEWidget *row = Heads[c]; row != nullptr;)
        {
            FEWidget *next = row->Next;
            row->SetPosY(PCCO_PARKED_Y);
            row->PlaceObjects();
            row->Hide();
            row->UnHighlight();
            delete row;
            row = next;
        }
        Heads[c] = Tails[c] = nullptr;
    }
    // Current pointed into the rows just deleted, and the next SetCurrent would call UnHighlight
    // on it.
    Current = nullptr;
    CurrentLine = 0;
}

// Turns the kept selection into a record number. Gives -1 when the index is outside the list or
// the record's channel is -1, that is, when its device is no longer connected.
int UIPCControllerOptionsScreen::SelectedRecord() const
{
    const int s = gPCControllerSelectedDevice;
    if (s < 0 || s >= DeviceCount)
        return -1;
    const int record = gPCControllerDevices[s].Record;
    if (record < 0 || record >= INPUT_DEVICE_RECORD_COUNT || gInputDeviceRecords[record].Channel == -1)
        return -1;
    return record;
}

// Replaces the grid with the selected device's, or the keyboard's if there is none. Nothing is
// current afterwards, so left and right go on stepping through devices until the player moves down
// into the cells.
void UIPCControllerOptionsScreen::Rebuild()
{
    if (!Built)
        return;
    // The new lines must claim the package's numbered objects from 1 again.
    NextLine = 1;
    ClearGrid();
    ReadTemplates();
    const int record = SelectedRecord();
    const int kind = record < 0 ? 1 : gInputDeviceRecords[record].GetDeviceKindClass();
    BuildGrid(kind, record);
    FirstVisible = 1;
    LayOutWindow();
}

void UIPCControllerOptionsScreen::DevicesChanged()
{
    if (!Built)
        return;
    // These three values are read first because RescanDevices clears Capturing and rewrites the
    // list, and Rebuild clears Current.
    const bool wasCapturing = Capturing != 0;
    const bool hadRow = Current != nullptr;
    // The record number is kept rather than the list index, because indices shift. With records 0,
    // 1 and 2 listed and record 2 selected, losing record 1 moves record 2 from index 2 to index
    // 1. If the selected device itself went, this is -1, which matches no entry.
    const int kept = SelectedRecord();
    RescanDevices();
    CaptureFinished = 0;
    if (wasCapturing)
        FEngSetLanguageHash(Instructions, PCCO_LABEL_INSTRUCTIONS);
    // The selected device keeps its selection where it now stands in the list; when it went,
    // the selection goes back to the first device.
    gPCControllerSelectedDevice = 0;
    for (int s = 0; s < DeviceCount; s++)
        if (gPCControllerDevices[s].Record == kept)
            gPCControllerSelectedDevice = s;
    Rebuild();
    RefreshBindings();
    UpdateScrollBar();
    // The cell that had the focus is gone with the old grid, so the title takes the highlight.
    if (hadRow)
        LeaveRowsForTitle();
}

// Sets both packages together, so the help bar's buttons are blocked and freed along with the
// grid. StartCapture passes 0 to block input and kControlMaskAll brings it back.
void UIPCControllerOptionsScreen::SetInputMasks(uint32_t mask)
{
    FEngSetPackageControlMask(PackageName, mask);
    FEngSetPackageControlMask(PC_CONTROLLER_HELP_BAR_PACKAGE, mask);
}

// Cancels a running capture and lists the connected devices anew. The selection is not adjusted
// here; DevicesChanged does that, since it knows which record was selected before.
void UIPCControllerOptionsScreen::RescanDevices()
{
    if (Capturing)
    {
        if (CaptureRecord >= 0)
            CancelBindingCapture(gInputDeviceRecords[CaptureRecord]);
        SetInputMasks(kControlMaskAll);
        Capturing = 0;
        CaptureRecord = -1;
    }
    // The list has no gaps: with only records 0 and 3 connected, entry 0 holds record 0, entry 1
    // holds record 3 and DeviceCount is 2.
    DeviceCount = PadCount = 0;
    for (int i = 0; i < INPUT_DEVICE_RECORD_COUNT; i++)
    {
        const InputDeviceRecord &r = gInputDeviceRecords[i];
        if (r.Channel == -1)
            continue;
        const int kind = r.GetDeviceKindClass();
        PCControllerDevice &entry = gPCControllerDevices[DeviceCount++];
        // Any kind other than 3 and 2 is listed as a keyboard.
        entry.ListKind = kind == 3 ? PCCO_LIST_PAD : kind == 2 ? PCCO_LIST_WHEEL : PCCO_LIST_KEYBOARD;
        entry.Reserved = 0;
        entry.Record = i;
        if (kind == 3)
            PadCount++;
    }
    if (DeviceCount <= 1)
    {
        FEngHideObject(LeftArrow);
        FEngHideObject(RightArrow);
    }
    else
    {
        for (FEObject *arrow : {LeftArrow, RightArrow})
        {
            FEngShowObject(arrow);
            FEngSetObjectScript(arrow, "Static", true);
        }
    }
}

// Makes a row current (null: none), highlighting it and its line's label and unhighlighting the
// previous ones.
void UIPCControllerOptionsScreen::SetCurrent(FEWidget *row, int column, int line)
{
    // Runs before CurrentLine is overwritten, because the old line number is needed to find the
    // label to unhighlight.
    if (Current != nullptr)
    {
        Current->UnHighlight();
        if (FEWidget *label = Row(PCCO_COLUMN_LABEL, CurrentLine))
            label->UnHighlight();
    }
    Current = row;
    CurrentColumn = column;
    CurrentLine = row != nullptr ? line : 0;
    if (row == nullptr)
        return;
    // A cell and the done button must not both look focused, so the button is left before the cell
    // lights up.
    FEngLeaveCurrentButton(PackageName, DoneButton);
    row->Highlight(PackageName);
    if (FEWidget *label = Row(PCCO_COLUMN_LABEL, line))
        label->Highlight(PackageName);
    UpdateScrollBar();
}

// Moves the focus to the device title. With no current row, left and right change the device
// instead of the column.
void UIPCControllerOptionsScreen::LeaveRowsForTitle()
{
    SetCurrent(nullptr, PCCO_COLUMN_PRIMARY, 0);
    FEngSetObjectScript(DeviceTitle, "Highlight", true);
}

// Drops the current row first, so the cell and its label are no longer highlighted when the button
// becomes current.
void UIPCControllerOptionsScreen::FocusDoneButton()
{
    SetCurrent(nullptr, PCCO_COLUMN_PRIMARY, 0);
    if (DoneButton != nullptr)
        FEngSetCurrentButton(PackageName, DoneButton->NameHash);
}

void UIPCControllerOptionsScreen::StepVertical(int direction)
{
    if (!NavigationEnabled || !Built)
        return;
    if (Current == nullptr)
    {
        // From the title or the done button down to the first primary cell.
        if (direction < 0 || Heads[PCCO_COLUMN_PRIMARY] == nullptr)
            return;
        FEngSetObjectScript(DeviceTitle, "UnHighlight", true);
        if (FirstVisible != 1)
        {
            FirstVisible = 1;
            LayOutWindow();
        }
        SetCurrent(Heads[PCCO_COLUMN_PRIMARY], PCCO_COLUMN_PRIMARY, 1);
        return;
    }
    if (direction < 0 && CurrentLine == 1)
    {
        LeaveRowsForTitle();
        return;
    }
    int line = CurrentLine;
    FEWidget *row = Current;
    // Passes over disabled rows; line moves in step with row so that it still names the row found.
    do
    {
        row = direction > 0 ? row->Next : row->Prev;
        line += direction;
    } while (row != nullptr && !row->Enabled);
    // No enabled row is left in this direction. Going down in the primary column leads on to the
    // done button; otherwise the focus stays where it is.
    if (row == nullptr)
    {
        if (direction > 0 && CurrentColumn == PCCO_COLUMN_PRIMARY)
            FocusDoneButton();
        return;
    }
    if (line >= FirstVisible + VisibleLines)
        FirstVisible = line - VisibleLines + 1;
    else if (line < FirstVisible)
        FirstVisible = line;
    // Laid out before SetCurrent, so the row is shown at its new place when it is highlighted.
    LayOutWindow();
    SetCurrent(row, CurrentColumn, line);
    PlayEvent(direction > 0 ? kSoundDown : kSoundUp, kGridScheme);
}

// Left means the primary cell and right the secondary one, without wrapping. Needs a current row,
// which NotificationMessage checks. The sound plays even if the focus stays put.
void UIPCControllerOptionsScreen::StepColumn(uint32_t message)
{
    const int column = message == FE_PAD_LEFT ? PCCO_COLUMN_PRIMARY : PCCO_COLUMN_SECONDARY;
    FEWidget *target = Row(column, CurrentLine);
    if (target != nullptr && target != Current && target->Enabled)
    {
        // The label stays highlighted: only the cells change.
        Current->UnHighlight();
        Current = target;
        CurrentColumn = column;
        target->Highlight(PackageName);
    }
    PlayEvent(message == FE_PAD_LEFT ? kSoundLeft : kSoundRight, kGridScheme);
}

void UIPCControllerOptionsScreen::StepDevice(uint32_t message)
{
    const int n = DeviceCount;
    if (n == 0)
        return;
    const int old = gPCControllerSelectedDevice;
    // A selection left over from a longer list counts as the first entry before the step is taken.
    int s = old >= 0 && old < n ? old : 0;
    // Step once, then on past entries whose device has gone (at most once round the list).
    for (int tries = 0; tries < n; tries++)
    {
        // Wraps at both ends: with three devices, left from 0 gives 2 and right from 2 gives 0.
        s = message == FE_PAD_LEFT ? (s == 0 ? n - 1 : s - 1) : (s + 1) % n;
        const int record = gPCControllerDevices[s].Record;
        if (record >= 0 && record < INPUT_DEVICE_RECORD_COUNT && gInputDeviceRecords[record].Channel != -1)
            break;
    }
    gPCControllerSelectedDevice = s;
    if (n > 1)
    {
        FEObject *arrow = message == FE_PAD_LEFT ? LeftArrow : RightArrow;
        FEngShowObject(arrow);
        FEngSetObjectScript(arrow, "Blink", true);
    }
    // NotificationMessage answers this message with Rebuild. With a single device the step ends
    // where it began, and the grid and its focus are left as they are.
    if (s != old)
        FEngSendMessageToPackage(FE_MESSAGE_REBUILD_OPTIONS, PackageName);
}

void UIPCControllerOptionsScreen::StartCapture(uint32_t message)
{
    if (Current == nullptr || !Current->Enabled || Capturing || CaptureFinished)
        return;
    // Current is only ever set to rows of the primary and secondary columns, which are all
    // PCCOBindingRow, so the cast holds.
    PCCOBindingRow *cell = static_cast<PCCOBindingRow *>(Current);
    Capturing = 1;
    CaptureRecord = cell->Record;
    if (!Current->Act(PackageName, message == FE_BUTTON_PRESSED ? FE_BUTTON_PRESSED : FE_PAD_ACCEPT))
    {
        // No device behind the cell: nothing to wait for.
        Capturing = 0;
        CaptureRecord = -1;
        return;
    }
    FEngSetObjectScript(Current->Main, "Pulse", true);
    // From here the next input is meant for the binding, so neither this package nor the help bar
    // may react to it.
    SetInputMasks(0);
    FEngSetLanguageHash(Instructions, PCCO_LABEL_CAPTURING);
}

// Once a frame: the input layer clears the record's pending action when it has bound the input
// (or the capture ended otherwise); input comes back one frame later.
void UIPCControllerOptionsScreen::CaptureTick()
{
    // Second half of the ending, one tick after the capture itself finished. The delay keeps the
    // input that was just bound from also working the menu.
    if (CaptureFinished)
    {
        SetInputMasks(kControlMaskAll);
        FEngSetLanguageHash(Instructions, PCCO_LABEL_CAPTURED);
        CaptureFinished = 0;
        return;
    }
    if (!Capturing)
        return;
    // The record the capture was started on: with the keyboard's grid shown for a selected pad,
    // the pad's record never captures.
    const InputDeviceRecord &r = gInputDeviceRecords[CaptureRecord];
    // Still waiting while an action is pending on a connected device. A channel of -1 ends the
    // wait as well, or unplugging the device would leave the menu blocked.
    if (r.CaptureAction != 0 && r.Channel != -1)
        return;
    Capturing = 0;
    CaptureRecord = -1;
    if (Current != nullptr)
        Current->Highlight(PackageName);
    // The cells are read again through RefreshBindings, which brings up the new control name.
    FEngSendMessageToPackage(FE_MESSAGE_REFRESH_OPTIONS, PackageName);
    CaptureFinished = 1;
}

// Clicks act and movement moves the focus. Cells, the done button and the title are tested in that
// order, and the first hit ends the search.
void UIPCControllerOptionsScreen::HandleMouse()
{
    const FEWidgetMouse mouse = FEWidgetReadMouse(&LastMouseX, &LastMouseY);
    const float x = mouse.X, y = mouse.Y;
    const int button = mouse.Button;
    const bool moved = mouse.Moved;
    if (gFEngMouse.Clicked[button])
    {
        // Only the cell that already has the focus starts a capture; hovering over a cell is what
        // gives it the focus.
        if (Current != nullptr && Current->Enabled && !Current->Hidden && Current->ContainsPoint(x, y))
            StartCapture(FE_BUTTON_PRESSED);
        else if (DeviceCount > 1 && LeftArrow != nullptr && FEngIsPointInObject(x, y, LeftArrow))
            StepDevice(FE_PAD_LEFT);
        else if (DeviceCount > 1 && RightArrow != nullptr && FEngIsPointInObject(x, y, RightArrow))
            StepDevice(FE_PAD_RIGHT);
        return;
    }
    // A resting mouse changes nothing, so it does not pull the focus back while the player moves
    // with keys or pad. Movement with the button held is passed over too.
    if (!moved || gFEngMouse.Held[button])
        return;
    for (int c = PCCO_COLUMN_PRIMARY; c <= PCCO_COLUMN_SECONDARY; c++)
    {
        int line = 1;
        for (FEWidget *row = Heads[c]; row != nullptr; row = row->Next, line++)
        {
            // Lines outside the window are still in the lists, so hidden rows have to be skipped
            // here.
            if (row->Hidden || !row->Enabled || !row->ContainsPoint(x, y))
                continue;
            if (row != Current)
            {
                if (Current == nullptr)
                    FEngSetObjectScript(DeviceTitle, "UnHighlight", true);
                SetCurrent(row, c, line);
            }
            return;
        }
    }
    if (DoneButton != nullptr && FEngIsPointInObject(x, y, DoneButton))
    {
        if (Current != nullptr)
            FocusDoneButton();
    }
    else if (DeviceTitle != nullptr && FEngIsPointInObject(x, y, DeviceTitle) && Current != nullptr)
        LeaveRowsForTitle();
}

void UIPCControllerOptionsScreen::PlayEvent(int event, int scheme) const
{
    const int id = FEngGetSoundId(event, scheme);
    // An id of -1 means there is no sound for this event in the scheme.
    if (id != -1)
        FEPlaySoundId(id);
}

void UIPCControllerOptionsScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // While a capture runs, or in its last frame, only the frame tick counts: the device's
    // input is the binding's, not the menu's.
    const bool captureHeld = Capturing || CaptureFinished;
    // captureHeld was taken before CaptureTick runs. In the tick that gives input back it is
    // therefore still true, and the scroll bar waits for the next one.
    switch (message)
    {
    case FE_MESSAGE_TICK:
        CaptureTick();
        if (!captureHeld)
        {
            const int result = ScrollBar.Tick();
            if (result == FE_SCROLL_BACK || result == FE_SCROLL_FORWARD)
            {
                // The scroll bar's arrows are sent on as pad presses, so they go through
                // StepVertical with the same skipping, scrolling and sounds.
                FEngSendMessageToPackage(result == FE_SCROLL_BACK ? FE_PAD_UP : FE_PAD_DOWN, PackageName);
                ScrollBar.BlinkArrow(result == FE_SCROLL_BACK ? 1 : 2);
            }
        }
        break;
    case FE_PAD_UP:
    case FE_PAD_DOWN:
        if (!captureHeld)
            StepVertical(message == FE_PAD_UP ? -1 : 1);
        break;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        if (captureHeld)
            break;
        if (Current != nullptr)
            StepColumn(message);
        else
            StepDevice(message);
        break;
    case FE_BUTTON_PRESSED:
    case FE_PAD_ACCEPT:
        if (!captureHeld)
            StartCapture(message);
        break;
    case FE_MESSAGE_PAD_BUTTON0:
        // Resetting discards the player's bindings, so it is asked first; the work is done when
        // PCCO_MESSAGE_RESET_CONFIRMED comes back.
        if (!captureHeld)
            ShowDialogTwoButtonLang(PackageName, "GenericDialog_SMALL.fng", FE_LABEL_OK, FE_LABEL_CANCEL,
                                    PCCO_MESSAGE_RESET_CONFIRMED, FE_MESSAGE_EXIT_COMPLETE, FE_MESSAGE_EXIT_COMPLETE,
                                    0, PCCO_LABEL_RESET_QUESTION);
        break;
    case PCCO_MESSAGE_RESET_CONFIRMED:
    {
        PrepareDefaultActionMaps();
        const int record = SelectedRecord();
        // Without a connected selected device there is no record to reset, and only the refresh
        // follows.
        if (record >= 0)
            ResetDeviceBindings(gInputDeviceRecords[record]);
        FEngSendMessageToPackage(FE_MESSAGE_REFRESH_OPTIONS, PackageName);
        break;
    }
    case FE_MESSAGE_REFRESH_OPTIONS:
        RefreshBindings();
        break;
    case FE_MESSAGE_REBUILD_OPTIONS:
        Rebuild();
        break;
    // Not held back during a capture: the device that went may be the one being captured, and
    // RescanDevices then cancels it.
    case FE_MESSAGE_CONTROL_DEVICES_CHANGED:
        DevicesChanged();
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        if (!captureHeld)
            HandleMouse();
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        // Lights the cell the constructor made current. If the grid was not built, Current is null
        // and nothing happens.
        if (Current != nullptr && Current->Enabled)
        {
            Current->Highlight(PackageName);
            PlayEvent(kSoundFocus, Current->GetSoundScheme());
        }
        break;
    case FE_MESSAGE_WIDGET_UNFOCUS:
        if (Current != nullptr && Current->Enabled)
        {
            Current->UnHighlight();
            PlayEvent(kSoundUnfocus, Current->GetSoundScheme());
        }
        break;
    case FE_PAD_BACK:
        if (captureHeld)
            break;
        // Remembers why the screen is closing; FE_MESSAGE_EXIT_COMPLETE makes the actual switch. A
        // second press while the script runs does not start it over.
        ExitCause = FE_PAD_BACK;
        if (!FEngIsScriptRunning(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD"))
            FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD", true);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // The reset question also uses this message for its other answers, so the screen is left
        // only if back was pressed before.
        if (ExitCause == FE_PAD_BACK)
            FEngSwitchPackage(PackageName, PC_CONTROLLER_RETURN_PACKAGE, nullptr);
        break;
    default:
        break;
    }
}

MenuScreen *CreateUIPCControllerOptionsScreen(const FEScreenCreateData *data)
{
    return new UIPCControllerOptionsScreen(data);
}
