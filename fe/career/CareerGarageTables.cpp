// STAND-IN: see the header.
#include "fe/career/CareerGarageTables.h"

FrontEndCurrentCarRecord FrontEndCurrentCar = {0, 0};
