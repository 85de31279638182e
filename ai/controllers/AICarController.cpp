#include "ai/controllers/AICarController.h"

#include "control/CarDriver.h"

void AICarController::Update(float)
{
    if (Driver == nullptr) return;
    Driver->SetGas(0.0f);
    Driver->SetBrake(1.0f);
}
