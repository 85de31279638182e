#include "ai/traffic/TrafficModels.h"

#include "base/SnapshotStream.h"
#include "base/files/ReadWait.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/loader/CarLoader.h"
#include "cars/ride/DriverInfo.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/paths/TrackPathManager.h"

StreamingTrafficCarManager TheStreamingTrafficCarManager;

static const CarTypeInfo *TypeOf(const StreamingTrafficCar *m)
{
    return GetCarTypeInfoByIndex(m->GetCarType());
}

int StreamingTrafficCar::GetDensity(int trafficType) const
{
    const CarTypeInfo *t = TypeOf(this);
    return t != nullptr ? t->GetTrafficDensity(trafficType) : 0;
}

bool StreamingTrafficCar::IsKeptLoaded(int trafficType) const
{
    const CarTypeInfo *t = TypeOf(this);
    return t != nullptr && t->IsTrafficKeptLoaded(trafficType);
}

bool StreamingTrafficCar::IsLoaded() const
{
    return IsWorldStampSet(LoadStamp);
}

float StreamingTrafficCar::GetLoadedAge() const
{
    return GetWorldStampAge(LoadStamp);
}

void StreamingTrafficCar::PickVariation(uint32_t *seed)
{
    const CarTypeInfo *t = TypeOf(this);
    Variation = (uint8_t)(t != nullptr ? t->GetRandomSkinNumber(seed) : 0);
    if (Variation != 0) Ride.SetDummySkin(Variation);
}

void StreamingTrafficCar::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("StreamingTrafficCar");
    Ride.DoSnapshot(stream);
    stream->Value8(&Variation);
    stream->Value32(&LoadStamp);
    stream->Value32(&LastUseStamp);
    stream->Value32(&Users);
    stream->Value32(&Uses);
    stream->Value32(&Assigned);
    stream->Value8(&Release);
    stream->EndBlock();
}

// A seed for a paint pick: from the world's numbers when a world runs, else the global ones.
static uint32_t DrawSeed()
{
    return TheWorld != nullptr ? TheWorld->RandomInt(0x7FFFFFFF) : bRandom(0x7FFFFFFF);
}

void StreamingTrafficCarManager::Build()
{
    if (Built) return;
    Built = 1;
    Models.InitList();
    ModelCount = 0;
    for (int type = 0; type < CAR_TYPE_COUNT; type++)
    {
        const CarTypeInfo *info = GetCarTypeInfoByIndex(type);
        if (info == nullptr || !info->IsTraffic()) continue;
        StreamingTrafficCar *m = &Storage[ModelCount++];
        m->Ride.Init(type, 0, 0, 0);
        m->Ride.SetStockParts(false);
        m->Variation = 0;
        m->Handle = m->LoadStamp = m->LastUseStamp = 0;
        m->Users = m->Uses = m->Assigned = 0;
        m->Release = 0;
        Models.AddTail(m);
    }
    // The paints are drawn when a world's traffic is made (Reset): building the list draws no
    // random numbers, so that the first race of a run goes as every later one.
    LoadedCount = 0;
    if (!Models.IsEmpty()) DefaultRide = Models.GetHead()->Ride;
}

void StreamingTrafficCarManager::Clear()
{
    Models.InitList();
    ModelCount = 0;
    LoadedCount = 0;
    Built = 0;
}

void StreamingTrafficCarManager::Reset()
{
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
    {
        m->Assigned = 0;
        m->LoadStamp = m->LastUseStamp = 0;
        m->Users = m->Uses = 0;
        m->Release = 0;
        m->Handle = 0;
        m->Ride.ClearVinyls();
        uint32_t seed = DrawSeed();
        m->PickVariation(&seed);
    }
    LoadedCount = 0;
}

int StreamingTrafficCarManager::GetAreaTrafficType()
{
    if (TheWorld == nullptr || TheWorld->HumanCount < 1 || !gRaceGameFlowLinks.IsRacing()) return 0;
    const Car *player = TheWorld->Cars[0];
    const bVector2 at(player->Body.position.x, player->Body.position.y);
    const TrackPathZone *zone = TheTrackPathManager.FindNextZone(&at, ZONE_TRAFFIC_TYPE, nullptr);
    return zone != nullptr && zone->Value < CAR_TYPE_TRAFFIC_TYPES ? (int)zone->Value : 0;
}

