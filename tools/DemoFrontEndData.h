// The demo data set's front-end packages: each package of the data set gets real objects
// (images, a CBV image, strings, a group, a movie object, a List and a Code List), two share a
// library package, one is stored compressed; the front-end bundle also carries a font and the
// demo movie's record.
#pragma once

#include "tools/ChunkWriter.h"
#include "tools/FEngPackageWriter.h"
#include "tools/DemoData.h"
#include "tools/DemoHelpBarKeys.h"
#include "tools/TexturePackWriter.h"

#include <functional>
#include <string>
#include <vector>

// The main menu's five choices (free roam, quick race, career, online, options): their icon
// textures' names, the hashes the menu finds them by and the icons' colours.
enum
{
    DEMO_MAIN_MENU_CHOICES = 5,
};
// The options main menu's six groups, the rows an option page shows at a time and the rows its
// package holds objects for (the longest page's, each placed in the window by its list).
enum
{
    DEMO_OPTIONS_MAIN_ITEMS = 6,
    DEMO_OPTION_PAGE_ROWS = 8,
    DEMO_OPTION_PAGE_ROW_OBJECTS = 24,
};
extern const char *const kDemoMainMenuIconNames[DEMO_MAIN_MENU_CHOICES];
extern const uint32_t kDemoMainMenuIconHashes[DEMO_MAIN_MENU_CHOICES];
extern const uint32_t kDemoMainMenuIconColours[DEMO_MAIN_MENU_CHOICES];

// The dialog packages: a background, "message_blurb", the buttons "Button1" to "Button3" (with
// Highlight, UnHighlight and FadeIn scripts) and their captions BUTTON_TEXT_1 to BUTTON_TEXT_3.
enum
{
    DEMO_DIALOG_PACKAGES = 9,
};
// The width the dialogs' message wraps at, inside their 420-wide background.
const uint32_t kDemoDialogMessageWidth = 380;
extern const char *const kDemoDialogPackages[DEMO_DIALOG_PACKAGES];
FEngPackageDesc DemoDialogPackage(const char *name);
// Writes every dialog package's chunk, as the front-end bundle carries them.
void AddDemoDialogPackages(ChunkWriter &w);
// The objects of an option page (the rows' names, values, arrows, sliders and focus bars for every
// row a page may build, the masters that lay them out, a scroll bar and the exit veil on the menu
// object), the pad passed to the screen. The rows' focus bars suit rows that place their backing
// (backingX, backingY) from their top-left (the option rows' (276, 10); some screens' rows differ).
void AddDemoOptionPageObjects(FEngPackageDesc &p, const char *name, float backingX = 276.0f,
                              float backingY = 10.0f);
// An icon menu like the main menu's with `items` templates (more than the main menu's are made
// like its first), the title known by hash
// (0x42ADB44C) and the dim scripts on the menu object.
FEngPackageDesc DemoIconMenuPackage(const char *name, int items);
// The demo option list's seven rows, scroll bar, done button and dim object.
void AddDemoOptionList(FEngPackageDesc &p);

// Writes the package's chunk (and, for the front-end bundle's first package, the library package,
// the font and the movie record).
void AddDemoFrontEndPackage(ChunkWriter &w, const char *package);
// The package as AddDemoFrontEndPackage writes it, for checks made from the package's own data.
FEngPackageDesc DemoFrontEndPackageDesc(const char *package);
// The front end's plain textures: the packages' button ("FE_BUTTON", grey), the white of plain
// images ("FE_WHITE") and a white disc for round lights ("FE_DISC"), drawn blended by the image's
// alpha, and the highlight ("FE_HIGHLIGHT", amber), drawn unblended.
void AppendDemoFrontEndPlainTextures(std::vector<TextureDesc> &textures);
// The white disc of round lights, as the front end's texture pack holds it.
TextureDesc DemoDiscTexture();
// The chunks the front-end bundle carries besides its packages (its texture pack, the dialog
// packages, the button grid and the movie record).
void AddDemoFrontEndExtras(ChunkWriter &w);
// The library package "UI_Library.fng" the help bar uses; it travels with the help bar in the
// global bundle, so that the bar can be pushed before the front end's bundle is in.
void AddDemoFrontEndLibrary(ChunkWriter &w);
// The fonts and the texture pack of their glyphs and the HUD's textures, in the global bundle,
// so that texts and the HUD draw in a race started without the front end.
void AddDemoGlobalFontsAndHudTextures(ChunkWriter &w);
// The textures of the global bundle's pack besides the glyphs: resident from start-up, in the
// front end and in the game alike.
std::vector<TextureDesc> DemoGlobalFrontEndTextures();
// Hands the front-end bundle's textures (resident only while that bundle is) to `use`; their
// names last only as long as the call.
void UseDemoFrontEndTextures(const std::function<void(const std::vector<TextureDesc> &)> &use);
// The help bar ("UI_PC_Help_Bar.fng") along the screen's bottom (from the screen's centre, y
// down): the bar's top and height, and its six button slots, each an icon and the caption after it.
constexpr float kDemoHelpBarTop = 192.0f, kDemoHelpBarHeight = 48.0f;
// The icons are key caps, as wide and tall as their textures (one texel a pixel).
constexpr float kDemoHelpSlotFirstX = -310.0f, kDemoHelpSlotStep = 106.0f;
constexpr float kDemoHelpIconWidth = (float)kDemoHelpKeyWidth, kDemoHelpIconHeight = (float)kDemoHelpKeyHeight;
constexpr float kDemoHelpCaptionGap = 6.0f;
// The middle of the bar's lower row, where the slots stand.
constexpr float kDemoHelpButtonRow = kDemoHelpBarTop + kDemoHelpBarHeight - 14.0f;
// "UI_ButtonGrid.fng": nine buttons on a 3 x 3 grid (120 apart across, 80 down; the sixth, right
// of the middle, disabled), a caption, and package responses to accept, its release and back.
FEngPackageDesc DemoButtonGridPackage();

// "DemoOptionsMenu.inputscript": once the main menu is up (the wait "menu") the keyboard steps
// the icon strip right four times to the options and accepts; in the options main menu that opens
// it steps right twice, left once and right again, and backs out.
std::string BuildDemoOptionsMenuInputScript();
// "DemoIntroRace.inputscript": the quick race from the main menu, accept on the mode select (the
// wait "modeselect"), the track select and the mode options (the wait "modeoptions"), then the car
// select's start (the wait "carselect"): the demo event launched from the front end, which plays
// its intro.
std::string BuildDemoIntroRaceInputScript();
void AppendDemoFrontEndScript(std::vector<DemoFile> &files);
