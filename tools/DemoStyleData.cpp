/*
 * Turns a readable table of 39 style moments into a packed chunk and supplies the HUD texts that
 * go with them. Records and texts are joined by the hash of the moment's name: the record stores
 * it and the language string is filed under it, so renaming a moment means changing both tables.
 * One writer packs the records for both uses, appending to a chunk tree and filling the loader's
 * own buffer. The loader passes its chunk to the loading code and hands the same chunk back for
 * unloading when it is destroyed.
 */
#include "tools/DemoStyleData.h"

#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "race/style/StyleMoment.h"
#include "tools/ChunkWriter.h"
#include "tools/LanguageWriter.h"

#include <cstring>

// Race-kind masks.
static const uint8_t kRaces = 1 | 8 | 16 | 32 | 64;  // every race but drift and drag
static const uint8_t kDrift = 4;
// All seven bits: the 0x79 of kRaces plus drag (2) and drift (4).
static const uint8_t kAll = 0x7F;

// name, cap index, timed, races, hold, time-out, threshold, cap, max multiplier, step, factor, max completions
static const StyleMomentDesc kDemoStyleMoments[39] = {
    {"STYLE_DRIFT", 0, 1, kDrift, 0.5f, 0.75f, 10.0f, 0.0f, 5.0f, 0.0f, 100.0f, -1},
    {"STYLE_DRIFT_LINK", 1, 1, kDrift, 0.5f, 1.0f, 1.0f, 0.0f, 3.0f, 0.5f, 50.0f, -1},
    {"STYLE_UNUSED_2", 1, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_UNUSED_3", 1, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_UNUSED_4", 1, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_UNUSED_5", 1, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_UNUSED_6", 1, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_UNUSED_7", 1, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    // Drift praise: the hold time holds the drift points at which the message shows.
    {"STYLE_PRAISE_NICE", 1, 0, kDrift, 1000.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_PRAISE_GOOD", 1, 0, kDrift, 2500.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_PRAISE_GREAT", 1, 0, kDrift, 5000.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_PRAISE_SUPERB", 1, 0, kDrift, 10000.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_PRAISE_AWESOME", 1, 0, kDrift, 20000.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_PRAISE_INSANE", 1, 0, kDrift, 40000.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_PRAISE_LEGEND", 1, 0, kDrift, 80000.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_UNUSED_15", 1, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_TRAFFIC_HIT", 1, 0, kAll, 0.0f, 1.0f, 0.0f, -500.0f, 1.0f, 0.0f, -250.0f, -1},
    {"STYLE_LAP_LEAD", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 3.0f, 0.5f, 300.0f, -1},
    {"STYLE_CLEAN_SPLIT", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 4.0f, 0.5f, 100.0f, -1},
    {"STYLE_CLEAN_LAP", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 4.0f, 0.5f, 250.0f, -1},
    {"STYLE_ZONE", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 500.0f, -1},
    {"STYLE_NEAR_MISS", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 3.0f, 0.5f, 150.0f, -1},
    {"STYLE_SPIN", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0.5f, 200.0f, -1},
    {"STYLE_UNUSED_23", 1, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_HOLESHOT", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 400.0f, 1},
    {"STYLE_J_TURN", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0.5f, 300.0f, -1},
    // The launch: its value is the metres the wheels spun for after the start.
    {"STYLE_LAUNCH", 26, 0, kAll, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f, 1},
    {"STYLE_JUMP_OVER", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0.5f, 500.0f, -1},
    {"STYLE_UNUSED_28", 1, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0},
    {"STYLE_PASS_FOURTH", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 100.0f, -1},
    {"STYLE_PASS_THIRD", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 150.0f, -1},
    {"STYLE_PASS_SECOND", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 200.0f, -1},
    {"STYLE_PASS_FIRST", 1, 0, kRaces, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 300.0f, -1},
    {"STYLE_HYDRAULIC_HOP", 1, 0, kAll, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 50.0f, -1},
    {"STYLE_POWERSLIDE", 1, 1, kRaces, 0.5f, 0.5f, 1.0f, 0.0f, 3.0f, 0.5f, 40.0f, -1},
    {"STYLE_AIR_TIME", 1, 1, kAll, 0.3f, 0.3f, 1.0f, 0.0f, 2.0f, 0.5f, 150.0f, -1},
    {"STYLE_SLIPSTREAM", 1, 1, kRaces, 1.0f, 0.5f, 10.0f, 0.0f, 2.0f, 0.5f, 60.0f, -1},
    {"STYLE_REVERSE", 1, 1, kRaces, 1.0f, 0.5f, 10.0f, 0.0f, 2.0f, 0.5f, 40.0f, -1},
    {"STYLE_HYDRAULIC_BOUNCE", 1, 1, kAll, 0.5f, 0.5f, 5.0f, 0.0f, 2.0f, 0.5f, 30.0f, -1},
};

// The pointer comes without a count, so a caller has to supply the 39 itself; a row added to the
// table must also change the 39 passed to the writer below.
const StyleMomentDesc *GetDemoStyleMoments() { return kDemoStyleMoments; }

// What the HUD shows for a scored moment, in English and German, by the moment's name.
static const struct
{
    // Hashed to give the string's label, so it must match the spelling in kDemoStyleMoments
    // exactly. The unused moments have no row here and get no text.
    const char *Name;
    const char *English;
    // Umlauts are single bytes as in Latin-1. A hex escape swallows the hex digits that follow it,
    // which is why the text for STYLE_REVERSE is split into two literals: the C after the escape
    // would otherwise become part of it.
    const char *German;
} kDemoStyleMomentTexts[] = {
    {"STYLE_DRIFT", "DRIFT", "DRIFT"},
    {"STYLE_DRIFT_LINK", "DRIFT LINK", "DRIFT-KETTE"},
    {"STYLE_PRAISE_NICE", "NICE", "SCH\xd6N"},
    {"STYLE_PRAISE_GOOD", "GOOD", "GUT"},
    {"STYLE_PRAISE_GREAT", "GREAT", "KLASSE"},
    {"STYLE_PRAISE_SUPERB", "SUPERB", "SUPER"},
    {"STYLE_PRAISE_AWESOME", "AWESOME", "GEWALTIG"},
    {"STYLE_PRAISE_INSANE", "INSANE", "WAHNSINN"},
    {"STYLE_PRAISE_LEGEND", "LEGENDARY", "LEGEND\xc4R"},
    {"STYLE_TRAFFIC_HIT", "TRAFFIC HIT", "VERKEHR GERAMMT"},
    {"STYLE_LAP_LEAD", "LAP LEAD", "RUNDENF\xdcHRUNG"},
    {"STYLE_CLEAN_SPLIT", "CLEAN SPLIT", "SAUBERER ABSCHNITT"},
    {"STYLE_CLEAN_LAP", "CLEAN LAP", "SAUBERE RUNDE"},
    {"STYLE_ZONE", "STYLE ZONE", "STYLE-ZONE"},
    {"STYLE_NEAR_MISS", "NEAR MISS", "KNAPP VORBEI"},
    {"STYLE_SPIN", "SPIN", "DREHER"},
    {"STYLE_HOLESHOT", "HOLESHOT", "BESTER START"},
    {"STYLE_J_TURN", "J-TURN", "J-TURN"},
    {"STYLE_LAUNCH", "LAUNCH", "START"},
    {"STYLE_JUMP_OVER", "JUMP", "SPRUNG"},
    {"STYLE_PASS_FOURTH", "PASSED FOR 4TH", "AUF PLATZ 4"},
    {"STYLE_PASS_THIRD", "PASSED FOR 3RD", "AUF PLATZ 3"},
    {"STYLE_PASS_SECOND", "PASSED FOR 2ND", "AUF PLATZ 2"},
    {"STYLE_PASS_FIRST", "PASSED FOR THE LEAD", "IN F\xdcHRUNG"},
    {"STYLE_HYDRAULIC_HOP", "HOP", "H\xdcPFER"},
    {"STYLE_POWERSLIDE", "POWERSLIDE", "POWERSLIDE"},
    {"STYLE_AIR_TIME", "AIR TIME", "FLUGZEIT"},
    {"STYLE_SLIPSTREAM", "SLIPSTREAM", "WINDSCHATTEN"},
    {"STYLE_REVERSE", "REVERSE", "R\xdc" "CKW\xc4RTS"},
    {"STYLE_HYDRAULIC_BOUNCE", "BOUNCE", "SPRINGEN"},
};

// Appends without sorting and without looking for a label already there, so a second call on the
// same language adds the 31 strings again.
void AddDemoStyleTexts(LanguageDesc &language, bool german)
{
    for (const auto &t : kDemoStyleMomentTexts)
        language.Strings.push_back({bStringHash(t.Name), german ? t.German : t.English});
    // The drift gauge's warning when the car is too slow to score.
    language.Strings.push_back({kDemoStyleTooSlowLabel, german ? "ZU LANGSAM" : "TOO SLOW"});
}

// Writes field by field because StyleMomentDesc holds a pointer and lacks the zero bytes, so its
// memory layout is not the chunk's. Offsets in a record: hash 0, cap index 4, zero 5, timed 6,
// race kinds 7, six floats 8 to 31, zeros 32 to 39, factor 40, completions 44, zeros 45 to 47. The
// demo's 39 records take 39 * 48 = 1872 bytes; a count of 0 gives an empty payload.
void WriteStyleMomentChunk(ChunkWriter &w, const StyleMomentDesc *moments, int count)
{
    // Has to come before BeginChunk, since it is the first record and not the chunk's header that
    // must land on the boundary.
    w.AlignNextPayload(16);
    w.BeginChunk(STYLE_MOMENT_CHUNK_ID);
    ByteWriter &b = w.Bytes();
    for (int i = 0; i < count; i++)
    {
        const StyleMomentDesc &m = moments[i];
        b.WriteU32(bStringHash(m.Name));
        b.WriteU8(m.OnlineCapIndex);
        b.WriteU8(0);
        b.WriteU8(m.Timed);
        b.WriteU8(m.RaceKinds);
        b.WriteF32(m.MinHoldTime);
        b.WriteF32(m.TimeOut);
        b.WriteF32(m.Threshold);
        b.WriteF32(m.Cap);
        b.WriteF32(m.MaxMultiplier);
        b.WriteF32(m.MultiplierStep);
        // Keeps the factor at offset 40.
        b.WriteFill(0, 8);
        b.WriteF32(m.Factor);
        // The cast keeps the bit pattern: -1 is stored as 0xFF and reads back as -1 from a signed
        // byte.
        b.WriteU8((uint8_t)m.MaxCompletions);
        // Fills the record up to 48 bytes, which also keeps the next record's floats on 4-byte
        // offsets.
        b.WriteFill(0, 3);
    }
    w.EndChunk();
}

void AppendDemoStyleMomentChunks(std::vector<uint8_t> *tree)
{
    // Written as if from the tree's end, so that its alignment holds there.
    ChunkWriter w;
    // Just the tree's length matters here, not its contents: with a tree of 100 bytes the writer
    // stands at position 100 and pads for that place.
    w.Bytes().WriteFill(0, tree->size());
    WriteStyleMomentChunk(w, kDemoStyleMoments, 39);
    // Skips the filler and copies what follows it. The source lies in the writer's buffer, so it
    // stays valid while the tree grows.
    tree->insert(tree->end(), w.Bytes().Data() + tree->size(), w.Bytes().Data() + w.Bytes().Size());
}

bool DemoStyleTableLoader::Load()
{
    ChunkWriter w;
    WriteStyleMomentChunk(w, kDemoStyleMoments, 39);
    // Tested before the copy, so a table grown past 4096 bytes makes Load fail with nothing
    // loaded.
    if (w.Bytes().Size() > sizeof(Buffer)) return false;
    std::memcpy(Buffer, w.Bytes().Data(), w.Bytes().Size());
    // Buffer is itself 16-byte aligned, so a payload aligned by its position in the writer is
    // aligned in memory too.
    bChunk *chunk = (bChunk *)Buffer;
    // The walk ends at the chunk just written and relies on its being in the buffer.
    while (chunk->GetID() != STYLE_MOMENT_CHUNK_ID)  // past the alignment padding
        chunk = chunk->GetNext();
    if (LoadStyleMomentChunk(chunk) != 1 || GetStyleMomentTable() == nullptr) return false;
    // Set after loading has succeeded, so when a first Load fails it stays null and the destructor
    // unloads nothing.
    Chunk = chunk;
    return true;
}

// Chunk points into Buffer, which still exists here because members are destroyed after this body
// has run. A copied loader would unload the same chunk a second time, hence the deleted copy
// operations.
DemoStyleTableLoader::~DemoStyleTableLoader()
{
    if (Chunk != nullptr) UnloadStyleMomentChunk(Chunk);
}
