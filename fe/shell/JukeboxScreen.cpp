/*
 * Shows the playlist slots of profile 0 as list entries and lets the player reorder them, change
 * their play modes and play a track. The entries are a working copy beside the profile's bytes: a
 * move or a mode change is made in the entry, written to the profile and then passed on through
 * MusicPlaylistChanged. Pad and mouse input meet in NotificationMessage and HandleMouse, which
 * call the same edit methods. GrabMode decides whether up and down move the selection or the
 * selected slot itself. After an entry changes, RebuildRows has to run, since the rows hold
 * printed text only.
 */
#include "fe/shell/JukeboxScreen.h"

#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "audio/AudioOptions.h"
#include "audio/music/MusicPathController.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/FESounds.h"
#include "feng/text/LocalisedText.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace
{
// Indexed by the mode value that is stored in the profile, so reordering these would relabel saved
// slots.
const uint32_t kPlayModeLabels[JUKEBOX_PLAY_MODES] = {0x9CCE9F86u, 0x5278C50Bu, 0x5C1B351Cu, 0x9CCE64C4u};

// ReadSlot and WriteSlot step through the profile's bytes by the size of this record, so the
// record and the stored block must keep matching sizes.
static_assert(sizeof(JukeboxTrackSetting) * JUKEBOX_SLOTS == PROFILE_JUKEBOX_PLAYLIST_SIZE,
              "the playlist holds three slots");

// The profile's three playlist slots, in play order (copied: the profile's bytes need not be
// aligned for the record).
JukeboxTrackSetting ReadSlot(int s)
{
    JukeboxTrackSetting slot;
    std::memcpy(&slot, TheFEDatabase.Profiles[0].JukeboxPlaylist + s * sizeof(slot), sizeof(slot));
    return slot;
}

// Writes the whole record, so a caller that changes one field reads the slot first and keeps the
// rest. The slot number is not checked here; it must be 0 to 2.
void WriteSlot(int s, const JukeboxTrackSetting &slot)
{
    std::memcpy(TheFEDatabase.Profiles[0].JukeboxPlaylist + s * sizeof(slot), &slot, sizeof(slot));
}

// Cuts the text to fit and ends it with a zero in every case; a null text gives an empty string.
void CopyText(char *out, int size, const char *text)
{
    std::snprintf(out, (size_t)size, "%s", text != nullptr ? text : "");
}

// The slot's play mode label as text: the language's text of the mode, the fallback's when the
// language has none, cut to 16 characters.
void ModeText(char *out, int mode)
{
    const uint32_t label = JukeboxPlayModeLabel(mode);
    const char *text = label != 0 ? FindLanguageString(label) : nullptr;
    // The fallback may be missing as well; CopyText then turns the null into an empty text.
    if (text == nullptr)
        text = FindLanguageString(LANGUAGE_FALLBACK_LABEL);
    CopyText(out, JUKEBOX_MODE_TEXT, text);
}

// Pads to two digits: 3 gives "03" and 12 gives "12". The buffer must hold 8 characters.
void Numbered(char *out, int n)
{
    std::snprintf(out, 8, n >= 10 ? "%d" : "0%d", n);
}

// The text goes in as an argument, never as the format, so a percent sign in a title prints as it
// is.
void PrintRow(FEObject *object, const char *text)
{
    if (object != nullptr)
        FEngPrintfObject(object, "%s", text);
}

void MusicPlaylistChanged()
{
    UpdateJukeboxPlaylist();
}

void PlayTableSound(int event, int scheme)
{
    PlayFrontEndSound(GetFrontEndSoundId(event, scheme));
}

// Finds an object by its numbered name, hashed in upper case. An object of another type counts as
// missing, so callers get either null or the type they asked for.
FEObject *RowObject(const char *package, const char *format, int n, uint32_t type)
{
    char name[32];
    std::snprintf(name, sizeof(name), format, n);
    FEObject *o = FEngFindObject(package, FEHashUpper(name));
    return o != nullptr && o->Type == type ? o : nullptr;
}

FEObject *TypedObject(const char *package, uint32_t hash, uint32_t type)
{
    FEObject *o = FEngFindObject(package, hash);
    return o != nullptr && o->Type == type ? o : nullptr;
}
} // namespace

uint32_t JukeboxPlayModeLabel(int mode)
{
    return mode >= 0 && mode < JUKEBOX_PLAY_MODES ? kPlayModeLabels[mode] : 0;
}

