#pragma once
// The jukebox of "ZJ_Trax_Jukebox.fng": the three slots of the player's playlist in play order,
// each with its track's title, artist and album and where it plays (off, menus, races, always).
// Up and down move the selection, or the grabbed slot while one is grabbed; left and right
// change the slot's play mode; the triggers switch the jukebox mode; accept plays the track.
// Every change is written to the profile at once and rebuilds the music's playlist.
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollList.h"

#define JUKEBOX_PACKAGE "ZJ_Trax_Jukebox.fng"
#define JUKEBOX_RETURN_PACKAGE "UI_OptionsMain.fng"

enum
{
    JUKEBOX_ROWS = 4,
    JUKEBOX_SLOTS = 3,
    JUKEBOX_PLAY_MODES = 4,
    JUKEBOX_MODE_TEXT = 17,       // a play mode's label, at most 16 characters
    JUKEBOX_TRACK_TEXT = 48,
};

enum : uint32_t
{
    JUKEBOX_MESSAGE_GRAB = 0xC519BFC0u,
    // Row objects of row n: these plus n - 1 (the number, and the two arrows "Left_arrow_<n>"
    // and "Right_arrow_<n>").
    JUKEBOX_ROW_NUMBER = 0x8065767Bu,
    JUKEBOX_ROW_LEFT_ARROW = 0x7BCD6704u,
    JUKEBOX_ROW_RIGHT_ARROW = 0x7C51B6D7u,
    JUKEBOX_MODE_OBJECT = 0xCA74A2FAu,   // "TRACKMODE_TYPE"
    JUKEBOX_ARROW_UP = 0x444969FDu,      // "ScrollBar_Arrow_1"
    JUKEBOX_ARROW_DOWN = 0x444969FEu,    // "ScrollBar_Arrow_2"
    JUKEBOX_LTRIGGER_ICON = 0xCF6F0439u,
    JUKEBOX_RTRIGGER_ICON = 0xABA93D3Fu,
    // The jukebox mode's labels (mode 0, mode 1; others show none).
    JUKEBOX_LABEL_MODE_0 = 0x4CA36B89u,
    JUKEBOX_LABEL_MODE_1 = 0xA9C9C8F7u,
};

// The label of a slot's play mode 0..3 (0 for any other).
uint32_t JukeboxPlayModeLabel(int mode);
// The play mode after a left (-1) or right (+1) press: 0..3 with wrap.
int JukeboxCyclePlayMode(int mode, int direction);

// A playlist slot as the list shows it.
struct JukeboxDatum : ScrollerDatumNode
{
    char Number[8];
    char Title[JUKEBOX_TRACK_TEXT];
    char Artist[JUKEBOX_TRACK_TEXT];
    char Album[JUKEBOX_TRACK_TEXT];
    char ModeText[JUKEBOX_MODE_TEXT];
    int32_t TrackIndex;
    uint8_t Mode;
};

// A row of the jukebox: its arrows, number, title, artist, album, play mode and backing.
struct JukeboxRow : FEHighlightGroup
{
    FEObject *LeftArrow = nullptr;
    FEObject *RightArrow = nullptr;
    FEObject *NumberText = nullptr;
    FEObject *TitleText = nullptr;
    FEObject *ArtistText = nullptr;
    FEObject *AlbumText = nullptr;
    FEObject *ModeText = nullptr;
};

class JukeboxList : public FEScrollList
{
  public:
    using FEScrollList::FEScrollList;
    // Prints every shown slot into its row; rows without a slot are hidden.
    void RebuildRows() override;
};

class ZJTraxScreen : public MenuScreen
{
  public:
    explicit ZJTraxScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void BuildList();
    void SelectStep(int direction);
    void MoveGrabbed(int direction);
    void ChangePlayMode(uint32_t message);
    void ToggleMode(uint32_t message);
    void Grab();
    void Release(bool end);
    void UpdateArrows();
    void UpdateModeLabel();
    void HandleMouse();

    JukeboxDatum *Current() const { return (JukeboxDatum *)List.CurrentEntry; }
    JukeboxRow *RowOf(const ScrollerDatumNode *entry) const { return (JukeboxRow *)List.RowOfEntry(entry); }

    JukeboxList List;
    int32_t RowCount = JUKEBOX_ROWS;
    uint8_t GrabMode = 0;
    FEObject *ModeLabel = nullptr;
    FEObject *ArrowUp = nullptr;
    FEObject *ArrowDown = nullptr;
    FEObject *LTriggerIcon = nullptr;
    FEObject *RTriggerIcon = nullptr;
};

MenuScreen *CreateZJTraxScreen(const FEScreenCreateData *data);
