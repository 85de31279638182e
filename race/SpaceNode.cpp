#include "race/SpaceNode.h"

// pending: the slot pool once the world models are in
void InitSpaceNodePool() {}
