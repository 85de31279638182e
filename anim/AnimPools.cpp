#include "anim/AnimPools.h"

// pending: the slot pools once the animation system is in
void InitAnimCtrlPool() {}
void InitAnimBankPool() {}
void InitAnimPartPool() {}
void InitAnimSkeletonPool() {}
