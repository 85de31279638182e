#include "fe/shops/FrontEndUnloadNotify.h"

// The shops hold nothing across a front-end unload yet.
void FrontEndUnloadNotify() {}
