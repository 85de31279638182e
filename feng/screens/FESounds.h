#pragma once
// Front-end sounds: 26 events played in one of 27 schemes through a table of sound ids.
#include <cstdint>

struct FEPackage;

enum FESoundEvent
{
    FE_SOUND_NONE = 0,
    FE_SOUND_SUMMON_DIALOG = 1,
    FE_SOUND_SUMMON_HELP = 2,
    FE_SOUND_SUMMON_CUSTOMIZE = 3,
    FE_SOUND_LEFT = 4,
    FE_SOUND_RIGHT = 5,
    FE_SOUND_UP = 6,
    FE_SOUND_DOWN = 7,
    FE_SOUND_SELECT = 8,
    FE_SOUND_START = 9,
    FE_SOUND_BACK = 10,
    FE_SOUND_FOCUS = 11,
    FE_SOUND_UNFOCUS = 12,
    FE_SOUND_INSTALL = 13,
    FE_SOUND_ROTATION_SMALL = 14,
    FE_SOUND_ROTATION_MED = 15,
    FE_SOUND_ROTATION_LARGE = 16,
    FE_SOUND_LTRIGGER = 17,
    FE_SOUND_RTRIGGER = 18,
    FE_SOUND_WRONG = 19,
    FE_SOUND_KEYBOARD_LEFT = 20,
    FE_SOUND_KEYBOARD_RIGHT = 21,
    FE_SOUND_KEYBOARD_UP = 22,
    FE_SOUND_KEYBOARD_DOWN = 23,
    FE_SOUND_KEYBOARD_ENTER = 24,
    FE_SOUND_KEYBOARD_DELETE = 25,
    FE_SOUND_EVENT_COUNT = 26,
};

enum FESoundScheme
{
    FE_SOUND_GENERIC = 0,
    FE_SOUND_SLIDER = 1,
    FE_SOUND_TOGGLE = 2,
    FE_SOUND_INPUT = 3,
    FE_SOUND_BUTTON = 4,
    FE_SOUND_STAT = 5,
    FE_SOUND_DATE = 6,
    FE_SOUND_SCROLLBAR = 7,
    FE_SOUND_BROWSER = 8,
    FE_SOUND_ICONSCROLLER = 9,
    FE_SOUND_PAINT = 10,
    FE_SOUND_PAINT_TYPE = 11,
    FE_SOUND_CARLOT = 12,
    FE_SOUND_ENGAGE_PHONE = 13,
    FE_SOUND_ENGAGE_DPAD = 14,
    FE_SOUND_ENGAGE_SMS = 15,
    FE_SOUND_SMS_POPUP = 16,
    FE_SOUND_EXHAUST = 17,
    FE_SOUND_TURBO = 18,
    FE_SOUND_NOS = 19,
    FE_SOUND_TIRES = 20,
    FE_SOUND_TRANSMMITION = 21,
    FE_SOUND_CARPARTS = 22,
    FE_SOUND_CARSEL = 23,
    FE_SOUND_ROTATION_1 = 24,
    FE_SOUND_ROTATION_2 = 25,
    FE_SOUND_ROTATION_3 = 26,
    FE_SOUND_SCHEME_COUNT = 27,
};

struct FESoundName
{
    int Value;
    const char *Name;
};
extern const FESoundName kFESoundEventNames[FE_SOUND_EVENT_COUNT];
extern const FESoundName kFESoundSchemeNames[FE_SOUND_SCHEME_COUNT];

// The sound id of an event in a scheme; -1 for none and for an event or scheme outside the table.
int FEngGetSoundId(int event, int scheme);
void FEngPlaySound(FEPackage *package, int event, int scheme);
void FEngPlaySoundEvent(int event, int scheme);
void FEngPlaySoundScheme0(FEPackage *package, int event);
// Plays an id; -1 plays nothing.
void FEPlaySoundId(int id);
// The car renderer's garage part sounds play through FEPlaySoundId (from start-up).
void InstallCarRenderSoundLinks();

// Sound-event filters: no up and down (and no back unless allowed); no left and right; back only;
// no moves.
int FESoundEventNoUpDown(int event, bool backAllowed);
int FESoundEventNoLeftRight(int event);
int FESoundEventBackOnly(int event);
int FESoundEventFilterNoMoves(int event);