int JukeboxCyclePlayMode(int mode, int direction)
{
    const int m = mode >= 0 && mode < JUKEBOX_PLAY_MODES ? mode : 0;
    // Left adds 3 instead of subtracting 1, which keeps the sum from going negative: mode 0 gives
    // 3 % 4 = 3. Right from mode 3 gives 4 % 4 = 0. A mode out of range is taken as 0 first.
    return (m + (direction < 0 ? JUKEBOX_PLAY_MODES - 1 : 1)) % JUKEBOX_PLAY_MODES;
}

// Walks the rows and the entries side by side from the first visible entry. Rows are fixed places
// on the screen and entries pass through them, so each call prints every row afresh; with three
// entries from the top, the fourth row is hidden.
void JukeboxList::RebuildRows()
{
    ScrollerDatumNode *e = FirstVisible;
    for (FEHighlightGroup *group = RowHead; group != nullptr; group = group->Next)
    {
        JukeboxRow *row = (JukeboxRow *)group;
        if (e == nullptr)
        {
            row->Hide();
            continue;
        }
        const JukeboxDatum *slot = (const JukeboxDatum *)e;
        row->Show();
        PrintRow(row->NumberText, slot->Number);
        PrintRow(row->TitleText, slot->Title);
        PrintRow(row->ArtistText, slot->Artist);
        PrintRow(row->AlbumText, slot->Album);
        PrintRow(row->ModeText, slot->ModeText);
        e = e->Next;
    }
}

ZJTraxScreen::ZJTraxScreen(const FEScreenCreateData *data)
    : MenuScreen(data), List(PackageName, "Scroll_Area", "ScrollBar", true, false, false, true)
{
    ModeLabel = TypedObject(PackageName, JUKEBOX_MODE_OBJECT, FE_OBJECT_STRING);
    ArrowUp = TypedObject(PackageName, JUKEBOX_ARROW_UP, FE_OBJECT_IMAGE);
    ArrowDown = TypedObject(PackageName, JUKEBOX_ARROW_DOWN, FE_OBJECT_IMAGE);
    LTriggerIcon = TypedObject(PackageName, JUKEBOX_LTRIGGER_ICON, FE_OBJECT_IMAGE);
    RTriggerIcon = TypedObject(PackageName, JUKEBOX_RTRIGGER_ICON, FE_OBJECT_IMAGE);
    for (int n = 0; n < RowCount; n++)
    {
        FEngSetObjectScript(FEngFindObject(PackageName, JUKEBOX_ROW_NUMBER + (uint32_t)n), "static", true);
        // Only the first three rows have their arrows reset, as there are three slots for four
        // rows. Here n counts from 0, while the row names in BuildList count from 1.
        if (n < JUKEBOX_SLOTS)
        {
            FEngSetObjectScript(FEngFindObject(PackageName, JUKEBOX_ROW_LEFT_ARROW + (uint32_t)n), "Static", true);
            FEngSetObjectScript(FEngFindObject(PackageName, JUKEBOX_ROW_RIGHT_ARROW + (uint32_t)n), "Static", true);
        }
    }
    UpdateModeLabel();
    BuildList();
}

void ZJTraxScreen::UpdateModeLabel()
{
    const int mode = gSndAudioOptions.PlaybackMode;
    FEngSetLanguageHash(ModeLabel, mode == 0 ? JUKEBOX_LABEL_MODE_0 : mode == 1 ? JUKEBOX_LABEL_MODE_1 : 0u);
}

