// STAND-IN: see the header.
#include "fe/career/CareerRewardValues.h"

CareerRewardValues GetCareerRewardValues() { return {0.0f, 0}; }
