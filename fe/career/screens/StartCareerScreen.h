#pragma once
// The career's start screen ("UI_StartCareer.fng"), reached from the main menu: resume the
// profile's career, begin a new one, or load a profile. Resuming continues in the crib once both
// opening (D-day) events are done, in free roam with the next D-day event current before that,
// and with the prologue movie on the very first start.
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

class IconOption;

#define START_CAREER_PACKAGE "UI_StartCareer.fng"

enum : uint32_t
{
    START_CAREER_ICON_RESUME = 0xA230CD88u,
    START_CAREER_LABEL_RESUME = 0xE072DB21u,
    START_CAREER_ICON_NEW = 0x3CB92E26u,
    START_CAREER_LABEL_NEW = 0x97B1DCDAu,
    START_CAREER_ICON_LOAD = 0x72C87F3Cu,
    START_CAREER_LABEL_LOAD = 0xAA3F09D8u,
    START_CAREER_HEADER = 0x42ADB44Cu,
    START_CAREER_HEADER_LABEL = 0x5E7E1192u,
    START_CAREER_MEMCARD_NEW = 0x21961u,
    START_CAREER_MEMCARD_LOAD = 0xC11u,
    START_CAREER_MSG_LOADED = 0x461A18EEu,
    START_CAREER_MSG_LOAD_FAILED = 0xF35D144Eu,
    DDAY_EVENT_A_KEY = 0xDD60E402u,
    DDAY_EVENT_B_KEY = 0xDD60E403u,
};

#define START_CAREER_PROLOGUE_MOVIE "scene01"

// Set once the prologue movie has played to its end. It is the career's first saved flag, so a
// loaded career keeps it and a new career clears it with the rest of the career.
extern uint8_t &gCareerPrologueSeen;

class UIStartCareer : public IconScrollerMenu
{
  public:
    explicit UIStartCareer(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

    IconOption *ResumeItem = nullptr;
};

MenuScreen *CreateStartCareer(const FEScreenCreateData *data);

// Where the career continues (see above); the control mask is the pressing controller's.
void StartOrResumeCareer(uint32_t controlMask);
// The D-day event still to do becomes the career's current story event (A until it is done,
// then B).
void MakeDDayEventCurrent();
// End action 6 of the in-game movie screen: the D-day event current before the test track starts,
// the prologue marked seen after.
void InstallStartCareerMovieLinks();