// Makes the four rows first, then one entry for each slot, and draws once both are in the list.
void ZJTraxScreen::BuildList()
{
    for (int n = 1; n <= RowCount; n++)
    {
        JukeboxRow *row = new JukeboxRow();
        row->LeftArrow = RowObject(PackageName, "Left_arrow_%d", n, FE_OBJECT_IMAGE);
        row->RightArrow = RowObject(PackageName, "Right_arrow_%d", n, FE_OBJECT_IMAGE);
        row->NumberText = TypedObject(PackageName, JUKEBOX_ROW_NUMBER + (uint32_t)(n - 1), FE_OBJECT_STRING);
        row->TitleText = RowObject(PackageName, "TRACK_TITLE_%d", n, FE_OBJECT_STRING);
        row->ArtistText = RowObject(PackageName, "TRACK_ARTIST_%d", n, FE_OBJECT_STRING);
        row->AlbumText = RowObject(PackageName, "TRACK_ALBUM_%d", n, FE_OBJECT_STRING);
        row->ModeText = RowObject(PackageName, "TRACK_MODE_%d", n, FE_OBJECT_STRING);
        for (FEObject *o : {row->LeftArrow, row->RightArrow, row->NumberText, row->TitleText, row->ArtistText,
                            row->AlbumText, row->ModeText})
            row->AddMember(o);
        // The backing is kept as Main and not added as a member; HandleMouse uses it as the row's
        // click area.
        row->Main = RowObject(PackageName, "TRACK_BACKING_%d", n, FE_OBJECT_IMAGE);
        List.AddItem(row);
        row->BoxX = -283.0f;
        // The boxes are measured from the screen's centre, 80 apart and 70 high: row 1 spans -135
        // to -65 and row 4 spans 105 to 175. HandleMouse shifts the mouse to the same origin
        // before it compares.
        row->BoxY = 80.0f * (float)(n - 1) - 135.0f;
        row->BoxWidth = 540.0f;
        row->BoxHeight = 70.0f;
    }
    for (int s = 0; s < JUKEBOX_SLOTS; s++)
    {
        const JukeboxTrackSetting setting = ReadSlot(s);
        void *memory = bMallocTagged((int)sizeof(JukeboxDatum), "JukeboxDatum", __LINE__, 0);
        // Without memory the list stays shorter. Release stops at the last entry, so the slots
        // after it keep what the profile holds.
        if (memory == nullptr)
            break;
        JukeboxDatum *slot = new (memory) JukeboxDatum();
        Numbered(slot->Number, s + 1);
        // A loaded profile may name a track the table does not have: the slot shows no title.
        const int track = setting.TrackIndex;
        const bool known = track >= 0 && track < MUSIC_JUKEBOX_TRACKS;
        CopyText(slot->Title, JUKEBOX_TRACK_TEXT, known ? kJukeboxTracks[track].Title : "");
        CopyText(slot->Artist, JUKEBOX_TRACK_TEXT, known ? kJukeboxTracks[track].Artist : "");
        CopyText(slot->Album, JUKEBOX_TRACK_TEXT, known ? kJukeboxTracks[track].Album : "");
        // A stored mode beyond the last one is shown as mode 0, so the label and later steps start
        // from a valid value.
        slot->Mode = setting.Mode < JUKEBOX_PLAY_MODES ? setting.Mode : 0;
        ModeText(slot->ModeText, slot->Mode);
        // The index is kept even when the track is unknown, so Release writes the same value back
        // instead of losing it.
        slot->TrackIndex = track;
        CopyText(slot->Text, FE_SCROLLER_TEXT, slot->Title);
        List.AddEntry(slot);
    }
    List.RebuildRows();
    List.RefreshRowsEnabled();
    if (List.HasArea)
        List.UpdateScrollBar();
    UpdateArrows();
}

// Stops at both ends of the list without wrapping, and returns before the sound, so a press that
// selects nothing stays silent.
void ZJTraxScreen::SelectStep(int direction)
{
    if (List.CurrentEntry == nullptr)
        return;
    if (direction < 0 && List.CurrentEntry == List.EntryHead)
        return;
    if (direction > 0 && List.IsCurrentLast())
        return;
    if (direction < 0)
        List.SelectPrev();
    else
        List.SelectNext();
    FEngPlaySoundEvent(direction < 0 ? FE_SOUND_UP : FE_SOUND_DOWN, SoundScheme);
}

// The slots in the list's order go back to the profile: each with its track and play mode.
void ZJTraxScreen::Release(bool end)
{
    // True when the player drops the slot. MoveGrabbed passes false to save the new order while
    // the slot stays grabbed.
    if (end)
    {
        if (JukeboxRow *row = RowOf(List.CurrentEntry))
            FEngSetObjectScript(row->NumberText, "UnGrab", true);
        GrabMode = 0;
    }
    const ScrollerDatumNode *e = List.EntryHead;
    for (int s = 0; s < JUKEBOX_SLOTS && e != nullptr; s++, e = e->Next)
    {
        const JukeboxDatum *item = (const JukeboxDatum *)e;
        // The place in the list becomes the slot number: an entry moved from third to first is now
        // written to slot 0. Reading the slot first keeps the record's other bytes.
        JukeboxTrackSetting slot = ReadSlot(s);
        slot.TrackIndex = item->TrackIndex;
        slot.Mode = item->Mode;
        WriteSlot(s, slot);
    }
}

