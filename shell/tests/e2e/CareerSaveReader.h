#pragma once
// The demo career's save read by its layout (a 4-byte header, the profile's garage, then the career
// block), not by the game's loader, and what the demo career's data says of its events: the runs'
// checks of what the career saved and of what its screens show.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/StringHash.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"
#include "tools/DemoCareerScript.h"

// The save file's layout: the header word, then the profile; the profile begins with the garage in
// its save layout, and the career block follows it.
const size_t kCareerSaveSize = 54742;
const uint32_t kCareerSaveHeader = 0x00010001u;
const size_t kCareerBlock = 4 + 39230;
// Offsets in the career block: cash, current stage, event entry count, the entries (8 bytes:
// key, offer state, flags, progress state, spare), the first flag of the career's four (the
// prologue seen), the position-valid flag and the position.
const size_t kCareerCash = 2056, kCareerEntryCount = 2071, kCareerEntries = 2075, kCareerFirstFlag = 5147,
             kCareerPositionValid = 5153, kCareerPosition = 5154;
const uint8_t kCareerProgressCompleted = 1;
const int kCareerMaxEntries = 384;

template <typename T> T ReadSaved(const std::vector<uint8_t> &bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The keys of the event entries the save holds as completed; empty when the save is not the
// career's size.
inline std::vector<uint32_t> SavedCompletedEvents(const std::vector<uint8_t> &save)
{
    std::vector<uint32_t> keys;
    if (save.size() != kCareerSaveSize) return keys;
    const int entries = ReadSaved<int32_t>(save, kCareerBlock + kCareerEntryCount);
    for (int i = 0; i < entries && i < kCareerMaxEntries; i++)
    {
        const size_t at = kCareerBlock + kCareerEntries + 8 * (size_t)i;
        if (save[at + 6] == kCareerProgressCompleted) keys.push_back(ReadSaved<uint32_t>(save, at));
    }
    return keys;
}

// What the demo career's data says of its events and of the first stage's first sponsor.
struct DemoCareerFacts
{
    int Reward = 0, SigningBonus = 0; // the first circuit event's reward, the first sponsor's bonus
    std::vector<uint32_t> CircuitRaces; // the keys of the races (sponsor to regular) run on a circuit
};

inline DemoCareerFacts ReadDemoCareerFacts()
{
    ChunkWriter w;
    WriteDemoCareerDatabase(w);
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    DemoCareerFacts facts;
    if (!CareerDatabase::Load((bChunk *)bytes.data())) return facts;
    if (FindCareerRecord(bStringHash(kDemoCircuitEvent)) == nullptr) // the first database goes unread
        CareerDatabase::Load((bChunk *)bytes.data());
    if (const CareerEventRecord *event = FindCareerRecord(bStringHash(kDemoCircuitEvent)))
        facts.Reward = event->CashReward;
    if (const CareerStageRecord *stage = FindStageRecord(0))
        if (const SponsorRecord *sponsor = stage->GetSponsor(0)) facts.SigningBonus = sponsor->SigningBonus;
    for (int i = 0; i < GetCareerEventCount(); i++)
    {
        const CareerEventRecord *event = GetCareerEvent(i);
        if (event->EventClass >= CAREER_EVENT_SPONSOR && event->EventClass <= CAREER_EVENT_REGULAR &&
            event->RaceKind == CAREER_RACE_CIRCUIT)
            facts.CircuitRaces.push_back(event->Key);
    }
    CareerDatabase::Unload((bChunk *)bytes.data());
    return facts;
}

// The circuit races the save holds as won.
inline int SavedCircuitWins(const std::vector<uint8_t> &save, const DemoCareerFacts &facts)
{
    int wins = 0;
    for (uint32_t key : SavedCompletedEvents(save))
        for (uint32_t circuit : facts.CircuitRaces) wins += key == circuit ? 1 : 0;
    return wins;
}

// The value the career status's statistics page last showed in the row of a label (the run's
// "CAREER: status row N "    LABEL" "VALUE"" lines); false when it never showed the row.
inline bool LastStatusRowValue(const std::string &out, const std::string &label, std::string *value)
{
    std::istringstream lines(out);
    std::string line;
    bool found = false;
    const std::string key = "\"    " + label + "\" \"";
    while (std::getline(lines, line))
    {
        if (line.rfind("CAREER: status row ", 0) != 0) continue;
        const size_t at = line.find(key);
        if (at == std::string::npos) continue;
        const size_t from = at + key.size(), to = line.find('"', from);
        if (to == std::string::npos) continue;
        *value = line.substr(from, to - from);
        found = true;
    }
    return found;
}

// A figure as the status page prints it ("3,500"): its digits read as a number; -1 when it holds
// anything but digits and group commas.
inline long StatusFigure(const std::string &text)
{
    long n = 0;
    bool any = false;
    for (char c : text)
    {
        if (c == ',') continue;
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
        any = true;
    }
    return any ? n : -1;
}
