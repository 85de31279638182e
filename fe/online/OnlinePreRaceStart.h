#pragma once
// The pre-race start ("UI_OLPreRaceStart.fng"): while an online race loads, one row per racer
// with its name, its car and how far it got (loading, loaded, ready, gone), refreshed every
// frame until the race runs. When the race link is lost it offers to leave the race.
#include "feng/screens/MenuScreen.h"

#include <cstdint>

struct OnlineRacer;

constexpr const char *OL_PRE_RACE_PACKAGE = "UI_OLPreRaceStart.fng";

enum : uint32_t
{
    OL_PRE_RACE_LOADING = 0xAEB6FD26u,
    OL_PRE_RACE_LOADED = 0xDD68EABBu,
    OL_PRE_RACE_READY = 0x847121DDu,
    OL_PRE_RACE_GONE = 0xA7DB717Fu,
    OL_PRE_RACE_LINK_LOST_HOST = 0x1EB7BF0Eu,
    OL_PRE_RACE_LINK_LOST_CLIENT = 0x4E7212D8u,
};

enum
{
    OL_PRE_RACE_ROWS = 6,
    // The failure dialog waits this many ticks, so that the link state has settled.
    OL_PRE_RACE_SETTLE_TICKS = 6,
};

class UIOnlinePostRaceResults : public MenuScreen
{
  public:
    explicit UIOnlinePostRaceResults(const FEScreenCreateData *data);
    ~UIOnlinePostRaceResults() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // The loading-state label of a racer as this machine sees it.
    static uint32_t RacerStateLabel(const OnlineRacer &racer);
    // Writes the state label of every occupied racer slot into its row.
    void ShowStates();
    // Leaves the failed race for the front end.
    void LeaveRace();

    uint32_t FailureDialog = 0;
    int32_t Ticks = 0;
    uint8_t Host = 0; // this machine hosted the race while its link was up
};

MenuScreen *CreateUIOnlinePreRaceStart(const FEScreenCreateData *data);
