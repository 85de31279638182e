#pragma once
// The parts browser of "UI_GenericParts_Browser.fng": a row of category entries over a list of
// parts. In this build the row holds three presets that are looked at, never sold: the car as
// owned and two preset body kits, each shown on the garage car while it is current. The screen
// opens with an information dialog and takes no input until it is answered; leaving a world shop
// asks first.
#include "base/bList.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEIconScroller.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/IconOption.h"

#include <cstdint>

struct CarPart;

enum : uint32_t
{
    PARTS_MESSAGE_OPENING_DONE = 0x09411D2Au,
    PARTS_MESSAGE_FIRST_ACCEPT_BACK = 0x32835F54u,
    PARTS_MESSAGE_COMMIT = 0x9884DC08u,
    PARTS_MESSAGE_KEEP_BROWSING = 0x3A3C73CDu,
    PARTS_MESSAGE_LEAVE = 0xD05FC3A3u,
    PARTS_MESSAGE_PART_LIST_INPUT = 0x34F8A1DEu,
    PARTS_EXIT_SCRIPT = 0xDE6EFF34u,
    PARTS_MAIN_GROUP = 0x47FF4E7Cu,
};

// A part of an entry.
struct PartCategoryPart : bNode
{
    const CarPart *Part;
    int32_t Spare;
};

// An entry of the category row: a slot, or a preset named by the upper-case hash of its name.
class PartCategoryItem : public IconOption
{
  public:
    PartCategoryItem(int32_t key, uint32_t icon, uint32_t label);
    ~PartCategoryItem() override;
    // Entries act through the screen.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}

    int32_t Key;
    uint32_t EntryLabel;
    uint8_t NoChoice = 0;
    uint8_t CarbonEntry = 0;
    bList Parts;
};

class PartSelectionScreen : public MenuScreen
{
  public:
    explicit PartSelectionScreen(const FEScreenCreateData *data);
    ~PartSelectionScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    void BuildLists();
    void UpdateTexts();
    // The mouse's result on the category scroll bar (-1, +1 one step, -10, +10 a page).
    void StepCategory(int result);
    // One step of the row (-1 or +1) with the preview of the entry reached.
    void ChangeCategory(int direction);
    void AddCategory(int32_t key, uint32_t iconTexture, uint32_t label, bool carbonOnly);

    PartCategoryItem *GetCurrentEntry() const;

    FEIconScroller CategoryRow;
    FEIconScroller PartList;
    FEScrollBar CategoryScrollBar;
    FEScrollBar PartScrollBar;
    int32_t CategoryCount = 0;
    int32_t PartCount = 0;
    uint8_t FirstTick = 1;
    uint8_t Animate = 1;
    uint8_t DialogStage = 0;
    FEObject *MiniMaster = nullptr;

  private:
    void ShowRows(bool categoryOnly);
    void HideRows();
    void PreviewEntry();
    void SetPackageColour(uint32_t alpha);
};

MenuScreen *CreatePartSelectionScreen(const FEScreenCreateData *data);
