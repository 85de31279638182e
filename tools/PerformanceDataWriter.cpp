/*
 * Turns readable descriptions into fixed-layout records and chunk payloads, and can serve the same
 * kinds of record straight from memory. The Make functions fill single records, the Build
 * functions lay them end to end, and the Write functions nest the payloads in chunks.
 * PerformanceTables keeps its records in vectors instead and redirects gPerformanceLinks to static
 * functions, which reach the live object through sCurrentTables. Such objects can nest, each
 * remembering the one before it, so they have to be destroyed in reverse order of construction.
 */
#include "tools/PerformanceDataWriter.h"

#include "fe/career/CareerDatabase.h"
#include "performance/CarDataChunk.h"
#include "tools/ChunkWriter.h"

#include <cstring>

PerformancePackage MakePerformancePackage(const PerformancePackageDesc &desc)
{
    PerformancePackage p;
    // The record is later copied out as raw bytes, so whatever is not assigned below, such as
    // brand slots past the count, has to be zero and not leftover stack contents.
    memset(&p, 0, sizeof(p));
    p.Category = desc.Category;
    p.Level = desc.Level;
    p.PartCount = (uint32_t)desc.Parts.size();
    for (size_t i = 0; i < desc.Parts.size() && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
    {
        const PerformancePartDesc &d = desc.Parts[i];
        PerformancePart &part = p.Parts[i];
        part.Id = d.Id;
        part.Price = d.Price;
        part.NameLabel = d.NameLabel;
        // At most eight brands are kept: ten give a count of 8 and the last two are dropped, while
        // an empty list gives 0.
        part.BrandChoiceCount = (int32_t)(d.Brands.size() < 8 ? d.Brands.size() : 8);
        for (int b = 0; b < part.BrandChoiceCount; b++)
            part.BrandIds[b] = (int32_t)d.Brands[(size_t)b];
        memcpy(part.Stats, d.Stats, sizeof(part.Stats));
        memcpy(part.Removes, d.Removes, sizeof(part.Removes));
        memcpy(part.Prerequisites, d.Prerequisites, sizeof(part.Prerequisites));
    }
    // Marks the slots that have no description; with one part given, this starts at slot 1. The
    // 0xFF fill reads as -1 in signed integers, but as NaN in a float, which is why the stats are
    // set one by one.
    for (size_t i = desc.Parts.size(); i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
    {
        PerformancePart &part = p.Parts[i];
        part.Id = -1;
        for (float &s : part.Stats)
            s = -1.0f;
        memset(part.Removes, 0xFF, sizeof(part.Removes));
        memset(part.Prerequisites, 0xFF, sizeof(part.Prerequisites));
    }
    return p;
}

TuningRangeRecord MakeTuningRangeRecord(const TuningRangeDesc &desc)
{
    TuningRangeRecord r;
    memset(&r, 0, sizeof(r));
    r.PartId = desc.PartId;
    // The casts keep the low eight bits, so these three values must lie in 0 to 255 to survive;
    // 256 would be stored as 0.
    r.Priority = (uint8_t)desc.Priority;
    r.Setting = (uint8_t)desc.Setting;
    r.Mode = (uint8_t)desc.Mode;
    r.A = desc.A;
    r.B = desc.B;
    r.DisplayMin = desc.DisplayMin;
    r.DisplayMax = desc.DisplayMax;
    return r;
}

std::vector<uint8_t> BuildPerformancePackageRecords(const std::vector<PerformancePackageDesc> &packages)
{
    std::vector<uint8_t> bytes(packages.size() * sizeof(PerformancePackage));
    for (size_t i = 0; i < packages.size(); i++)
    {
        PerformancePackage p = MakePerformancePackage(packages[i]);
        memcpy(bytes.data() + i * sizeof(p), &p, sizeof(p));
    }
    return bytes;
}

std::vector<uint8_t> BuildTuningRangeRecords(const std::vector<TuningRangeDesc> &ranges)
{
    std::vector<uint8_t> bytes(ranges.size() * sizeof(TuningRangeRecord));
    for (size_t i = 0; i < ranges.size(); i++)
    {
        TuningRangeRecord r = MakeTuningRangeRecord(ranges[i]);
        memcpy(bytes.data() + i * sizeof(r), &r, sizeof(r));
    }
    return bytes;
}

void WriteCareerPerformanceChunk(ChunkWriter &w, const std::vector<PerformancePackageDesc> &packages,
                                 const std::vector<TuningRangeDesc> &ranges, void (*more)(ChunkWriter &))
{
    const std::vector<uint8_t> packageBytes = BuildPerformancePackageRecords(packages);
    const std::vector<uint8_t> rangeBytes = BuildTuningRangeRecords(ranges);
    w.BeginChunk(BCHUNK_CAREER_DATABASE);
    w.AlignNextPayload(16);
    w.AddChunk(BCHUNK_PERFORMANCE_PACKAGES, packageBytes.data(), packageBytes.size());
    w.AlignNextPayload(16);
    w.AddChunk(BCHUNK_TUNING_RANGE_RECORDS, rangeBytes.data(), rangeBytes.size());
    // Runs while the container is still open, so chunks added by the callback become its children,
    // after the two performance ones.
    if (more != nullptr)
        more(w);
    w.EndChunk();
}

void WriteCarPerformanceDataChunk(ChunkWriter &w, const CarPerformanceDataDesc &desc)
{
    w.BeginChunk(BCHUNK_CAR_PERFORMANCE_DATA);
    // A car type without part sets still gets a chunk, holding a count of 0, so the position of a
    // chunk keeps matching the car type's position in the list.
    for (const std::vector<PartSetDesc> &sets : desc.PartSets)
    {
        w.AlignNextPayload(16);
        w.BeginChunk(BCHUNK_PERFORMANCE_PART_SETS);
        ByteWriter &b = w.Bytes();
        b.WriteU32((uint32_t)sets.size());
        for (const PartSetDesc &set : sets)
        {
            b.WriteF32(set.Score);
            b.WriteU8(0);
            // Nine bytes give room for 72 part flags. An entry is 4 bytes of score, 1 zero byte,
            // these 9 and 2 more zero bytes, 16 in total.
            uint8_t bits[9] = {};
            for (int n = 0; n < NUM_PERFORMANCE_PARTS; n++)
            {
                if (set.Installed[n])
                    bits[n / 8] |= (uint8_t)(1u << (7 - n % 8));
            }
            b.WriteBytes(bits, sizeof(bits));
            b.WriteFill(0, 2);
        }
        w.EndChunk();
    }
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_PERFORMANCE_RATING_BOUNDS);
    for (float bound : desc.RatingBounds)
        w.Bytes().WriteF32(bound);
    w.EndChunk();
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_PERFORMANCE_REFERENCE_CURVES);
    // A curve takes 4 + 8 + 64 * 4 = 268 bytes, so the four of them fill 1072.
    for (const ReferenceCurveDesc &curve : desc.Curves)
    {
        w.Bytes().WriteF32(curve.TopSpeed);
        w.Bytes().WriteFill(0, 8);
        for (float v : curve.Values)
            w.Bytes().WriteF32(v);
    }
    w.EndChunk();
    w.EndChunk();
}