void StreamingTrafficCarManager::StartLoading(StreamingTrafficCar *m)
{
    m->Release = 0;
    // A handle of 0 (the loader had no room) counts as loaded all the same, so that the
    // streaming stays in step with the world however the loader fares; it has nothing to release.
    m->Handle = TheCarLoader.QueueCar(&m->Ride, false, 0);
    m->LoadStamp = gWorldTime.Ticks4000 != 0 ? gWorldTime.Ticks4000 : 1;
    LoadedCount++;
}

void StreamingTrafficCarManager::Unload(StreamingTrafficCar *m)
{
    if (m->Handle != 0) TheCarLoader.ReleaseCar(m->Handle);
    m->Handle = 0;
    m->LoadStamp = 0;
    m->Release = 0;
    LoadedCount--;
}

void StreamingTrafficCarManager::Update()
{
    const int t = GetAreaTrafficType();
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
    {
        if (!m->IsLoaded()) continue;
        const int density = m->GetDensity(t);
        if (m->GetLoadedAge() > 6.0f && m->Uses > (density > TRAFFIC_MODEL_MIN_USES ? density : TRAFFIC_MODEL_MIN_USES))
            m->Release = 1;
        if (m->IsKeptLoaded(t)) m->Release = 0;
    }
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
        if (m->IsLoaded() && m->GetLoadedAge() > 6.0f && m->Release && m->Users == 0) Unload(m);
    if (LoadedCount >= TRAFFIC_MAX_LOADED_MODELS || LoadedCount >= ModelCount || TheWorld == nullptr) return;
    int k = (int)TheWorld->RandomInt((uint32_t)(ModelCount - LoadedCount));
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
    {
        if (m->IsLoaded() || k-- > 0) continue;
        if (m->GetDensity(t) < 1) return;
        uint32_t seed = DrawSeed();
        m->PickVariation(&seed);
        StartLoading(m);
        m->Uses = 0;
        TheCarLoader.StartLoading(nullptr, nullptr);
        return;
    }
}

static bool IsTrafficDriver(const DriverInfo *d)
{
    const CarTypeInfo *t = d->GetRide().GetCarTypeInfo();
    return t != nullptr && t->IsTraffic();
}

void StreamingTrafficCarManager::AssignModels(int t)
{
    int n = 0;
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
        if (m->GetDensity(t) > 0) n++;
    if (n < 1) return;
    int distinct = 0;
    for (int i = 0; i < TheRaceParameters.NumDrivers; i++)
    {
        DriverInfo *driver = TheRaceParameters.GetDriverInfo(i);
        if (!IsTrafficDriver(driver)) continue;
        StreamingTrafficCar *chosen = nullptr;
        // Every model at its density (n = 0) falls to the reuse below: nothing is drawn from none.
        if (distinct < TRAFFIC_MAX_LOADED_MODELS && n > 0)
        {
            int r = (int)bRandom((unsigned)n);
            for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList() && chosen == nullptr;
                 m = m->GetNext())
                if (m->Assigned < m->GetDensity(t) && r-- == 0) chosen = m;
            if (chosen != nullptr)
            {
                if (chosen->Assigned == 0) distinct++;
                if (++chosen->Assigned == chosen->GetDensity(t)) n--;
            }
        }
        if (chosen == nullptr)
        {
            for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList() && chosen == nullptr;
                 m = m->GetNext())
                if (m->Assigned > 0 && m->Assigned < m->GetDensity(t)) chosen = m;
            for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList() && chosen == nullptr;
                 m = m->GetNext())
                if (m->Assigned > 0) chosen = m;
            if (chosen == nullptr) chosen = Models.GetHead();
            chosen->Assigned++;
        }
        driver->SetCarType(chosen->GetCarType());
    }
}

static bool IsCarLoaderIdle(void *) { return TheCarLoader.IsBusy() == 0; }

// The race's loading waits here, behind the loading screen, until the models are in: the traffic
// cars made next draw the models they find loaded, and the track streamer holds back while the car
// loader is busy, so loading them over the frames before the countdown would start the race at a
// world time that hangs on how long they took to read.
void StreamingTrafficCarManager::LoadAssignedModels()
{
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
    {
        if (m->Assigned <= 0) continue;
        StartLoading(m);
        m->LastUseStamp = m->LoadStamp;
    }
    TheCarLoader.StartLoading(nullptr, nullptr);
    if (TheCarLoader.IsBusy() != 0) bWaitForReads(IsCarLoaderIdle, nullptr, READ_WAIT_BUNDLES, "traffic models");
}

