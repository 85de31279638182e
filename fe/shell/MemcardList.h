#pragma once
// The save list of the memory-card flow ("MC_List.fng"): eight rows over the manager's save
// entries, each row a name and a second text, a scroll bar following the current entry, a title
// and an action label by what the list was opened for (a load or a delete). Accept hands the
// current row's name to the memory-card screen that opened the list; back closes the list.
#include <cstdint>

#include "fe/shell/MemoryCardScreens.h"
#include "feng/widgets/FEScrollList.h"

enum : uint32_t
{
    MEMCARD_LIST_TITLE_OBJECT = 0x001335F0u,
    MEMCARD_LIST_TITLE_CHOOSE = 0x4754130Eu,  // the list chooses a save to load
    MEMCARD_LIST_TITLE_OTHER = 0x424D7A17u,
    MEMCARD_LIST_PROFILE_OBJECT = 0xEB406FECu, // the profile's name
    MEMCARD_LIST_ACTION_OBJECT = 0x426C7B4Du,
    MEMCARD_LIST_ACTION_LOAD = 0x0018ECFFu,
    MEMCARD_LIST_ACTION_DELETE = 0x56B00632u,
    MEMCARD_LIST_HIDDEN_A = 0x44496A02u,
    MEMCARD_LIST_HIDDEN_B = 0x44496A03u,
};

// A save entry as a row shows it: the name (the datum's text) and its second text.
struct MemcardListDatum : ScrollerDatumNode
{
    char Data[MEMCARD_ENTRY_NAME];
};

// A row: the name, the second text and the backing.
struct MemcardListRow : FEHighlightGroup
{
    FEObject *NameText = nullptr;
    FEObject *DataText = nullptr;
};

class MemcardScrollList : public FEScrollList
{
  public:
    using FEScrollList::FEScrollList;
    // Prints each shown entry's two cells into its row; rows past the entries are hidden.
    void RebuildRows() override;
};

class FEPkgMemcardList : public MenuScreen
{
  public:
    explicit FEPkgMemcardList(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // The entries of the manager, in its order, from the first row on.
    void BuildList();
    // Hands the row's name (its first cell, never the second) to the current memory-card
    // screen; false when there is no row or no screen to take it. The screen that takes it
    // closes this list: when true, this screen is gone, and nothing of it may be used after.
    bool AcceptRow(const MemcardListRow *row);

    MemcardScrollList List;
};

MenuScreen *CreateFEPkgMemcardList(const FEScreenCreateData *data);
