// STAND-IN: see the header.
#include "fe/career/CareerRecords.h"

CareerState TheCareerState = {};
