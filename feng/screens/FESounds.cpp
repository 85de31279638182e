/*
 * Turns a sound event and a scheme into a sound id through a table filled once at static
 * initialisation, then plays it. The play functions all end in FEPlaySoundId, where -1 means
 * silence, so an event with no entry needs no special handling by the caller. The filters at the
 * end map unwanted events to 0, FE_SOUND_NONE, whose row holds only -1, so a filtered event can
 * still be passed on to the play functions.
 */
#include "feng/screens/FESounds.h"

#include "audio/AudioNotification.h"
#include "carrender/CarRenderSoundLinks.h"

// The entries below stand in enumerator order, so a value is also its index, and the text is made
// from the enumerator itself so the two cannot drift apart.
#define NAME(x) {x, #x}
const FESoundName kFESoundEventNames[FE_SOUND_EVENT_COUNT] = {
    NAME(FE_SOUND_NONE),           NAME(FE_SOUND_SUMMON_DIALOG),  NAME(FE_SOUND_SUMMON_HELP),
    NAME(FE_SOUND_SUMMON_CUSTOMIZE), NAME(FE_SOUND_LEFT),         NAME(FE_SOUND_RIGHT),
    NAME(FE_SOUND_UP),             NAME(FE_SOUND_DOWN),           NAME(FE_SOUND_SELECT),
    NAME(FE_SOUND_START),          NAME(FE_SOUND_BACK),           NAME(FE_SOUND_FOCUS),
    NAME(FE_SOUND_UNFOCUS),        NAME(FE_SOUND_INSTALL),        NAME(FE_SOUND_ROTATION_SMALL),
    NAME(FE_SOUND_ROTATION_MED),   NAME(FE_SOUND_ROTATION_LARGE), NAME(FE_SOUND_LTRIGGER),
    NAME(FE_SOUND_RTRIGGER),       NAME(FE_SOUND_WRONG),          NAME(FE_SOUND_KEYBOARD_LEFT),
    NAME(FE_SOUND_KEYBOARD_RIGHT), NAME(FE_SOUND_KEYBOARD_UP),    NAME(FE_SOUND_KEYBOARD_DOWN),
    NAME(FE_SOUND_KEYBOARD_ENTER), NAME(FE_SOUND_KEYBOARD_DELETE),
};
const FESoundName kFESoundSchemeNames[FE_SOUND_SCHEME_COUNT] = {
    NAME(FE_SOUND_GENERIC),      NAME(FE_SOUND_SLIDER),       NAME(FE_SOUND_TOGGLE),   NAME(FE_SOUND_INPUT),
    NAME(FE_SOUND_BUTTON),       NAME(FE_SOUND_STAT),         NAME(FE_SOUND_DATE),     NAME(FE_SOUND_SCROLLBAR),
    NAME(FE_SOUND_BROWSER),      NAME(FE_SOUND_ICONSCROLLER), NAME(FE_SOUND_PAINT),    NAME(FE_SOUND_PAINT_TYPE),
    NAME(FE_SOUND_CARLOT),       NAME(FE_SOUND_ENGAGE_PHONE), NAME(FE_SOUND_ENGAGE_DPAD), NAME(FE_SOUND_ENGAGE_SMS),
    NAME(FE_SOUND_SMS_POPUP),    NAME(FE_SOUND_EXHAUST),      NAME(FE_SOUND_TURBO),    NAME(FE_SOUND_NOS),
    NAME(FE_SOUND_TIRES),        NAME(FE_SOUND_TRANSMMITION), NAME(FE_SOUND_CARPARTS), NAME(FE_SOUND_CARSEL),
    NAME(FE_SOUND_ROTATION_1),   NAME(FE_SOUND_ROTATION_2),   NAME(FE_SOUND_ROTATION_3),
};
#undef NAME

namespace
{

// One row of 27 schemes per event; -1 none.
struct SoundTable
{
    int8_t Ids[FE_SOUND_EVENT_COUNT][FE_SOUND_SCHEME_COUNT];

    // Schemes 0-25 of a row take the value.
    void Row(int event, int id)
    {
        // The last scheme, 26, is left out and keeps its -1 unless it is set by hand, as events 14
        // to 16 do.
        for (int s = 0; s < FE_SOUND_SCHEME_COUNT - 1; s++)
            Ids[event][s] = (int8_t)id;
    }

    SoundTable()
    {
        // Everything starts at -1, and a Row call must come before the single entries of the same
        // event, or it would overwrite them. Event 4, for instance, gets 2 in schemes 0 to 25,
        // then 8, 41 and 70 in schemes 1, 11 and 23.
        for (auto &row : Ids)
            for (int8_t &id : row)
                id = -1;
        Row(1, 10);
        Row(2, 10);
        Row(4, 2);
        Ids[4][1] = 8, Ids[4][11] = 41, Ids[4][23] = 70;
        Row(5, 3);
        Ids[5][1] = 9, Ids[5][11] = 42, Ids[5][23] = 69;
        Row(6, 0);
        Ids[6][10] = 39;
        Row(7, 1);
        Ids[7][10] = 40;
        Row(8, 4);
        Row(9, 6);
        Row(10, 5);
        Ids[11][13] = 14, Ids[11][14] = 15, Ids[11][15] = 16, Ids[11][16] = 13;
        Row(13, 50);
        Ids[13][10] = 38;
        Ids[13][17] = 49, Ids[13][18] = 51, Ids[13][19] = 52, Ids[13][20] = 54, Ids[13][21] = 53;
        for (int e = 14; e <= 16; e++)
            Ids[e][24] = 63, Ids[e][25] = 64, Ids[e][26] = 65;
        Row(17, 2);
        Row(18, 3);
        Row(19, 7);
    }
};

const SoundTable sTable;

} // namespace

int FEngGetSoundId(int event, int scheme)
{
    // Events and schemes arrive as plain ints, so both are checked before they index the table.
    if (event < 0 || event >= FE_SOUND_EVENT_COUNT || scheme < 0 || scheme >= FE_SOUND_SCHEME_COUNT)
        return -1;
    return sTable.Ids[event][scheme];
}

void FEPlaySoundId(int id)
{
    if (id != -1)
        PlayFrontEndSound(id);
}

void InstallCarRenderSoundLinks() { gCarRenderSoundLinks.PlayFrontEndSound = FEPlaySoundId; }

void FEngPlaySound(FEPackage *, int event, int scheme)
{
    // The package has no influence here: the result is the same as FEngPlaySoundEvent.
    FEPlaySoundId(FEngGetSoundId(event, scheme));
}

void FEngPlaySoundEvent(int event, int scheme)
{
    FEPlaySoundId(FEngGetSoundId(event, scheme));
}

void FEngPlaySoundScheme0(FEPackage *package, int event)
{
    FEngPlaySound(package, event, FE_SOUND_GENERIC);
}

int FESoundEventNoUpDown(int event, bool backAllowed)
{
    if (event == FE_SOUND_UP || event == FE_SOUND_DOWN)
        return 0;
    if (event == FE_SOUND_BACK && !backAllowed)
        return 0;
    return event;
}

int FESoundEventNoLeftRight(int event)
{
    return event == FE_SOUND_LEFT || event == FE_SOUND_RIGHT ? 0 : event;
}

int FESoundEventBackOnly(int event)
{
    return event == FE_SOUND_BACK ? event : 0;
}

int FESoundEventFilterNoMoves(int event)
{
    // This relies on left, right, up and down being consecutive values, 4 to 7.
    return event >= FE_SOUND_LEFT && event <= FE_SOUND_DOWN ? 0 : event;
}
