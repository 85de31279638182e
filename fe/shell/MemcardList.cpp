/*
 * Fills the save list from the manager's entries and turns pad input into a choice. The
 * constructor sets the labels from the shared gMemcardRequest and calls BuildList, which makes the
 * fixed rows and copies the saves into list entries. RebuildRows then prints the entries, from the
 * first visible one on, into the rows. Accept gives the current entry's name to the manager's main
 * screen, and back queues a close message; both ways the memory-card screen pops this package, not
 * the list itself.
 */
#include "fe/shell/MemcardList.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"

#include <cstdio>
#include <initializer_list>
#include <new>

// Finds the object of row n by the hash of its numbered name, so "option_name_%d" with n = 3 looks
// up "option_name_3". An object of another type counts as missing and gives null.
static FEObject *RowObject(const char *package, const char *format, int n, uint32_t type)
{
    char name[32];
    std::snprintf(name, sizeof(name), format, n);
    FEObject *o = FEngFindObject(package, FEHashUpper(name));
    return o != nullptr && o->Type == type ? o : nullptr;
}

// The text goes through "%s", so a percent sign in a save's name is printed as it is and not read
// as a format. A row without this cell is skipped.
static void PrintCell(FEObject *object, const char *text)
{
    if (object != nullptr)
        FEngPrintfObject(object, "%s", text);
}

void MemcardScrollList::RebuildRows()
{
    // Rows and entries are walked side by side; once the entries run out, e stays null and each
    // row left is hidden. With 3 entries from the first visible one and 8 rows, rows 4 to 8 hide.
    ScrollerDatumNode *e = FirstVisible;
    for (FEHighlightGroup *group = RowHead; group != nullptr; group = group->Next)
    {
        MemcardListRow *row = (MemcardListRow *)group;
        if (e == nullptr)
        {
            row->Hide();
            continue;
        }
        const MemcardListDatum *entry = (const MemcardListDatum *)e;
        row->Show();
        PrintCell(row->NameText, entry->Text);
        PrintCell(row->DataText, entry->Data);
        e = e->Next;
    }
}

FEPkgMemcardList::FEPkgMemcardList(const FEScreenCreateData *data)
    : MenuScreen(data), List(PackageName, nullptr, "ScrollBar", true, false, false, true)
{
    for (uint32_t hidden : {MEMCARD_LIST_HIDDEN_A, MEMCARD_LIST_HIDDEN_B})
        FEngHide(PackageName, hidden);
    // The title and the action are chosen separately: a load gets the choose title, a delete the
    // other title with the delete action, and any further kind the other title with the load
    // action.
    const uint32_t kind = gMemcardRequest.Operation & MEMCARD_KIND_MASK;
    FEngSetStringLabel(PackageName, MEMCARD_LIST_TITLE_OBJECT,
                       kind == MEMCARD_KIND_LOAD ? MEMCARD_LIST_TITLE_CHOOSE : MEMCARD_LIST_TITLE_OTHER);
    char name[MEMCARD_ENTRY_NAME] = {};
    if (TheFEDatabase.Profiles[0].IsNamed())
        TheFEDatabase.Profiles[0].CopyName(name, (int)sizeof(name));
    FEngPrintf(PackageName, MEMCARD_LIST_PROFILE_OBJECT, "%s", name);
    const uint32_t action = kind == MEMCARD_KIND_DELETE ? MEMCARD_LIST_ACTION_DELETE : MEMCARD_LIST_ACTION_LOAD;
    FEngSetStringLabelByName(PackageName, "Create_Button", action);
    FEngSetStringLabel(PackageName, MEMCARD_LIST_ACTION_OBJECT, action);
    BuildList();
}

void FEPkgMemcardList::BuildList()
{
    for (int n = 1; n <= MEMCARD_LIST_ROWS; n++)
    {
        MemcardListRow *row = new MemcardListRow();
        row->NameText = RowObject(PackageName, "option_name_%d", n, FE_OBJECT_STRING);
        row->DataText = RowObject(PackageName, "option_data_%d", n, FE_OBJECT_STRING);
        row->AddMember(row->NameText);
        row->AddMember(row->DataText);
        row->Main = RowObject(PackageName, "option_backing_%d", n, FE_OBJECT_IMAGE);
        List.AddItem(row);
    }
    const MemcardManager *m = gMemcardManager;
    const int count = m != nullptr ? m->EntryCount : 0;
    // The index stops at the manager's count and at the array's size, whichever comes first. When
    // an allocation fails, the list keeps the entries added so far.
    for (int i = 0; i < count && i < MEMCARD_MAX_ENTRIES; i++)
    {
        void *memory = bMallocTagged((int)sizeof(MemcardListDatum), "MemcardListDatum", __LINE__, 0);
        if (memory == nullptr)
            break;
        MemcardListDatum *entry = new (memory) MemcardListDatum();
        // The precision limits how much of the source is read, so a name that fills its array
        // without a terminator is not read past its end.
        std::snprintf(entry->Text, sizeof(entry->Text), "%.*s", MEMCARD_ENTRY_NAME - 1, m->Entries[i].Name);
        std::snprintf(entry->Data, sizeof(entry->Data), "%.*s", MEMCARD_ENTRY_NAME - 1, m->Entries[i].Text);
        List.AddEntry(entry);
    }
    // These follow the adding of rows and entries because they work from both.
    List.RebuildRows();
    List.RefreshRowsEnabled();
    List.UpdateScrollBar();
}

bool FEPkgMemcardList::AcceptRow(const MemcardListRow *row)
{
    // The row is only a place on the screen; the entry it shows now has to be looked up, as it
    // depends on the scrolling.
    const ScrollerDatumNode *entry = row != nullptr ? List.EntryOfRow(row) : nullptr;
    MemoryCardMainMenu *screen = gMemcardManager != nullptr ? gMemcardManager->MainScreen : nullptr;
    if (entry == nullptr || screen == nullptr)
        return false;
    // The select sound first: the choice closes this list, and this screen with it.
    FEngPlaySoundEvent(FE_SOUND_SELECT, SoundScheme);
    screen->ChooseProfile(entry->Text);
    return true;
}

void FEPkgMemcardList::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_PAD_UP:
        // The sound and the scroll bar follow only a move that took place; at an end where the
        // selection stays, nothing happens.
        if (List.SelectPrev())
        {
            FEngPlaySoundEvent(FE_SOUND_UP, SoundScheme);
            List.UpdateScrollBar();
        }
        break;
    case FE_PAD_DOWN:
        if (List.SelectNext())
        {
            FEngPlaySoundEvent(FE_SOUND_DOWN, SoundScheme);
            List.UpdateScrollBar();
        }
        break;
    case FE_PAD_ACCEPT:
        // A list without rows (no save entry got one) takes no accept; an accepted row closes
        // the list, so nothing of this screen is touched after it.
        if (!AcceptRow((const MemcardListRow *)List.CurrentRow))
            FEngPlaySoundEvent(FE_SOUND_WRONG, SoundScheme);
        return;
    case FE_PAD_BACK:
    {
        // The screen that opened the list closes it.
        FEngPlaySoundEvent(FE_SOUND_BACK, SoundScheme);
        const char *owner = gMemcardRequest.MemcardPackage != nullptr ? gMemcardRequest.MemcardPackage
                                                                      : MEMCARD_MAIN_PACKAGE;
        FEngQueuePackageMessage(MEMCARD_MSG_CLOSE_LIST, owner, 0);
        break;
    }
    default:
        break;
    }
}

MenuScreen *CreateFEPkgMemcardList(const FEScreenCreateData *data)
{
    return new FEPkgMemcardList(data);
}