// Only marks the row and sets the mode; the order changes later, in MoveGrabbed.
void ZJTraxScreen::Grab()
{
    if (JukeboxRow *row = RowOf(List.CurrentEntry))
        FEngSetObjectScript(row->NumberText, "Grab", true);
    GrabMode = 1;
}

void ZJTraxScreen::MoveGrabbed(int direction)
{
    FEngPlaySoundEvent(direction < 0 ? FE_SOUND_UP : FE_SOUND_DOWN, SoundScheme);
    // Taken before the move, because RowOf answers for the place the entry has at the time of the
    // call.
    JukeboxRow *oldRow = RowOf(List.CurrentEntry);
    if (!List.MoveItem(direction, false))
        return;
    // The numbers are stored as text in the entries and would travel with them, so they are dealt
    // out again from 1 in the new order.
    int n = 1;
    for (ScrollerDatumNode *e = List.EntryHead; e != nullptr; e = e->Next, n++)
        Numbered(((JukeboxDatum *)e)->Number, n);
    List.RebuildRows();
    if (List.HasArea)
        List.UpdateScrollBar();
    JukeboxRow *newRow = RowOf(List.CurrentEntry);
    // The grabbed look belongs to a row, not to the entry, so it has to follow the entry when that
    // lands in another row.
    if (newRow != oldRow)
    {
        if (newRow != nullptr)
            FEngSetObjectScript(newRow->NumberText, "Grab", true);
        if (oldRow != nullptr)
            FEngSetObjectScript(oldRow->NumberText, "UnGrab", true);
    }
    // The profile gets the new order before the music's playlist is updated.
    Release(false);
    MusicPlaylistChanged();
}

void ZJTraxScreen::ChangePlayMode(uint32_t message)
{
    JukeboxDatum *item = Current();
    if (item == nullptr)
        return;
    // The item's slot by its track; the third when no slot has it.
    int slotIndex = JUKEBOX_SLOTS - 1;
    for (int s = 0; s < JUKEBOX_SLOTS; s++)
        if (ReadSlot(s).TrackIndex == item->TrackIndex)
        {
            slotIndex = s;
            break;
        }
    JukeboxRow *row = RowOf(item);
    const bool left = message == FE_PAD_LEFT;
    if (row != nullptr)
        FEngSetObjectScript(left ? row->LeftArrow : row->RightArrow, "Blink", true);
    const int mode = JukeboxCyclePlayMode(item->Mode, left ? -1 : 1);
    PlayTableSound(left ? FE_SOUND_LEFT : FE_SOUND_RIGHT, FE_SOUND_TOGGLE);
    // Both copies get the new mode. If the entry kept the old one, the next Release would write it
    // back over the profile's slot.
    JukeboxTrackSetting slot = ReadSlot(slotIndex);
    slot.Mode = (uint8_t)mode;
    WriteSlot(slotIndex, slot);
    item->Mode = (uint8_t)mode;
    ModeText(item->ModeText, mode);
    List.RebuildRows();
    if (List.HasArea)
        List.UpdateScrollBar();
    MusicPlaylistChanged();
}

void ZJTraxScreen::ToggleMode(uint32_t message)
{
    if (message == FE_PAD_LTRIGGER)
        PlayTableSound(FE_SOUND_LTRIGGER, FE_SOUND_GENERIC);
    else if (message == FE_PAD_RTRIGGER)
        PlayTableSound(FE_SOUND_RTRIGGER, FE_SOUND_GENERIC);
    // Both triggers do the same flip and differ only in sound. Any value other than 0 goes to 0.
    gSndAudioOptions.PlaybackMode = gSndAudioOptions.PlaybackMode == 0 ? 1 : 0;
    UpdateModeLabel();
    MusicPlaylistChanged();
}

void ZJTraxScreen::UpdateArrows()
{
    // An empty list counts as being at both ends, so both arrows are hidden.
    const bool first = List.CurrentEntry == nullptr || List.CurrentEntry == List.EntryHead;
    const bool last = List.CurrentEntry == nullptr || List.IsCurrentLast();
    if (first)
        FEngHideObject(ArrowUp);
    else
        FEngShowObject(ArrowUp);
    if (last)
        FEngHideObject(ArrowDown);
    else
        FEngShowObject(ArrowDown);
}

