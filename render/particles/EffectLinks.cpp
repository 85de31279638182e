/*
 * Fills the link table with small stub functions, at static initialisation and again on reset, so
 * that callers can call an entry without first testing it for null.
 */
#include "render/particles/EffectLinks.h"

static bool NoGround(const bVector3 &, float *) { return false; }
static float Dry(int) { return 0.0f; }
static void Still(const void *, bVector3 *out) { *out = bVector3(0.0f, 0.0f, 0.0f); }
static bool Seen(const void *, int) { return true; }
static bool NotFollowed(const void *, int) { return false; }
static bool Outside(int) { return false; }
static bool Active(uint32_t) { return true; }

EffectLinks gEffectLinks = {NoGround, Dry, Still, Seen, NotFollowed, Outside, Active};

void ResetEffectLinks()
{
    gEffectLinks = EffectLinks{NoGround, Dry, Still, Seen, NotFollowed, Outside, Active};
}
