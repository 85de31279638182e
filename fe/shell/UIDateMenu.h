#pragma once
// The date entry screen "UI_DateEntry.fng": pushed over a screen with a date row, it lets the
// player step month, day and year with the pad or the mouse and writes the date back into the
// row on accept. While it is up it is the front end's current date menu.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

class FEDateWidget;

#define DATE_ENTRY_PACKAGE "UI_DateEntry.fng"

enum : uint32_t
{
    DATE_ENTRY_PARENT_GROUP = 0x47FF4E7Cu,   // the parent package's main group ("UNDIM")
    DATE_ENTRY_ACCEPTED = 0xDA52AF6Bu,       // to the parent package: the row took the date
    DATE_ENTRY_BACKED_OUT = 0xAADD0187u,     // to the parent package: the date stays as it was
};

enum
{
    DATE_FIELD_MONTH = 0,
    DATE_FIELD_DAY = 1,
    DATE_FIELD_YEAR = 2,
    DATE_FIELDS = 3,
    DATE_ARROWS = 6,        // raise and lower for month, day and year, in that order
    DATE_FIRST_YEAR = 1900,
};

class UIDateMenu : public MenuScreen
{
  public:
    // The push data is the date row that asked (may be null).
    explicit UIDateMenu(const FEScreenCreateData *data);
    ~UIDateMenu() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // Steps the current field by +1 or -1 (wrapping) and shows the values blinking its arrow.
    void Step(int direction);
    // Clamps the day to the month and prints the three values; blinks arrow 1..6 when given.
    void ShowValues(int blinkArrow);
    void SelectField(int field);

    FEObject *Fields[DATE_FIELDS] = {};
    FEDateWidget *Owner = nullptr;
    int32_t Current = DATE_FIELD_MONTH;
    int32_t Day = 31;
    int32_t Month = 12;
    uint16_t Year = 1980;
    uint16_t LastYear = 2015;
    FEObject *Arrows[DATE_ARROWS] = {};

  private:
    void Close(uint32_t parentMessage, bool takeDate);
    void HandleMouse();
};

// The date menu while one is up, else null.
extern UIDateMenu *gCurrentDateMenu;

bool IsLeapYear(int year);
// Days of the month (1..12) in the year.
int DaysInMonth(int month, int year);

MenuScreen *CreateUIDateMenu(const FEScreenCreateData *data);
