#pragma once
// The career status, opened in free roam (in-game screen 19): a frame "UI_Status_Master.fng" with
// three pages shown one at a time as its child package and switched with left and right: the
// career statistics "UI_Status_Career.fng", the current stage's progress "UI_Status_Region.fng"
// and the stage's showcase items "UI_Status_DVD.fng". Every page reads the one statistics
// snapshot taken when the frame was created.
#include "fe/career/CareerStatistics.h"
#include "fe/career/screens/CareerStatisticRows.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollList.h"
#include "feng/widgets/FESlider.h"

#include <cstdint>

#define CAREER_STATUS_PACKAGE "UI_Status_Master.fng"
#define CAREER_STATUS_CAREER_PAGE "UI_Status_Career.fng"
#define CAREER_STATUS_REGION_PAGE "UI_Status_Region.fng"
#define CAREER_STATUS_DVD_PAGE "UI_Status_DVD.fng"

enum
{
    CAREER_STATUS_PAGES = 3,
    CAREER_STATUS_VISIBLE_ROWS = 7,
    CAREER_STATUS_FIRST_ONE_TAB_STAGE = 6,
};

enum : uint32_t
{
    CAREER_STATUS_LEFT_ARROW = 0x444969FDu,
    CAREER_STATUS_RIGHT_ARROW = 0x444969FEu,
    CAREER_STATUS_TAB_TEXT = 0x3223A234u,
    CAREER_STATUS_UP_ARROW = 0x640F0F22u,
    CAREER_STATUS_DOWN_ARROW = 0x640F0F23u,
    CAREER_STATUS_NO_SHOWCASE = 0x42E73D71u,
    CAREER_STATUS_SHOWCASE_CELL = 0x02A9AFEDu,
};

extern const char *const kCareerStatusPages[CAREER_STATUS_PAGES];
// The room the tab's name leaves before either arrow.
constexpr float CAREER_STATUS_TAB_ARROW_MARGIN = 6.0f;
// The snapshot the pages show, filled when the frame is created.
extern CareerStatistics gCareerStatusSnapshot;

class CareerStatusScreen : public MenuScreen
{
  public:
    explicit CareerStatusScreen(const FEScreenCreateData *data);
    ~CareerStatusScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // Right (+1) or left (-1); false when the tab list is at that end.
    bool SwitchPage(int direction);
    void UpdateArrows();
    // The tab's name between the arrows: a name that would reach an arrow is narrowed (scaled
    // across about where it is anchored) to end a margin short of it; one that fits keeps the
    // package's width.
    void FitTabText();
    int CountTabs() const { return Tabs.EntryCount; }

    FEScrollList Tabs;
    FEObject *LeftArrow = nullptr;
    FEObject *RightArrow = nullptr;
    FEObject *TabText = nullptr;
    float TabTextWidthScale = 1.0f; // the package's own
    int32_t CreationFrame;
    uint8_t CurrentPage = 0;

    static uint8_t CloseRequested;

  private:
    bool InCreationFrame() const;
};

class CareerStatisticScreen : public MenuScreen
{
  public:
    explicit CareerStatisticScreen(const FEScreenCreateData *data);
    ~CareerStatisticScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // One row down (+1) or up (-1); false at that end.
    bool Scroll(int direction);
    // The visible rows' templates show the rows from the scroll offset on.
    void RefreshRows();
    void UpdateArrows();

    CareerStatisticRow Rows[CAREER_STATISTIC_MAX_ROWS];
    int32_t RowCount = 0;
    int32_t ScrollOffset = 0;
    int32_t CreationFrame;
    FEObject *DownArrow = nullptr;
    FEObject *UpArrow = nullptr;

    static FESlider Sliders[CAREER_STATUS_VISIBLE_ROWS];
};

class CareerRegionScreen : public MenuScreen
{
  public:
    explicit CareerRegionScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}

    FESlider Slider;
};

class CareerDVDScreen : public MenuScreen
{
  public:
    explicit CareerDVDScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}

    // The showcase cells shown: the stage's items, at most the four cells the page has.
    int32_t CellsShown = 0;
};

MenuScreen *CreateCareerStatusScreen(const FEScreenCreateData *data);
MenuScreen *CreateCareerStatisticScreen(const FEScreenCreateData *data);
MenuScreen *CreateCareerRegionScreen(const FEScreenCreateData *data);
MenuScreen *CreateCareerDVDScreen(const FEScreenCreateData *data);
