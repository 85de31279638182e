#pragma once
// The parts overlay of the neon shop ("UI_NeonPartsOverlay.fng"): pushed over its menu with a
// category entry as its user data, it lists the parts of the entry's slot, tries the highlighted
// one on and sells or fits it. When it has fitted a part or been closed it pops itself on the next
// frame and tells its menu the outcome. The accessory and custom HUD overlays are built on it.
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEIconScroller.h"
#include "feng/widgets/FEScrollBar.h"

#include <cstdint>

struct CarPart;
class PackageCategoryItem;

enum : uint32_t
{
    OVERLAY_MESSAGE_BUY = 0x09F00F07u,
    OVERLAY_MESSAGE_FIT = 0x51123592u,
    OVERLAY_MESSAGE_NOTICE_DONE = 0x34DC1BECu,
    OVERLAY_MESSAGE_OK = 0xB4EDEB6Du,
    OVERLAY_MESSAGE_CANCEL = 0xB4623F67u,
    OVERLAY_MESSAGE_STAY = 0x1FAB5998u,
    OVERLAY_MESSAGE_CLOSE = 0x81F0B71Au,       // the menu asks the overlay to close
    OVERLAY_MESSAGE_CLOSED_FITTED = 0x8ACAA8DFu, // to the menu: closed after a purchase or fit
    OVERLAY_MESSAGE_CLOSED = 0x9FBBD1D4u,        // to the menu: closed without a change
    OVERLAY_MESSAGE_CASH_CHANGED = 0x6691C08Eu,
    OVERLAY_MAIN_GROUP = 0x47FF4E7Cu,
    OVERLAY_EXIT_SCRIPT = 0xDE6EFF34u,
    OVERLAY_PART_NAME = 0xD28B9316u,
    OVERLAY_PRICE = 0x0380B632u,
};

class NeonPartsBrowser : public MenuScreen
{
  public:
    // `menuPackage`: the menu the overlay is pushed over and reports to; `build`: the neon list is
    // built at once (overlays built on this one build their own).
    NeonPartsBrowser(const FEScreenCreateData *data, const char *menuPackage, bool build);
    ~NeonPartsBrowser() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // Lists the slot's parts the car can take and that are unlocked (hoods and rims of sub-type 5,
    // rims fitting the car); the owned part current when listed.
    virtual void BuildPartList();
    virtual void UpdateTexts();
    virtual void Step(int direction);
    void DimForDialog();
    void UndimAfterDialog();
    // Asks to buy or fit the current part (or says it is fitted already or too dear).
    void OfferPart();

    int Slot() const;
    const CarPart *CurrentPart() const;

    const char *MenuPackage;
    uint32_t Stamp = 0;
    FEIconScroller PartList;
    FEScrollBar SideScrollBar;
    int32_t PartCount = 0;
    PackageCategoryItem *Entry = nullptr;
    uint8_t closing = 0;
    uint8_t installed = 0;
    FEObject *MiniMaster = nullptr;

  protected:
    // Empties the list and adds the parts `keep` accepts; their number.
    int FillList(bool (*keep)(int slot, const CarPart *part));
    void FollowEnds();
    // The scroll bar's and the wheel's steps; a press on "MINI_MASTER" sends `press`.
    void TakeMouse(uint32_t press);
    // The list's own pad and mouse messages (steps, the owned car back on left and right, the
    // mouse with `press` for a click on the list); false for any other message.
    bool HandleBrowsing(uint32_t message, uint32_t press);
    // The part goes on the owned car (bought first when `buy`), with its sound.
    void FitCurrent(bool buy);
    bool IsExitRunning() const;
};

MenuScreen *CreateNeonPartsBrowser(const FEScreenCreateData *data);
