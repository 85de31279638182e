#include "control/CarController.h"

#include "control/CarDriver.h"
#include "base/SnapshotStream.h"
#include "world/roads/RoadNetwork.h"

CarControllerLinks TheCarControllerLinks = {nullptr, nullptr, nullptr, nullptr};

static const uint32_t kReversingLink = 1u << 23;

CarController::CarController(Car *owner)
    : Owner(owner), Driver(nullptr), CurrentSegment(nullptr), TravelDirection(1)
{
    for (uint32_t &d : Decisions)
        d = 0;
}

void CarController::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("CarController");
    if (Driver != nullptr) Driver->DoSnapshot(stream);
    SnapshotRoadSegmentPointer(stream, &CurrentSegment);
    stream->Bytes(Decisions, sizeof(Decisions));
    stream->Value8(&TravelDirection);
    stream->EndBlock();
}

void CarController::ChooseMover(Car *, bool force)
{
    const CarControllerLinks &l = TheCarControllerLinks;
    if (l.GetMoverKind == nullptr || l.SetMover == nullptr) return;
    const int kind = l.GetMoverKind(Owner);
    if (kind == 1 || kind == 3) return;
    const bool player = l.HasPlayer != nullptr && l.HasPlayer(Owner);
    l.SetMover(Owner, player || force ? 1 : 3);
}

void CarController::SetPowerScale(float value)
{
    if (TheCarControllerLinks.SetCatchUpScale != nullptr) TheCarControllerLinks.SetCatchUpScale(Owner, value);
}

void CarController::ResetPowerScale()
{
    SetPowerScale(1.0f);
}

void CarController::OnConnectionPassed(RoadLink *connection)
{
    if (connection != nullptr && (connection->Flags & kReversingLink) != 0) TravelDirection = TravelDirection ? 0 : 1;
}