// Tries the targets in order and stops at the first that acts: the trigger icons, the places next
// to a grabbed row, then the parts of the visible rows.
void ZJTraxScreen::HandleMouse()
{
    if (FEngIsMouseClickOver(LTriggerIcon))
    {
        ToggleMode(FE_PAD_LTRIGGER);
        return;
    }
    if (FEngIsMouseClickOver(RTriggerIcon))
    {
        ToggleMode(FE_PAD_RTRIGGER);
        return;
    }
    float x = 0.0f, y = 0.0f;
    FEngGetMousePos(&x, &y);
    x -= 320.0f;
    y -= 240.0f;
    JukeboxRow *grabbed = GrabMode ? RowOf(List.CurrentEntry) : nullptr;
    if (grabbed != nullptr && x >= -1000.0f && x <= 1000.0f)
    {
        const float top = grabbed->BoxY, bottom = grabbed->BoxY + grabbed->BoxHeight;
        // The strips above and below are 80 high, the distance between rows, so a click there
        // moves the slot one place. For row 2, which spans -55 to 15, y from -135 to just under
        // -55 moves it up, and y above 15 up to 95 moves it down.
        if (y >= top - 80.0f && y < top)
        {
            MoveGrabbed(-1);
            return;
        }
        if (y > bottom && y <= bottom + 80.0f)
        {
            MoveGrabbed(1);
            return;
        }
    }
    // The list gets the mouse only while nothing is grabbed. ChangePlayMode below works on the
    // current entry, not on the row that was clicked.
    if (!GrabMode)
        List.HandleMouse();
    ScrollerDatumNode *e = List.FirstVisible;
    // Stops when the entries run out, so a hidden row without an entry is not tested.
    for (FEHighlightGroup *group = List.RowHead; group != nullptr && e != nullptr; group = group->Next, e = e->Next)
    {
        JukeboxRow *row = (JukeboxRow *)group;
        if (FEngIsMouseClickOver(row->LeftArrow))
            ChangePlayMode(FE_PAD_LEFT);
        else if (FEngIsMouseClickOver(row->RightArrow))
            ChangePlayMode(FE_PAD_RIGHT);
        else if (FEngIsMouseClickOver(row->Main))
            FEngSendMessageToPackage(FE_BUTTON_PRESSED, PackageName);
        else
            continue;
        // Reached only after a hit, since a miss continues with the next row; one click sets off
        // one action.
        break;
    }
}

void ZJTraxScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_BUTTON_PRESSED:
    case FE_PAD_ACCEPT:
        if (Current() != nullptr && TheAudioManager != nullptr)
            TheAudioManager->PlayJukeboxTrack(Current()->TrackIndex);
        FEngPlaySoundEvent(FE_SOUND_SELECT, SoundScheme);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        if (List.CurrentRow != nullptr)
            List.CurrentRow->SetScript("Highlight", nullptr);
        break;
    case FE_PAD_LTRIGGER:
    case FE_PAD_RTRIGGER:
        ToggleMode(message);
        break;
    case FE_PAD_UP:
    case FE_PAD_DOWN:
        if (GrabMode)
            MoveGrabbed(message == FE_PAD_UP ? -1 : 1);
        else
            SelectStep(message == FE_PAD_UP ? -1 : 1);
        break;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        ChangePlayMode(message);
        break;
    // Leaving needs no Release: each move and each mode change has already been written to the
    // profile.
    case FE_PAD_BACK:
        MusicPlaylistChanged();
        FEngPlaySoundEvent(FE_SOUND_BACK, SoundScheme);
        FEngSwitchPackage(PackageName, JUKEBOX_RETURN_PACKAGE, nullptr);
        if (TheAudioManager != nullptr)
            TheAudioManager->StopMusic(-1);
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        HandleMouse();
        break;
    // The same message grabs and drops, depending on GrabMode.
    case JUKEBOX_MESSAGE_GRAB:
        if (GrabMode)
            Release(true);
        else
            Grab();
        FEngPlaySoundEvent(FE_SOUND_SELECT, SoundScheme);
        break;
    case FE_MESSAGE_TICK:
        if (List.CurrentRow != nullptr)
            for (int i = 0; i < List.CurrentRow->MemberCount; i++)
                FEngSetObjectScript(List.CurrentRow->Members[i], "Highlight", false);
        // Refreshed on every tick, so the methods that move the selection need not update the
        // arrows themselves.
        UpdateArrows();
        break;
    default:
        break;
    }
}

MenuScreen *CreateZJTraxScreen(const FEScreenCreateData *data)
{
    return new ZJTraxScreen(data);
}
