/*
 * The live settings begin as a copy of the constant defaults.
 */
#include "runstate/JoylogConfig.h"

const JoylogConfig kDefaultJoylogConfig = {
    0, -1, 1, 0, 2, 0, 1, 0, 1, 128, 128, 22, 22, 1, 1, 0, 7, 0, 0, 1, 1, 0,
};

JoylogConfig TheJoylogConfig = kDefaultJoylogConfig;
