// The fuzz targets build the front end's screens without the profile database,
// so no challenge is ever accepted.
#include "feng/screens/ChallengeAccept.h"

bool FEAcceptChallenge(const char *) { return false; }