void StreamingTrafficCarManager::ApplyModels()
{
    if (TheWorld == nullptr) return;
    for (int i = TheWorld->RacerCount; i < TheWorld->CarCount; i++) ApplyModel(TheWorld->Cars[i]);
}

void StreamingTrafficCarManager::ApplyModel(Car *car)
{
    DriverInfo *driver = car != nullptr ? car->Info : nullptr;
    if (driver == nullptr || driver->GetKind() != DRIVER_KIND_TRAFFIC) return;
    StreamingTrafficCar *m = Models.GetHead();
    while (m != Models.EndOfList() && m->GetCarType() != driver->GetCarType()) m = m->GetNext();
    if (m == Models.EndOfList()) return;
    driver->GetRide() = m->Ride;
    driver->SetCarType(m->GetCarType());
    // The car's tuning follows its new ride now, not when it is first placed: a car parked
    // from the start has its own settled tuning, as a snapshot's reader finds it.
    // Its render data, built from the ride the driver had before, takes the model's paint number
    // (its skins) too.
    if (car->Ride == &driver->GetRide())
    {
        car->RefreshFromRideInfo(false);
        car->RefreshSkins();
    }
    StreamingTrafficCar *same = FindModel(m->GetCarType(), m->Variation);
    if (same == nullptr) return;
    same->Users++;
    same->Uses++;
    same->LastUseStamp = gWorldTime.Ticks4000;
}

void StreamingTrafficCarManager::DropUser(const Car *car)
{
    const DriverInfo *driver = car != nullptr ? car->Info : nullptr;
    if (driver == nullptr) return;
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
        if (m->GetCarType() == driver->GetCarType() && m->Users > 0)
        {
            m->Users--;
            return;
        }
}

void StreamingTrafficCarManager::ReleaseAll()
{
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
    {
        if (m->Handle != 0) TheCarLoader.ReleaseCar(m->Handle);
        m->Handle = 0;
    }
    LoadedCount = 0;
    for (int i = 0; i < TheRaceParameters.NumDrivers; i++)
    {
        DriverInfo *driver = TheRaceParameters.GetDriverInfo(i);
        if (!IsTrafficDriver(driver) || Models.IsEmpty()) continue;
        driver->GetRide() = DefaultRide;
        driver->SetCarType(DefaultRide.GetCarType());
    }
}

StreamingTrafficCar *StreamingTrafficCarManager::FindModel(int carType, int variation)
{
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
        if (m->GetCarType() == carType && m->Variation == variation) return m;
    return nullptr;
}

void StreamingTrafficCarManager::DoSnapshot(SnapshotStream *stream)
{
    const bool reading = stream->IsReading();
    if (reading)
        for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
            if (m->IsLoaded() && m->Handle != 0)
            {
                TheCarLoader.ReleaseCar(m->Handle);
                m->Handle = 0;
            }
    stream->BeginBlock("StreamingTrafficCarManager");
    stream->Value32(&LoadedCount);
    DefaultRide.DoSnapshot(stream);
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
        m->DoSnapshot(stream);
    stream->EndBlock();
    if (!reading) return;
    LoadedCount = 0;
    bool queued = false;
    for (StreamingTrafficCar *m = Models.GetHead(); m != Models.EndOfList(); m = m->GetNext())
    {
        if (m->Users < 0 || m->Uses < 0 || m->Assigned < 0) stream->Fail();
        if (!m->IsLoaded()) continue;
        // Loaded again as it was: its load stamp and its release mark stay as read.
        const int32_t stamp = m->LoadStamp;
        const uint8_t release = m->Release;
        StartLoading(m);
        m->LoadStamp = stamp;
        m->Release = release;
        if (m->Handle != 0) queued = true;
    }
    if (!queued) return;
    TheCarLoader.StartLoading(nullptr, nullptr);
    // Ends when the loader is idle or its reads stall: a queued car that fails to load ends the
    // wait rather than holding the reader.
    TheCarLoader.WaitIdle();
}

void BuildTrafficRideList()
{
    TheStreamingTrafficCarManager.Build();
}