std::vector<uint8_t> CarPhysicsDataBytes(const CarPhysicsData &data)
{
    std::vector<uint8_t> bytes(sizeof(data));
    memcpy(bytes.data(), &data, sizeof(data));
    return bytes;
}

// The link functions are static and receive no object, so they find their tables here. They use it
// unchecked, which holds because they are installed while an object lives.
static PerformanceTables *sCurrentTables = nullptr;

// The initialisers capture the old links, range records and object before the body overwrites
// them; the destructor depends on that order.
PerformanceTables::PerformanceTables()
    : Saved(gPerformanceLinks), SavedRanges(GetTuningRangeRecords()), SavedRangeCount(GetTuningRangeRecordCount()),
      Previous(sCurrentTables)
{
    sCurrentTables = this;
    gPerformanceLinks.GetCarTypeData = LinkCarTypeData;
    gPerformanceLinks.GetRaceKindFlags = LinkRaceKindFlags;
    gPerformanceLinks.GetPackageCount = LinkPackageCount;
    gPerformanceLinks.GetPackage = LinkPackage;
    gPerformanceLinks.FindPackage = LinkFindPackage;
    gPerformanceLinks.GetPart = LinkPart;
}

PerformanceTables::~PerformanceTables()
{
    gPerformanceLinks = Saved;
    sCurrentTables = Previous;
    // The loader takes a size in bytes, hence the multiplication. This runs before the members are
    // destroyed, so the earlier records are loaded again while Ranges still exists.
    LoadTuningRangeRecords(SavedRanges, (uint32_t)SavedRangeCount * sizeof(TuningRangeRecord));
}

