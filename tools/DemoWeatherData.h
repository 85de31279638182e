#pragma once
// The demo circuit's sky and weather: the sky textures of the times of day and the two sky domes,
// the rain and snow sprites, the fog, rain and wind attribute tables (the north-east quarter of
// the map, along the top straight's eastern half, is the rainy stretch; the circuit's tunnel lies
// on that stretch).
#include "tools/AttributeTableWriter.h"
#include "tools/SolidPackWriter.h"
#include "tools/TexturePackWriter.h"
#include "tools/TrackDataWriter.h"

#include <vector>

// The sky and cap of sunrise, night and sunset, "RAINDROP" and "SNOWFLAKE".
void AppendDemoWeatherTextures(std::vector<TextureDesc> *textures);
// The main dome (solid 0xBE43EDBB) and the environment map's dome (0x72923C81), both drawn on
// "SKY_SUNRISE_A" (walls) and "SKY_SUNRISE_A_CAP" (top) until the sky swaps them.
void AppendDemoSkySolids(std::vector<SolidDesc> *solids);
// "Rain", "Normal Fog", "Night Normal Fog", "Night Raining Fog" and "Fog Blend Distance" over the
// demo region's rectangle.
void AppendDemoWeatherTables(std::vector<AttributeTableDesc> *tables, float minX, float minY, float maxX, float maxY);

