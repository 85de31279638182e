#include "audio/cars/EngineTables.h"

// STAND-IN: the engine files' tables replace the one default engine set.
static const EngineRow kDefaultRow = {0};
static const EngineSetRecord kDefaultSet = {0, 0};
static const EngineExtraRecord kDefaultExtra = {0};
static const EngineTables *sTables;

void SetEngineTables(const EngineTables *tables)
{
    sTables = tables;
}

const EngineRow *GetEngineRow(int index)
{
    if (sTables == nullptr) return &kDefaultRow;
    return index >= 0 && index < sTables->RowCount ? &sTables->Rows[index] : nullptr;
}

const EngineSetRecord *GetEngineSet(int index)
{
    if (sTables == nullptr) return &kDefaultSet;
    return index >= 0 && index < sTables->SetCount ? &sTables->Sets[index] : nullptr;
}

const EngineExtraRecord *GetEngineExtra(int index)
{
    if (sTables == nullptr) return &kDefaultExtra;
    return index >= 0 && index < sTables->ExtraCount ? &sTables->Extras[index] : nullptr;
}
