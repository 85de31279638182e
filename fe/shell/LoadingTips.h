#pragma once
// The loading tips of "Loading_Tips.fng": while the game loads, one gameplay tip (a title, a text
// and an optional streamed picture) picked at random among the tips that fit the situation: a
// career shop being entered, a career region or track, online play.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

enum : uint32_t
{
    // Situation bits of the tips.
    LOADING_TIP_SHOP = 0x1,          // the front end loads for a career shop
    LOADING_TIP_CAREER_REGION = 0x2, // a career region or track loads
    LOADING_TIP_ONLINE = 0x4,
    LOADING_TIP_SHOP_KIND_0 = 0x8,   // << k: the kind k (0..6) of the shop being entered
    LOADING_TIP_SPONSOR_SHOP = 0x400,
    LOADING_TIP_FLAGGED_RACE = 0x800,
    LOADING_TIP_DRIFT_EVENT = 0x1000,
    LOADING_TIP_PAST_FIRST_STAGE = 0x2000,
    // The one shop with a bit of its own.
    LOADING_TIP_SPONSOR_SHOP_HASH = 0x7FC8D0D0u,
    // Objects of the tips package.
    LOADING_TIP_TITLE_OBJECT = 0x03C44A2Cu,
    LOADING_TIP_TEXT_OBJECT = 0x3B35A98Eu,
    LOADING_TIP_PICTURE_OBJECT = 0xB08E7468u,
    LOADING_TIP_SHOW_OBJECT = 0x47FF4E7Cu,
    LOADING_TIP_SHOW_SCRIPT = 0x001CA7C0u, // FEHashUpper("Show")
};

enum
{
    LOADING_TIP_COUNT = 32,
    LOADING_TIP_NOT_SHOWN = 0x7FFFFFFF,
};

// One tip: the situations it fits, its picture (a streamed texture's name hash), title and text
// (language labels); 0 for none.
struct LoadingTip
{
    uint16_t Mask;
    uint32_t Picture;
    uint32_t Title;
    uint32_t Text;
};
extern const LoadingTip kLoadingTips[LOADING_TIP_COUNT];

// Set while no tips screen waits: it starts set and is set again when the tips screen ends or
// finds no tip.
extern uint8_t gLoadingTipsFinished;

// The situation bits of what is loading now: the game mode, the game flow's state, the career and
// the race set-up.
uint32_t GetLoadingTipSituation();
// The index-th tip (0-based, in table order) among those that share a bit with the mask; null when
// there are fewer.
const LoadingTip *FindLoadingTip(uint32_t mask, int index);
// The number of tips that share a bit with the mask.
int CountLoadingTips(uint32_t mask);

class LoadingTipsScreen : public MenuScreen
{
  public:
    explicit LoadingTipsScreen(const FEScreenCreateData *data);
    ~LoadingTipsScreen() override;
    // The screen lives in memory reserved for the run: deleting it only marks it gone.
    static void operator delete(void *memory);

    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // Shows the tip's fields (each that is set) and starts the picture's script; a null tip hides
    // all three.
    void ShowTip(const LoadingTip *tip);

    uint32_t HeldPicture = 0; // the picture's texture this screen holds (0: none)
    uint8_t TipChosen = 0;
    int32_t ShownTime = LOADING_TIP_NOT_SHOWN; // real time (1/4000 s) the tip was shown
    const LoadingTip *Tip = nullptr;

  private:
    void ChooseTip();
    void LoadPicture();
};

// Reserves the screen's memory for the run (the front end's start); false when the pools are out
// of memory, and the tips then show nothing.
bool ReserveLoadingTipsScreenMemory();
// The creator: the screen in the reserved memory; null without the memory or while a tips screen
// is alive.
MenuScreen *CreateLoadingTipsScreen(const FEScreenCreateData *data);
// The streamed picture with the hash has arrived: the tips screen holds it when its tip still
// shows that picture; otherwise it is released at once.
void OnLoadingTipPictureLoaded(void *hash);
