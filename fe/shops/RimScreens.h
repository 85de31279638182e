#pragma once
// The wheel shop: "UI_ChooseRimBrand.fng" lists the rim brands that fit the car (and the stock
// rims), "UI_Rims_Browser.fng" the rim models of the chosen brand with, for a chosen model, its
// sizes, which it sells or fits, and "UI_ChooseSpinner.fng" does the same for spinner rims. A rim
// always goes on both the front and the rear wheels.
#include "base/bList.h"
#include "feng/widgets/FEIconScroller.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/IconOption.h"
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

struct CarPart;

enum : uint32_t
{
    RIM_MESSAGE_FIT_STOCK = 0xD05FC3A3u,
    RIM_MESSAGE_BUY = 0x09F00F07u,
    RIM_MESSAGE_FIT = 0x51123592u,
    RIM_MESSAGE_STAY = 0x1FAB5998u,
    RIM_MESSAGE_NOTICE_DONE = 0x34DC1BECu,
    RIM_MESSAGE_OK = 0xB4EDEB6Du,
    RIM_MESSAGE_MODEL_INPUT = 0x34F8A1DEu,
    RIM_EXIT_SCRIPT = 0xDE6EFF34u,
    RIM_MAIN_GROUP = 0x47FF4E7Cu,
    RIM_TEXT_ALREADY_FITTED = 0xDA15D7E5u,
    RIM_TEXT_FIT = 0xF5AC2B2Au,
    RIM_TEXT_BUY = 0x44B7167Fu,
    RIM_TEXT_NO_CASH = 0xD1AC60BEu,
    RIM_TEXT_FIT_STOCK = 0x5D336F96u,
};

// A brand of the brand row, or a model of the model row: its key (the icon texture of a brand,
// the name hash of a model), its brand and the parts it stands for.
class RimsCategory : public IconOption
{
  public:
    RimsCategory(uint32_t icon, uint32_t label, uint32_t brand, uint32_t key);
    ~RimsCategory() override;
    // Entries act through their screen.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
    int CountParts() const { return Parts.CountElements(); }
    const CarPart *FirstPart() const;
    bool HasPart(const CarPart *part) const;

    uint32_t Key;
    uint32_t Brand;
    mutable bPList Parts;
};

class ChooseRimBrand : public IconScrollerMenu
{
  public:
    explicit ChooseRimBrand(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

    void BuildBrandList();
    void AddBrand(uint32_t brand, uint32_t icon, uint32_t label);
    RimsCategory *Current() const { return static_cast<RimsCategory *>(Scroller.GetCurrent()); }
};

class RimsBrowser : public IconScrollerMenu
{
  public:
    // `spinners`: the spinner screen (the "SPINNER" brand, its own sounds and texts).
    RimsBrowser(const FEScreenCreateData *data, bool spinners);
    ~RimsBrowser() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateHeaderTexts() override;
    void Setup() override;

    void BuildModelList();
    void BuildSizeList();
    void StepSize(int direction);
    void EnterSizeList();
    void LeaveSizeList(bool back);
    void ConfirmRim();

    RimsCategory *CurrentModel() const { return static_cast<RimsCategory *>(Scroller.GetCurrent()); }
    const CarPart *CurrentSize() const;
    uint32_t Brand() const;

    FEIconScroller SizeList;
    FEScrollBar SideScrollBar;
    const CarPart *selectedRim = nullptr;
    int32_t SizeCount = 0;
    uint8_t inSizeList = 0;
    uint8_t Spinners = 0;

  private:
    void PreviewModel();
    void FollowEnds();
    void ShowSizeList(bool show);
};

class ChooseSpinnerBrand : public RimsBrowser
{
  public:
    explicit ChooseSpinnerBrand(const FEScreenCreateData *data) : RimsBrowser(data, true) {}
};

MenuScreen *CreateChooseRimBrand(const FEScreenCreateData *data);
MenuScreen *CreateRimsBrowser(const FEScreenCreateData *data);
MenuScreen *CreateChooseSpinnerBrand(const FEScreenCreateData *data);
