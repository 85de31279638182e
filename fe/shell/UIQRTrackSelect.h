#pragma once
// The quick-race track select "UI_QRTrackSelect.fng": a row of track icons (the tracks the current
// race type may be raced on, unlocked ones first), the current track's name, race-type name,
// length, best result and comment, and a map preview asked for only once the player has stopped
// moving for a moment. Offline it edits the race options' track settings, online the profile's
// online track record; accept and back leave through the quick-race flow.
#include "base/bList.h"
#include "fe/garage/TrackMapDisplay.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEIconScroller.h"

#include <cstdint>

struct TrackInfo;

#define QR_TRACK_SELECT_PACKAGE "UI_QRTrackSelect.fng"

enum : uint32_t
{
    QR_TRACK_MAP_IMAGE = 0x90FE80F3u,
    QR_TRACK_ARROW_LEFT = 0x444969FDu,    // "ScrollBar_Arrow_1"
    QR_TRACK_ARROW_RIGHT = 0x444969FEu,   // "ScrollBar_Arrow_2"
    QR_TRACK_BEST_LABEL = 0x36227EE9u,
    QR_TRACK_BEST_VALUE = 0x0555EECAu,
    QR_TRACK_NAME = 0xF601F2D4u,
    QR_TRACK_REVERSE_MARK = 0x53C956C4u,
    QR_TRACK_RACE_TYPE = 0x15E1351Bu,
    QR_TRACK_LENGTH = 0x080C9DAAu,
    QR_TRACK_COMMENT = 0x258E6A24u,
    QR_TRACK_TITLE = 0x42ADB44Cu,
    QR_TRACK_ONLINE_ICONS = 0x2BAC0CEEu,
    QR_TRACK_ONLINE_PANEL = 0x4FD28546u,
    QR_TRACK_PLAYER_NAME = 0xEB406FECu,
    // Icon textures: locked, by category 0..4, and the fallback.
    QR_TRACK_ICON_LOCKED = 0xF05704ACu,
    QR_TRACK_ICON_CIRCUIT = 0xB5A633A0u,
    QR_TRACK_ICON_SPRINT = 0x79CEAD40u,
    QR_TRACK_ICON_CATEGORY_2 = 0x4B938E3Cu,
    QR_TRACK_ICON_CATEGORY_3 = 0x4FDE6FEBu,
    QR_TRACK_ICON_CATEGORY_4 = 0x6BA31820u,
    QR_TRACK_ICON_DEFAULT = 0x74CE8C0Bu,
    // The labels shown.
    QR_TRACK_TITLE_QUICK_RACE = 0xE5D63BB5u,
    QR_TRACK_TITLE_TWO_PLAYER = 0x1BF733BDu,
    QR_TRACK_TITLE_ONLINE_LOBBY = 0x766A0EDFu,
    QR_TRACK_TITLE_ONLINE = 0x3BC6066Du,
    QR_TRACK_UNIT_KILOMETRES = 0xB5D640B1u,
    QR_TRACK_UNIT_MILES = 0xAC3A4F4Cu,
    QR_TRACK_BEST_LAP = 0xDB0C5EFDu,      // race types 1 and 2
    QR_TRACK_BEST_SCORE = 0x3B7B9567u,    // drift
    QR_TRACK_BEST_TIME = 0x3B4A1ECBu,
    QR_TRACK_COMMENT_TEMPLATE = 0x8D9B9EC7u,
    QR_TRACK_ONLINE_SOUNDS = 0x27329D35u,
};

// The seconds the row has to rest before the map of its current track is asked for.
const float QR_TRACK_MAP_DELAY = 0.3f;

// One listed track.
struct QRTrackEntry : public bTNode<QRTrackEntry>
{
    uint8_t Locked = 0;
    uint32_t Spare[2] = {};
    const TrackInfo *Track = nullptr;
};

// Whether a track may be listed for a race type (online: the online race kind) in the current
// game mode; drag and drift tracks are left out while the flag is set.
bool QRTrackPassesFilter(const TrackInfo *track, bool ignoreDragAndDrift);
// The icon texture of an entry: the lock, else by the track's category (category 5 by the race
// type).
uint32_t QRTrackIconTexture(const QRTrackEntry &entry, int raceType);

class UIQRTrackSelect : public MenuScreen
{
  public:
    explicit UIQRTrackSelect(const FEScreenCreateData *data);
    ~UIQRTrackSelect() override;

    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // Moves the current entry one place (-1 or +1), never past an end.
    void Move(int step);
    QRTrackEntry *First() const;
    QRTrackEntry *Last() const;
    int EntryCount() const { return Entries.CountElements(); }

    bTList<QRTrackEntry> Entries;
    QRTrackEntry *Current = nullptr;
    uint8_t Initialised = 0;
    FEIconScroller Icons;
    TrackMapDisplay Map;
    TrackMapView MapViews[2];
    int32_t LastMove = 0;            // real time (1/4000 s) of the last move; 0 or 0x7FFFFFFF: none
    uint32_t ExitMessage = 0;
    uint8_t LeftArrowShown = 1;
    uint8_t RightArrowShown = 1;
    FEObject *BestLabel = nullptr;

  protected:
    // The icon scroller on the current entry; the texts, arrows and scroll bar of the current
    // entry; the per-frame easing of the row and the map asked for once the row has rested.
    void SelectIcon();
    void RefreshTexts();
    void Tick();

  private:
    void BuildList();
    void ChooseCurrent();
    void ShowArrow(uint32_t hash, uint8_t *shown, bool show);
    void Accept();
    void Back();
    void WriteTrack(int trackNumber, int32_t reversed);
};

MenuScreen *CreateUIQRTrackSelect(const FEScreenCreateData *data);
