#pragma once
// The demo's garage tables of the career database: four sponsors (with their names in the
// string pool), the 86 unlock categories with prices, and the six extra cars.
#include "fe/career/CareerDatabaseRecords.h"
#include "tools/CareerDatabaseWriter.h"

#include <vector>

class ChunkWriter;

// The sponsor names, in table order (each also names a preset ride).
extern const char *const kDemoSponsorNames[4];

// The sponsor records, their names added to the pool.
std::vector<SponsorRecord> BuildDemoSponsors(CareerStringPool &pool);
// Appends the unlock categories, the extra cars and the magazines inside the open career database
// container.
void AppendDemoCareerGarageTables(ChunkWriter &w);
