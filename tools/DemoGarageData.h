#pragma once
// The demo's garage tables of the career database: four sponsors (with their names in the
// string pool), the 86 unlock categories with prices, and the six extra cars.
class ChunkWriter;

// The sponsor names, in table order (each also names a preset ride).
extern const char *const kDemoSponsorNames[4];

// Appends the sub-chunks inside the open career database container.
void AppendDemoCareerGarageTables(ChunkWriter &w);
