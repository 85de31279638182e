#include "ai/controllers/AICarController.h"

#include "ai/actions/AIAction.h"
#include "race/world/Car.h"
#include "control/CarController.h"

AICarController::~AICarController()
{
    delete CurrentAction;
}

AICarController *GetAIController(const Car *car)
{
    if (car == nullptr || car->Controller == nullptr) return nullptr;
    const int kind = car->ControllerKind;
    if (kind != CONTROLLER_KIND_DRAG && kind != CONTROLLER_KIND_RACE_CAR && kind != CONTROLLER_KIND_TRAFFIC)
        return nullptr;
    return static_cast<AICarController *>(car->Controller);
}
