#include "world/WorldEventPools.h"

// pending: the slot pools once world events are in
void InitWorldEventPools() {}
