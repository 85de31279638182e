#include "carrender/CarRenderInit.h"

// pending: the pool and the debug models once the car renderer is in
void InitCarPartModelPool() {}
void InitDebugLodModels() {}
