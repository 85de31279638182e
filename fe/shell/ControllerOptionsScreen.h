#pragma once
// The controller options of "UI_Options_PC_Controller.fng": the bindings of one input device as a
// grid of lines (an action's label, its primary and its secondary binding), a selector above the
// grid that steps through the devices present, a capture that makes the device's next input the
// binding of the chosen cell, and a reset of the device to its default bindings. Input stays
// masked from the start of a capture until one frame after the input layer made the binding, so
// the bound key never also acts on the menu.
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FEWidget.h"
#include "input/InputDevices.h"

#include <cstdint>

#define PC_CONTROLLER_PACKAGE "UI_Options_PC_Controller.fng"
#define PC_CONTROLLER_RETURN_PACKAGE "UI_OptionsMain.fng"
#define PC_CONTROLLER_HELP_BAR_PACKAGE "UI_PC_Help_Bar.fng"

enum : uint32_t
{
    PCCO_MESSAGE_RESET_CONFIRMED = 0xEFEDCBA0u,
    PCCO_OBJECT_LEFT_ARROW = 0xD1CDA594u,
    PCCO_OBJECT_RIGHT_ARROW = 0x9345E4A7u,
    PCCO_OBJECT_DEVICE_TITLE = 0x4E11CF90u,
    PCCO_OBJECT_SUBTITLE = 0x666593C4u,
    PCCO_OBJECT_COLUMNS = 0x59ABA1E8u,
    PCCO_LABEL_SUBTITLE = 0x1B15F53Cu,
    PCCO_LABEL_COLUMNS = 0x37E740E0u,
    PCCO_LABEL_HEADER = 0x04DC6DB5u,
    PCCO_LABEL_INSTRUCTIONS = 0x8BAB66EFu,
    PCCO_LABEL_CAPTURING = 0x23CF49AAu,
    PCCO_LABEL_CAPTURED = 0xFED0D3DFu,
    PCCO_LABEL_RESET_QUESTION = 0x2BBCCA6Bu,
    PCCO_LABEL_KEYBOARD_TITLE = 0x5CF08EB7u,
    PCCO_LABEL_PAD_TITLE = 0xF91FBA4Du,
    PCCO_LABEL_WHEEL_TITLE = 0x14D4BD3Bu,
};

enum
{
    PCCO_VISIBLE_LINES = 7,
    PCCO_NAME_LENGTH = 22,
    PCCO_KEYBOARD_LINES = 17,
    PCCO_PAD_LINES = 18,
    PCCO_WHEEL_LINES = 16,
    // Columns of the grid.
    PCCO_COLUMN_LABEL = 0,
    PCCO_COLUMN_PRIMARY = 1,
    PCCO_COLUMN_SECONDARY = 2,
    // List kinds of the device list.
    PCCO_LIST_KEYBOARD = 0,
    PCCO_LIST_PAD = 1,
    PCCO_LIST_WHEEL = 2,
};

// Where a line outside the window is parked.
constexpr float PCCO_PARKED_Y = 6960.0f;

// One present device: its list kind, a reserved word and its device record index.
struct PCControllerDevice
{
    int32_t ListKind;
    int32_t Reserved;
    int32_t Record;
};
static_assert(sizeof(PCControllerDevice) == 12, "device list entry is three words");

// The device list the screen and the per-device packages share, and the selected entry, which
// survives the screen.
extern PCControllerDevice gPCControllerDevices[INPUT_DEVICE_RECORD_COUNT];
extern int32_t gPCControllerSelectedDevice;

// A label line's name: the action's label, drawn on every refresh.
class PCCOLabelRow : public FELabelWidget
{
  public:
    explicit PCCOLabelRow(uint32_t label);
    void Refresh() override;

    uint32_t RowLabel;
};

// A binding cell: accept starts a capture of the action's binding in its slot on its device
// record; the cell shows what is bound there.
class PCCOBindingRow : public FEButtonWidget
{
  public:
    PCCOBindingRow(int action, int slot, int record);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;

    int32_t Action;
    int32_t Slot;   // 0 primary, 1 secondary
    int32_t Record; // device record index
};

