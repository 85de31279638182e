/*
 * Edits a date as three wrapping fields and hands it back to the row that opened the screen. The
 * constructor copies the row's date and latest year; pad and mouse input then go through
 * SelectField and Step, which change the screen's own members, and ShowValues prints them. The row
 * is written when Close is told to take the date, so backing out leaves it untouched.
 */
#include "fe/shell/UIDateMenu.h"

#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/FEWidget.h"

UIDateMenu *gCurrentDateMenu;

static const char *const kFieldNames[DATE_FIELDS] = {"DATA_1", "DATA_2", "DATA_3"};

bool IsLeapYear(int year)
{
    // 1980 and 2000 are leap years; 1900 is not, as it divides by 100 but not by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int month, int year)
{
    switch (month)
    {
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    // A month outside 1 to 12 also lands here and gets 31 days.
    default:
        return 31;
    }
}

UIDateMenu::UIDateMenu(const FEScreenCreateData *data) : MenuScreen(data)
{
    // Without a row the members keep their defaults, 31 December 1980 with 2015 as the last year.
    Owner = data != nullptr ? (FEDateWidget *)data->UserData : nullptr;
    for (int i = 0; i < DATE_FIELDS; i++)
        Fields[i] = FEngFindObjectByName(PackageName, kFieldNames[i]);
    if (Owner != nullptr)
    {
        Day = Owner->Day;
        Month = Owner->Month;
        Year = (uint16_t)Owner->Year;
        LastYear = (uint16_t)Owner->GetLatestYear();
        FEngPrintfByName(PackageName, "Header_text", "%s", Owner->GetText());
    }
    // A month the row could not have given would index nothing: keep the values in range.
    if (Month < 1 || Month > 12)
        Month = 12;
    // Only the low end needs care here, since ShowValues below cuts a day that is past the month's
    // end.
    if (Day < 1)
        Day = 1;
    for (int i = 0; i < DATE_ARROWS; i++)
    {
        char name[32];
        // The objects are numbered from 1, so ScrollBar_Arrow_1 goes into Arrows[0].
        FEngSPrintf(name, (int)sizeof(name), "ScrollBar_Arrow_%d", i + 1);
        Arrows[i] = FEngFindObjectByName(PackageName, name);
    }
    // -1 names no arrow, so the first display blinks nothing.
    ShowValues(-1);
    gCurrentDateMenu = this;
}

UIDateMenu::~UIDateMenu()
{
    // Leaves the pointer alone when another date menu has taken it over.
    if (gCurrentDateMenu == this)
        gCurrentDateMenu = nullptr;
}

// The day is kept to its month's length (February's by the year).
void UIDateMenu::ShowValues(int blinkArrow)
{
    const int length = DaysInMonth(Month, Year);
    // The cut is lasting: 31 January 1981 stepped to February becomes the 28th, and a further step
    // to March leaves it at 28.
    if (Day > length)
        Day = length;
    const int values[DATE_FIELDS] = {Month, Day, Year};
    for (int i = 0; i < DATE_FIELDS; i++)
        if (Fields[i] != nullptr)
            FEngPrintf(PackageName, Fields[i]->NameHash, "%d", values[i]);
    if (blinkArrow >= 1 && blinkArrow <= DATE_ARROWS && Arrows[blinkArrow - 1] != nullptr)
        FEngSetScript(PackageName, Arrows[blinkArrow - 1]->NameHash, "Blink", true);
}

void UIDateMenu::Step(int direction)
{
    const int length = DaysInMonth(Month, Year);
    switch (Current)
    {
    case DATE_FIELD_MONTH:
        Month += direction;
        if (Month > 12)
            Month = 1;
        if (Month < 1)
            Month = 12;
        break;
    case DATE_FIELD_DAY:
        Day += direction;
        if (Day > length)
            Day = 1;
        if (Day < 1)
            Day = length;
        break;
    default:
        // The year wraps between 1900 and LastYear: with 2015 as the last, a step up from 2015
        // gives 1900. Comparing with >= and <= also brings a year outside the range back to one of
        // its ends.
        if (direction > 0)
            Year = Year >= LastYear ? (uint16_t)DATE_FIRST_YEAR : (uint16_t)(Year + 1);
        else
            Year = Year <= DATE_FIRST_YEAR ? LastYear : (uint16_t)(Year - 1);
        break;
    }
    // Arrows count from 1, raise before lower: month up gives 0 * 2 + 1 = 1, day down 1 * 2 + 2 =
    // 4, year down 6.
    ShowValues(Current * 2 + (direction > 0 ? 1 : 2));
}

void UIDateMenu::SelectField(int field)
{
    // The old field loses its highlight before Current changes, since Current is the sole record
    // of which one has it. The new field must be 0 to 2, as it indexes Fields.
    if (Fields[Current] != nullptr)
        FEngSetScript(PackageName, Fields[Current]->NameHash, "UnHighlight", true);
    Current = field;
    if (Fields[Current] != nullptr)
        FEngSetScript(PackageName, Fields[Current]->NameHash, "Highlight", true);
}

// Undims the parent, tells it the outcome (the row taking the date first on accept) and pops.
// Without a row or its parent there is nobody to tell, but the screen still goes: it would
// otherwise hold the player with no way out.
void UIDateMenu::Close(uint32_t parentMessage, bool takeDate)
{
    const char *parent = Owner != nullptr ? Owner->ParentPackage : nullptr;
    if (parent != nullptr)
    {
        FEngSetScript(parent, DATE_ENTRY_PARENT_GROUP, "UNDIM", true);
        if (takeDate)
            Owner->SetDate(Day, Month, Year);
        FEngSendMessageToPackage(parentMessage, parent);
    }
    FEngPopPackage(PackageName);
}

// A press over a field selects it; a click on an arrow selects its field and steps it.
void UIDateMenu::HandleMouse()
{
    float x, y;
    FEngGetMousePos(&x, &y);
    for (int i = 0; i < DATE_FIELDS; i++)
        if (Fields[i] != nullptr && FEngIsPointInObject(x, y, Fields[i]))
            SelectField(i);
    for (int k = 0; k < DATE_ARROWS; k++)
        if (Arrows[k] != nullptr && FEngIsMouseClickOver(Arrows[k]))
        {
            // Two arrows share a field, the even index raising it: k = 3 selects field 1, the day,
            // and steps it by -1, which blinks arrow 4, the one clicked.
            SelectField(k / 2);
            Step(k % 2 == 0 ? 1 : -1);
            return;
        }
}

void UIDateMenu::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_PAD_ACCEPT:
        Close(DATE_ENTRY_ACCEPTED, true);
        break;
    case FE_PAD_BACK:
        Close(DATE_ENTRY_BACKED_OUT, false);
        break;
    case FE_PAD_UP:
        Step(1);
        break;
    case FE_PAD_DOWN:
        Step(-1);
        break;
    case FE_PAD_LEFT:
        SelectField(Current == 0 ? DATE_FIELDS - 1 : Current - 1);
        break;
    case FE_PAD_RIGHT:
        SelectField(Current == DATE_FIELDS - 1 ? 0 : Current + 1);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        // The constructor prints the values but highlights nothing, so the first field gets its
        // highlight here.
        if (Fields[Current] != nullptr)
            FEngSetScript(PackageName, Fields[Current]->NameHash, "Highlight", true);
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        HandleMouse();
        break;
    default:
        break;
    }
}

MenuScreen *CreateUIDateMenu(const FEScreenCreateData *data)
{
    return new UIDateMenu(data);
}
