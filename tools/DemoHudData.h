// The demo data set's in-race HUD packages.
#pragma once

#include "tools/CarDataWriter.h"
#include "tools/FEngPackageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

// The race display's white panel texture, loaded through the race: in-race packages draw their
// plain images with it.
constexpr const char *kDemoHudPanelResource = "HUD\\HUD_PANEL.tga";

// A one-player HUD package (as "HUD_SingleRace.fng"): the wrong-way image and its online
// countdown, the start countdown (known by hash), the showcase clock, the getaway meter with its
// state object (known by hash), the leader-board layout objects ("Leader_bottom",
// "LeaderBoardGroup", "BestTimeCounter", "StylePointsGroup") and the online objects, each with
// the scripts the HUD starts on it. A drift package (a name holding "Drift" or "DRIFT") also holds
// the drift total, multiplier and best-drift rows. Every object starts shown.
FEngPackageDesc DemoHudPackage(const char *name);
// The music's now-playing banner ("Chyron_FE.fng", "Chyron_IG.fng"): the banner object (known by
// hash) with the show and hide scripts of each text length, and the track's title, artist and
// album texts (known by hash).
FEngPackageDesc DemoChyronPackage(const char *name);
// The in-game world map ("UI_InGame_WorldMap.fng"): the city map, its view name and zoom buttons,
// the legend's rows 1 to 14, eight indicators of every category, the player's and the pulse.
FEngPackageDesc DemoInGameWorldMapPackage(const char *name);

// The garage showroom's package ("GarageMain.fng"): the player's and car's names and the style
// line, the rating bar group (labels, bars and markers of acceleration, top speed and handling,
// known by hash, and the loading text), the model logo, the blueprint in its group and the
// free-roam career's line.
FEngPackageDesc DemoGarageMainPackage(const char *name);

// The texture the minimap gives the icon of an event not in progress.
constexpr uint32_t kDemoMinimapEventTexture = 0x25559384u;

// The HUD's resident textures, carried by the global bundle with its packages: the plain panel
// ("HUD_PANEL", blended by its alpha) that the packages' images start with, and the minimap's
// event marker (a white disc for the icon's colour, ringed dark).
std::vector<TextureDesc> DemoHudTextures();

// Where the demo tachometer's needle points at rest, in degrees clockwise from straight up; the
// needle turns clockwise from there, its scale spread over 235 degrees.
constexpr float kDemoNeedleRestDegrees = -117.5f;
// The needle's colour: amber, apart from the white scale and the red redline.
constexpr uint32_t kDemoNeedleColour = 0xFFFFC000;
// The one-player package's layout (from the screen's centre, y down): the tachometer's square, the
// minimap's window and the square frame round it, the top-left block (its left edge and width) and
// the leader board under it (its centre across, its top, width and row height).
constexpr float kDemoTachCentreX = 240.0f, kDemoTachCentreY = 160.0f, kDemoTachSize = 128.0f;
constexpr float kDemoMinimapCentreX = -232.0f, kDemoMinimapCentreY = 150.0f, kDemoMinimapSize = 112.0f;
constexpr float kDemoMinimapFrameSize = 160.0f;
constexpr float kDemoHudBlockLeft = -310.0f, kDemoHudBlockWidth = 140.0f;
constexpr float kDemoLeaderBoardX = -220.0f, kDemoLeaderBoardTop = -92.0f, kDemoLeaderBoardWidth = 180.0f,
                kDemoLeaderBoardRow = 20.0f;
// The start countdown's String, in the large font: the middle of its one line, high in the sky
// above the horizon and clear of the start gantry at its largest, centred both ways (justification 5).
constexpr float kDemoCountdownX = 0.0f, kDemoCountdownY = -157.0f;
// The now-playing banner's backing in the top right corner (from the screen's centre, y down): its
// centre, width and height.
constexpr float kDemoChyronWidth = 180.0f, kDemoChyronHeight = 62.0f;
constexpr float kDemoChyronX = 320.0f - 8.0f - kDemoChyronWidth * 0.5f, kDemoChyronY = -240.0f + 6.0f + kDemoChyronHeight * 0.5f;

// The tachometer textures of a HUD style, as the members of its custom HUD pack
// ("GLOBAL\\HUD_CustomTextures_%02d.bin"): for the third-person dial its face, needle, the scale
// lines of each full scale and the redline arc of each redline, for the drag dial its lines and
// redlines, and the turbo dial's face, lines and needle. Every one is 64 x 64 and blended.
std::vector<StreamingMemberDesc> DemoHudGaugeMembers(int style);