// The input layer's name of a control as front-end text: each byte of the system's single-byte
// code page is the front-end character of the same number; at most PCCO_NAME_LENGTH characters,
// "---" for an empty name. out holds PCCO_NAME_LENGTH + 1 characters.
void BindingNameToFEText(const char *name, uint16_t *out);
// Writes the name of what is bound to (action, slot) on a device record into a String: the
// input layer's text turned into front-end characters, cut at PCCO_NAME_LENGTH; "---" when
// nothing is bound or the record index is out of range.
void ShowBoundKeyName(FEObject *text, int action, int slot, int record);

class UIPCControllerOptionsScreen : public MenuScreen
{
  public:
    explicit UIPCControllerOptionsScreen(const FEScreenCreateData *data);
    ~UIPCControllerOptionsScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int) override { return 0; }

    // Binds a line's three rows to the objects numbered by the next line number, links them and
    // places the line below the previous one; answers the line number. The screen owns the rows.
    int AddBindingLine(FEWidget *label, FEWidget *primary, FEWidget *secondary);
    // Cancels a pending capture and lists the devices present again.
    void RescanDevices();
    // The record index of the selected device, -1 when the selection names no present device.
    int SelectedRecord() const;
    // Throws the grid away and builds the one of the selected device's kind.
    void Rebuild();
    // A controller went away or came: the devices are listed again (a running capture is
    // cancelled), the selection follows its device (the first one when it went) and the grid is
    // rebuilt, the device title taking the highlight of a row that was current.
    void DevicesChanged();

    int LineCount() const { return NextLine - 1; }
    // The row of a column on line n (1-based), null when none.
    FEWidget *Row(int column, int n) const;

    FEWidget *Heads[3] = {};
    FEWidget *Tails[3] = {};
    FEWidget *Current = nullptr;
    int32_t CurrentColumn = PCCO_COLUMN_PRIMARY;
    int32_t CurrentLine = 0;
    int32_t FirstVisible = 1;
    FEObject *TitleMaster = nullptr;
    FEObject *DataMaster = nullptr;
    FEObject *DataMaster2 = nullptr;
    FEObject *DoneButton = nullptr;
    FEObject *Instructions = nullptr;
    FEObject *LeftArrow = nullptr;
    FEObject *RightArrow = nullptr;
    FEObject *DeviceTitle = nullptr;
    FEScrollBar ScrollBar;
    float LabelX = 0.0f, LabelY = 0.0f, LabelWidth = 175.0f, LabelHeight = 24.0f;
    float PrimaryX = 0.0f, PrimaryY = 0.0f, DataWidth = 175.0f, DataHeight = 24.0f;
    float SecondaryX = 0.0f, SecondaryY = 0.0f;
    int32_t NextLine = 1;
    int32_t VisibleLines = PCCO_VISIBLE_LINES;
    uint32_t ExitCause = 0;
    uint8_t NavigationEnabled = 1;
    uint8_t Capturing = 0;
    uint8_t CaptureFinished = 0;
    int32_t CaptureRecord = -1; // the record the running capture was started on
    int32_t DeviceCount = 0;
    int32_t PadCount = 0;
    uint8_t Built = 0; // the templates were found

  private:
    void ReadTemplates();
    void BuildGrid(int kind, int record);
    void ClearGrid();
    void LayOutWindow();
    void PlaceLine(int n, bool visible);
    void RefreshBindings();
    void UpdateScrollBar();
    void SetCurrent(FEWidget *row, int column, int line);
    void LeaveRowsForTitle();
    void FocusDoneButton();
    void StepVertical(int direction);
    void StepColumn(uint32_t message);
    void StepDevice(uint32_t message);
    void StartCapture(uint32_t message);
    void CaptureTick();
    void SetInputMasks(uint32_t mask);
    void HandleMouse();
    void PlayEvent(int event, int scheme) const;

    int32_t LastMouseX = -1, LastMouseY = -1;
};

MenuScreen *CreateUIPCControllerOptionsScreen(const FEScreenCreateData *data);