void PerformanceTables::SetCarType(int carType, const CarPhysicsData &data, int fixedClass, int topSpeedBonus)
{
    // An existing entry is overwritten in place, so a car type occurs at most once in the list.
    for (CarTypeEntry &e : CarTypes)
    {
        if (e.CarType == carType)
        {
            e.Data = data;
            e.FixedClass = fixedClass;
            e.TopSpeedBonus = topSpeedBonus;
            return;
        }
    }
    CarTypes.push_back({carType, data, fixedClass, topSpeedBonus});
}

void PerformanceTables::SetPackages(const std::vector<PerformancePackageDesc> &packages)
{
    // Rebuilding the vector invalidates package and part pointers that the link functions handed
    // out earlier.
    Packages.clear();
    for (const PerformancePackageDesc &d : packages)
        Packages.push_back(MakePerformancePackage(d));
}

void PerformanceTables::SetRanges(const std::vector<TuningRangeDesc> &ranges)
{
    Ranges.clear();
    for (const TuningRangeDesc &d : ranges)
        Ranges.push_back(MakeTuningRangeRecord(d));
    // Loading waits until the vector is complete, because growing it can move the records. An
    // empty list is passed as null with size 0.
    LoadTuningRangeRecords(Ranges.empty() ? nullptr : Ranges.data(),
                           (uint32_t)(Ranges.size() * sizeof(TuningRangeRecord)));
}

bool PerformanceTables::LinkCarTypeData(int carType, CarTypePerformanceData *out)
{
    for (const CarTypeEntry &e : sCurrentTables->CarTypes)
    {
        if (e.CarType == carType)
        {
            // Points into CarTypes without copying, so adding another car type later may leave
            // this pointer dangling. An unknown car type returns false and leaves the output
            // untouched.
            out->Physics = &e.Data;
            out->FixedClass = e.FixedClass;
            out->TopSpeedBonus = (int8_t)e.TopSpeedBonus;
            return true;
        }
    }
    return false;
}

int PerformanceTables::LinkRaceKindFlags()
{
    return sCurrentTables->RaceKindFlags;
}

int PerformanceTables::LinkPackageCount()
{
    return (int)sCurrentTables->Packages.size();
}

const PerformancePackage *PerformanceTables::LinkPackage(int n)
{
    const std::vector<PerformancePackage> &p = sCurrentTables->Packages;
    return n >= 0 && n < (int)p.size() ? &p[n] : nullptr;
}

const PerformancePackage *PerformanceTables::LinkFindPackage(int category, int level)
{
    for (const PerformancePackage &p : sCurrentTables->Packages)
    {
        // If two packages share category and level, the earlier one wins.
        if (p.Category == category && p.Level == level)
            return &p;
    }
    return nullptr;
}

const PerformancePart *PerformanceTables::LinkPart(int id)
{
    for (const PerformancePackage &p : sCurrentTables->Packages)
    {
        // The scan ends at the described parts, so looking up -1 does not match the unused slots
        // that carry this id.
        for (uint32_t i = 0; i < p.PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
        {
            if (p.Parts[i].Id == id)
                return &p.Parts[i];
        }
    }
    return nullptr;
}
