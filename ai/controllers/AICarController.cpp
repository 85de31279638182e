#include "ai/controllers/AICarController.h"

#include "ai/actions/AIAction.h"
#include "base/SnapshotStream.h"
#include "race/world/Car.h"
#include "control/CarController.h"

AICarController::~AICarController()
{
    delete CurrentAction;
}

void AICarController::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AICarController");
    CarController::DoSnapshot(stream);
    DrivingInfo.DoSnapshot(stream);
    SnapshotActionPtr(stream, &CurrentAction);
    stream->EndBlock();
}

AICarController *GetAIController(const Car *car)
{
    if (car == nullptr || car->Controller == nullptr) return nullptr;
    const int kind = car->ControllerKind;
    if (kind != CONTROLLER_KIND_DRAG && kind != CONTROLLER_KIND_RACE_CAR && kind != CONTROLLER_KIND_TRAFFIC)
        return nullptr;
    return static_cast<AICarController *>(car->Controller);
}
