#pragma once
// What the car sound states read of the engine tables: the engine rows (by
// engine id x 4 + engine tier; the first word names the engine set), the
// engine set records (the alternate-bank word and the index of the set's extra
// record) and the extra records.
// STAND-IN: the engine files' tables replace these; until then every row and
// every set index answer one default engine set, and tests install their own.

#include <cstdint>

struct EngineRow
{
    int32_t SetIndex;
};

struct EngineSetRecord
{
    int32_t AlternateBank;
    int32_t ExtraIndex;
};

struct EngineExtraRecord
{
    int32_t Id;
};

struct EngineTables
{
    const EngineRow *Rows;
    int32_t RowCount;
    const EngineSetRecord *Sets;
    int32_t SetCount;
    const EngineExtraRecord *Extras;
    int32_t ExtraCount;
};

// Installs tables (null: back to the default engine set for everything).
void SetEngineTables(const EngineTables *tables);
// A row, set or extra record by index; null out of range of installed tables.
const EngineRow *GetEngineRow(int index);
const EngineSetRecord *GetEngineSet(int index);
const EngineExtraRecord *GetEngineExtra(int index);
