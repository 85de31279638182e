/*
 * Lets garage and profile code run with no career installed: lookups answer with nothing found,
 * and notifications are ignored. gGarageLinks begins as a copy of these defaults and returns to
 * them on reset.
 */
#include "cars/garage/GarageLinks.h"

#include <cstring>

static bool NoExtraCar(int, uint32_t *, uint32_t *, int32_t *) { return false; }
static const char *NoSponsor(int) { return nullptr; }
static uint32_t NoCurrentCar() { return 0; }
static void IgnoreCurrentCar(uint32_t) {}
static int NoCategory(int, const CarPart *) { return 0; }
static int NoPrice(int, const CarPart *) { return 0; }
// Zeroes the full block, so the saved bytes are defined.
static void EmptyCareerBlock(uint8_t *out) { memset(out, 0, CAREER_SAVE_DATA_SIZE); }
// Accepts any block without reading it and leaves the reason unset.
static bool TakeCareerBlock(const uint8_t *, const char **) { return true; }
static void NoCareer() {}

static const GarageLinks sDefaultGarageLinks = {
    NoExtraCar, NoSponsor, NoCurrentCar, IgnoreCurrentCar, NoCategory, NoPrice, EmptyCareerBlock, TakeCareerBlock,
    NoCareer,
};

GarageLinks gGarageLinks = sDefaultGarageLinks;

void ResetGarageLinks()
{
    gGarageLinks = sDefaultGarageLinks;
}
