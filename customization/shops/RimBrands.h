#pragma once
// The wheel brands of the rim shop: the two brand rows a car type offers (the stock entry last),
// whether a rim belongs to a brand for a car, and the display names of the brands and parts.
#include <cstdint>

struct CarPart;

enum : uint32_t
{
    RIM_BRAND_STOCK = 0x03B83203u,  // the stock brand key
    RIM_STOCK_ICON = 0x0F3990B6u,
    RIM_STOCK_LABEL = 0x310BF423u,
    PART_ATTRIB_NAME_LABEL = 0x4732DA07u, // the language label of a part's display name
    PART_NAME_FALLBACK_LABEL = 0xC01A6F63u,
    RIM_BRAND_LIST_A_SIZE = 10,
    RIM_BRAND_LIST_B_SIZE = 16,
    RIM_BRAND_NAMES = 23,
};

// One entry of a brand row.
struct RimBrandEntry
{
    uint32_t Brand;
    uint32_t Icon;
    uint32_t Label;
};

// The brand row of a car type: list A when its selector byte is set, else list B; the count goes
// to `count`. A car type that does not exist takes list B.
const RimBrandEntry *GetRimBrandList(int carType, int *count);
// A rim of the brand that fits the car type's rim-fit code and is unlocked for slot 29; or, for
// the stock key, any stock rim. False for no part.
bool RimMatchesBrand(int carType, const CarPart *part, uint32_t brand);
// The text of a brand key: its label's language text (the fallback label's when the label has
// none); null for a key outside the brand table.
const char *BrandDisplayName(uint32_t brand);
// The name a brand's logo texture and label are formed from; null outside the table.
const char *BrandName(uint32_t brand);
// A part's display name: its label's text (the fallback label's when missing) when it carries a
// label, else its database name; "" for no part.
const char *GetPartDisplayName(const CarPart *part);
