/*
 * Builds the data for the demo's performance shop, dyno and tuning: the front-end screens, the
 * icon textures and the English and German texts. A caller first asks IsDemoPerformanceShopPackage
 * whether a screen name belongs here, then passes it to DemoPerformanceShopPackage, which picks a
 * builder and gets a finished FEngPackageDesc back by value. The builders start from
 * DemoShopIconMenu and append objects in order, and several steps patch the object appended last,
 * so the order of calls matters. The builders share only constants, so screens can be built in any
 * order. Textures and strings are separate passes that append to containers the caller owns.
 */
#include "tools/DemoPerformanceShopData.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPerformanceData.h"
#include "tools/DemoShopScreensData.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// These thirteen names are both the keys compared in the two public package functions and the
// names given to the built packages. A new screen needs its constant here, an entry in the list of
// IsDemoPerformanceShopPackage and a branch in DemoPerformanceShopPackage. Without the branch it
// would come out as the brand screen, which is the fallback there.
const char kCategoryMenu[] = "UI_ChoosePerformanceCategory.fng";
const char kPackageScreen[] = "UI_ChoosePerformancePackage.fng";
const char kPartsOverlay[] = "UI_BuyPerformanceParts.fng";
const char kBrandSelect[] = "UI_PerformanceBrandSelect.fng";
const char kDynoMain[] = "UI_PerformanceDyno_MAIN.fng";
const char kTuningSetting[] = "UI_PerformanceTuning_Setting.fng";
const char kTuningMaster[] = "UI_PerformanceTuning_Master.fng";
const char kTuningSliders[] = "UI_PerformanceTuning_Sliders.fng";
const char kTuningDrivetrain[] = "UI_PerformanceTuning_Drivetrain.fng";
const char kTuningGraph[] = "UI_PerformanceTuning_Graph.fng";
const char kTuningNitrous[] = "UI_PerformanceTuning_NOS.fng";
const char kDynoResults[] = "UI_PerformanceDyno_Results.fng";
const char kDynoChart[] = "UI_PerformanceDyno_Chart.fng";

// The comparison is exact and case sensitive, so a name that differs only in the case of its
// extension does not match. Both arguments must be real strings, because strcmp has no defined
// result for a null pointer.
bool Is(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

// The 68 parts by id: English and German names.
const char *const kPartNames[68][2] = {
    {"LIGHTWEIGHT SEATS", "LEICHTBAUSITZE"},       {"LEXAN WINDOWS", "LEXAN-SCHEIBEN"},
    {"CARBON HOOD PANEL", "CARBON-HAUBENBLECH"},   {"STRIPPED INTERIOR", "AUSGER\xc4UMTER INNENRAUM"},
    {"CARBON DOOR SKINS", "CARBON-T\xdcRBLECHE"},  {"TITANIUM FASTENERS", "TITAN-SCHRAUBEN"},
    {"SHORT SHIFTER", "SHORT-SHIFTER"},            {"CLUTCH KIT", "KUPPLUNGSSATZ"},
    {"LIGHT FLYWHEEL", "LEICHTES SCHWUNGRAD"},     {"LIMITED SLIP DIFF", "SPERRDIFFERENZIAL"},
    {"RACE GEARBOX", "RENNGETRIEBE"},              {"CARBON DRIVESHAFT", "CARBON-KARDANWELLE"},
    {"WET NITROUS SHOT", "NASSE LACHGASEINSPRITZUNG"}, {"DIRECT PORT NITROUS", "DIREKTE LACHGASEINSPRITZUNG"},
    {"DOUBLE BOTTLE KIT", "DOPPELFLASCHEN-KIT"},   {"COLD AIR INTAKE", "KALTLUFTANSAUGUNG"},
    {"HEADERS", "F\xc4\x43HERKR\xdcMMER"},         {"SPORT EXHAUST", "SPORTAUSPUFF"},
    {"CAMSHAFTS", "NOCKENWELLEN"},                 {"PORTED HEADS", "BEARBEITETE K\xd6PFE"},
    {"FORGED PISTONS", "GESCHMIEDETE KOLBEN"},     {"STROKER CRANK", "HUBKURBELWELLE"},
    {"RACE VALVETRAIN", "RENNVENTILTRIEB"},        {"DRY SUMP", "TROCKENSUMPF"},
    {"BALANCED BLOCK", "GEWUCHTETER BLOCK"},       {"TURBO MANIFOLD", "TURBOKR\xdcMMER"},
    {"SMALL TURBO", "KLEINER TURBO"},              {"INTERCOOLER", "LADELUFTK\xdcHLER"},
    {"BLOW-OFF VALVE", "SCHUBUMLUFTVENTIL"},       {"BIG TURBO", "GROSSER TURBO"},
    {"TWIN TURBO KIT", "BITURBO-KIT"},             {"LOWERING SPRINGS", "TIEFERLEGUNGSFEDERN"},
    {"SPORT DAMPERS", "SPORTD\xc4MPFER"},          {"SWAY BARS", "STABILISATOREN"},
    {"COILOVERS", "GEWINDEFAHRWERK"},              {"STRUT BRACES", "DOMSTREBEN"},
    {"POLY BUSHINGS", "PU-BUCHSEN"},               {"RACE COILOVERS", "RENN-GEWINDEFAHRWERK"},
    {"ADJUSTABLE ARMS", "EINSTELLBARE LENKER"},    {"CORNER BALANCE", "ECKGEWICHTSABSTIMMUNG"},
    {"SPORT PADS", "SPORTBEL\xc4GE"},              {"DRILLED ROTORS", "GELOCHTE SCHEIBEN"},
    {"BRAIDED LINES", "STAHLFLEXLEITUNGEN"},       {"BIG BRAKE KIT", "GROSSE BREMSANLAGE"},
    {"RACE CALIPERS", "RENNS\xc4TTEL"},            {"SPEED LIMITER REMOVAL", "BEGRENZER-ENTFERNUNG"},
    {"RACE ECU", "RENN-STEUERGER\xc4T"},           {"ECU CHIP", "STEUERGER\xc4TE-CHIP"},
    {"FUEL PUMP", "BENZINPUMPE"},                  {"INJECTORS", "EINSPRITZD\xdcSEN"},
    {"FUEL RAIL", "EINSPRITZLEISTE"},              {"STANDALONE ECU", "FREI PROGRAMMIERBARES STEUERGER\xc4T"},
    {"DATA LOGGER", "DATENLOGGER"},                {"STREET TIRES", "STRASSENREIFEN"},
    {"SPORT TIRES", "SPORTREIFEN"},                {"SEMI-SLICKS", "SEMI-SLICKS"},
    {"FRONT LIP", "FRONTLIPPE"},                   {"FRONT SPLITTER", "FRONTSPLITTER"},
    {"RACE SPLITTER", "RENNSPLITTER"},             {"SIDE SKIRTS", "SEITENSCHWELLER"},
    {"AERO SKIRTS", "AERO-SCHWELLER"},             {"RACE SKIRTS", "RENNSCHWELLER"},
    {"REAR DIFFUSER", "HECKDIFFUSOR"},             {"CARBON DIFFUSER", "CARBON-DIFFUSOR"},
    {"RACE DIFFUSER", "RENNDIFFUSOR"},             {"DUCKTAIL WING", "ENTENB\xdcRZEL"},
    {"GT WING", "GT-FL\xdcGEL"},                   {"RACE WING", "RENNFL\xdcGEL"},
};

// Each row is the label's key, the English text and the German text. The German letters are
// single-byte codes such as \xdc, and a hex escape swallows every hex digit that follows it. That
// is why a literal is split where the next letter is A to F: "\xdc" "BERSETZUNG" must not be
// joined, or the B and E would be read as part of the escape. Rows with a % format must keep the
// same conversions in the same order in both languages. Equal English texts under different keys
// are separate labels: the two ECU MAP rows differ in German.
const DemoLabel kLabels[] = {
    // The categories, which also head the package screen.
    {0x026EEA5Eu, "ENGINE", "MOTOR"},
    {0xA7884765u, "ECU", "STEUERGER\xc4T"},
    {0x73AD2F72u, "DRIVETRAIN", "ANTRIEBSSTRANG"},
    {0x9C34C75Fu, "SUSPENSION", "FAHRWERK"},
    {0xA7886F38u, "NITROUS", "LACHGAS"},
    {0xABCA6AEFu, "TIRES", "REIFEN"},
    {0xAA8959ADu, "BRAKES", "BREMSEN"},
    {0x758D5E3Cu, "WEIGHT REDUCTION", "GEWICHTSREDUZIERUNG"},
    {0xABD0FF14u, "TURBO", "TURBO"},
    {0x6AA654C5u, "SPONSOR PERFORMANCE SHOP", "SPONSOREN-TUNINGSHOP"},
    {0xDCCD75F8u, "PERFORMANCE UPGRADES", "LEISTUNGSTEILE"},
    // The package screen.
    {0xDF3FD1D6u, "SINGLE PARTS", "EINZELTEILE"},
    {0xED55C635u, "REMOVE UPGRADES", "TEILE AUSBAUEN"},
    {0x6DA17A25u, "PACKAGE PRICE", "PAKETPREIS"},
    {0x66559034u, "SPONSOR PRICE", "SPONSORENPREIS"},
    {0xA4C02484u, "FREE", "GRATIS"},
    {0xED56BE1Fu, "INSTALLED", "EINGEBAUT"},
    {0x0371711Cu, "OWNED", "IM BESITZ"},
    {0x4287206Fu, "AVAILABLE", "VERF\xdcGBAR"},
    {0xB84A37FAu, "EVERY PART OF THIS PACKAGE IS INSTALLED.", "ALLE TEILE DIESES PAKETS SIND EINGEBAUT."},
    {0xF2D7FFABu, "INSTALL THIS PACKAGE?", "DIESES PAKET EINBAUEN?"},
    {0x0217453Fu, "INSTALL THIS PACKAGE? IT REPLACES PARTS OF A HIGHER LEVEL.",
     "DIESES PAKET EINBAUEN? ES ERSETZT TEILE EINER H\xd6HEREN STUFE."},
    {0x94F4C140u, "BUY THIS PACKAGE?", "DIESES PAKET KAUFEN?"},
    {0xFDDD0C23u, "BUY THIS PACKAGE? IT REPLACES PARTS OF A HIGHER LEVEL.",
     "DIESES PAKET KAUFEN? ES ERSETZT TEILE EINER H\xd6HEREN STUFE."},
    {0x89D4E03Fu, "THERE IS NOTHING TO REMOVE.", "ES GIBT NICHTS AUSZUBAUEN."},
    // The single parts overlay.
    {0xF1BD1A8Au, "INSTALL THIS PART? IT REPLACES A PART OF A HIGHER LEVEL.",
     "DIESES TEIL EINBAUEN? ES ERSETZT EIN TEIL EINER H\xd6HEREN STUFE."},
    {0x3949ABEEu, "BUY THIS PART? IT REPLACES A PART OF A HIGHER LEVEL.",
     "DIESES TEIL KAUFEN? ES ERSETZT EIN TEIL EINER H\xd6HEREN STUFE."},
    // The dyno menus.
    {0x105149CBu, "RESUME", "WEITER"},
    {0xA34E13BDu, "TUNE THE CAR", "WAGEN ABSTIMMEN"},
    {0x18D5A136u, "BACK TO THE DYNO", "ZUR\xdc" "CK AUF DEN PR\xdc" "FSTAND"},
    {0xDE5CDFB2u, "LEAVE TUNING", "ABSTIMMUNG VERLASSEN"},
    {0xF62234EFu, "TEST DRIVE", "PROBEFAHRT"},
    {0x436C91D4u, "DYNO RUN", "PR\xdc" "FSTANDLAUF"},
    {0xFFE08459u, "CHANGE THE SET", "SATZ WECHSELN"},
    {0x410258C3u, "SAVE THE SETS", "S\xc4TZE SPEICHERN"},
    {0x5AE1D9E5u, "SET 1", "SATZ 1"},
    {0x5B4967F0u, "SET 2", "SATZ 2"},
    {0xC476882Bu, "SET 3", "SATZ 3"},
    {0xCA169C60u, "SET 4", "SATZ 4"},
    {0xCC76DEE5u, "SET 5", "SATZ 5"},
    {0xEF3772C1u, "SUSPENSION", "FAHRWERK"},
    {0xE8DA9E62u, "GEARING", "\xdc" "BERSETZUNG"},
    {0x7ED554D1u, "AERODYNAMICS", "AERODYNAMIK"},
    {0x6741BF48u, "BRAKES AND TIRES", "BREMSEN UND REIFEN"},
    {0x135BDD07u, "ECU MAP", "STEUERGER\xc4TE-KENNFELD"},
    {0x5AE08536u, "BOOST MAP", "LADEDRUCK-KENNFELD"},
    {0x135C04DAu, "NITROUS", "LACHGAS"},
    {0x6BB7037Eu, "TUNE WITH THIS SET?", "MIT DIESEM SATZ ABSTIMMEN?"},
    {0x455C3F80u, "PUT THE CAR BACK ON THE DYNO?", "DEN WAGEN ZUR\xdc" "CK AUF DEN PR\xdc" "FSTAND STELLEN?"},
    {0x0D7DE8ABu, "SAVE THE CHANGED SETS?", "DIE GE\xc4NDERTEN S\xc4TZE SPEICHERN?"},
    {0xA2323032u, "KEEP THE CHANGES TO THIS SET?", "DIE \xc4NDERUNGEN AN DIESEM SATZ BEHALTEN?"},
    {0x71851654u, "SAVE THE CHANGED SETS BEFORE LEAVING?", "DIE GE\xc4NDERTEN S\xc4TZE VOR DEM VERLASSEN SPEICHERN?"},
    {0xFC820867u, "LEAVE TUNING AND RETURN TO THE LOT?", "ABSTIMMUNG VERLASSEN UND ZUM H\xc4NDLER ZUR\xdc" "CK?"},
    {0xB3FB59A9u, "LEAVE TUNING AND RETURN TO THE SHOP?", "ABSTIMMUNG VERLASSEN UND ZUM SHOP ZUR\xdc" "CK?"},
    {0xE5A0D45Eu, "LEAVE TUNING AND RETURN HOME?", "ABSTIMMUNG VERLASSEN UND NACH HAUSE?"},
    {0x40813F63u, "LEAVE TUNING?", "ABSTIMMUNG VERLASSEN?"},
    // The tuning sliders: names, units, ends and help.
    {0xFE22B6A2u, "FRONT SPRINGS", "FEDERN VORN"},
    {0x93B7D1A3u, "REAR SPRINGS", "FEDERN HINTEN"},
    {0xEFDB2567u, "FRONT DAMPERS", "D\xc4MPFER VORN"},
    {0x87C86448u, "REAR DAMPERS", "D\xc4MPFER HINTEN"},
    {0xB6D444B4u, "FRONT ANTI-ROLL BAR", "STABILISATOR VORN"},
    {0xFF0CBFD5u, "REAR ANTI-ROLL BAR", "STABILISATOR HINTEN"},
    {0x0B161EC3u, "FRONT RIDE HEIGHT", "BODENFREIHEIT VORN"},
    {0x534E99E4u, "REAR RIDE HEIGHT", "BODENFREIHEIT HINTEN"},
    {0x2430E6BEu, "STEERING", "LENKUNG"},
    {0x6A71E798u, "FINAL DRIVE", "ACHS\xdc" "BERSETZUNG"},
    {0x7D822B64u, "FIRST GEAR", "ERSTER GANG"},
    {0x7D822B65u, "SECOND GEAR", "ZWEITER GANG"},
    {0x7D822B66u, "THIRD GEAR", "DRITTER GANG"},
    {0x7D822B67u, "FOURTH GEAR", "VIERTER GANG"},
    {0x7D822B68u, "FIFTH GEAR", "F\xdc" "NFTER GANG"},
    {0x7D822B69u, "SIXTH GEAR", "SECHSTER GANG"},
    {0x55C60293u, "NITROUS DURATION", "LACHGAS-DAUER"},
    {0xFBBDD223u, "NITROUS TORQUE", "LACHGAS-DREHMOMENT"},
    {0x2308F06Cu, "BRAKE BALANCE", "BREMSKRAFTVERTEILUNG"},
    {0x3988FAEFu, "FRONT TIRE PRESSURE", "REIFENDRUCK VORN"},
    {0xE4EEBD70u, "REAR TIRE PRESSURE", "REIFENDRUCK HINTEN"},
    {0xD99FC2E4u, "FRONT DOWNFORCE", "ANPRESSDRUCK VORN"},
    {0x21D83E05u, "REAR DOWNFORCE", "ANPRESSDRUCK HINTEN"},
    {0xC8B8FBF1u, "ECU MAP", "KENNFELD"},
    {0xFE82FDE0u, "BOOST", "LADEDRUCK"},
    {0x5E1F61EEu, "MM", "MM"},
    {0x6382ECE0u, "IN", "ZOLL"},
    {0xCBBC8BF8u, "KM/H", "KM/H"},
    {0x26033125u, "LOW", "TIEF"},
    {0xE66708F3u, "HIGH", "HOCH"},
    {0xE66D2A8Fu, "SOFT", "WEICH"},
    {0xE666E852u, "STIFF", "HART"},
    {0xE6692B0Au, "SLOW", "LANGSAM"},
    {0xE669E1C6u, "QUICK", "DIREKT"},
    {0xCEBFAA36u, "ACCELERATION", "BESCHLEUNIGUNG"},
    {0x95A7073Du, "TOP SPEED", "H\xd6" "CHSTGESCHWINDIGKEIT"},
    {0x001C0CC9u, "REAR", "HINTEN"}, // the hashes of the words: the brake bias runs from rear to front
    {0x02CBDC28u, "FRONT", "VORN"},
    {0xE66F30DBu, "LESS", "WENIGER"},
    {0x36C30E70u, "MORE", "MEHR"},
    {0xCBBCB1C5u, "HELP", "HILFE"},
    {0xD7C2416Au, "STIFFER SPRINGS KEEP THE BODY FLAT IN CORNERS.", "H\xc4RTERE FEDERN HALTEN DIE KAROSSERIE IN KURVEN FLACH."},
    {0x6AD0772Fu, "FIRMER DAMPERS SETTLE THE CAR FASTER.", "STRAFFERE D\xc4MPFER BERUHIGEN DEN WAGEN SCHNELLER."},
    {0xC4553F70u, "A STIFFER BAR REDUCES BODY ROLL.", "EIN H\xc4RTERER STABILISATOR VERRINGERT DIE SEITENNEIGUNG."},
    {0xF51BD160u, "A LOWER CAR GRIPS BETTER ON SMOOTH ROADS.", "EIN TIEFERER WAGEN HAFTET AUF GLATTEN STRASSEN BESSER."},
    {0x184AB1A3u, "QUICKER STEERING TURNS IN SHARPER.", "DIREKTERE LENKUNG LENKT SCH\xc4RFER EIN."},
    {0x2EA43025u, "A SHORTER FINAL DRIVE ACCELERATES HARDER.", "EINE K\xdc" "RZERE ACHS\xdc" "BERSETZUNG BESCHLEUNIGT ST\xc4RKER."},
    {0xE2E98554u, "EACH GEAR SETS THE SPEED IT REACHES AT THE REDLINE.", "JEDER GANG BESTIMMT DAS TEMPO AM BEGRENZER."},
    {0x76E721C7u, "MORE FRONT BRAKE STOPS STRAIGHTER.", "MEHR BREMSKRAFT VORN BREMST STABILER."},
    {0xC7E6E649u, "LOWER PRESSURE GIVES MORE GRIP.", "WENIGER DRUCK GIBT MEHR HAFTUNG."},
    {0x9DCC6E8Bu, "MORE DOWNFORCE GRIPS BETTER BUT SLOWS THE CAR.", "MEHR ANPRESSDRUCK HAFTET BESSER, BREMST ABER."},
    {0xDACF52C1u, "RAISE A POINT OF THE ECU MAP FOR MORE TORQUE AT THAT ENGINE SPEED.",
     "HEBE EINEN PUNKT DES KENNFELDS F\xdc" "R MEHR DREHMOMENT BEI DIESER DREHZAHL."},
    {0xCD085170u, "RAISE A POINT OF THE BOOST MAP FOR MORE BOOST AT THAT ENGINE SPEED.",
     "HEBE EINEN PUNKT DES LADEDRUCK-KENNFELDS F\xdc" "R MEHR LADEDRUCK BEI DIESER DREHZAHL."},
    {0x46B41BB8u, "A LONGER SHOT GIVES LESS TORQUE, A SHORTER ONE MORE.",
     "EIN L\xc4NGERER SCHUSS GIBT WENIGER DREHMOMENT, EIN K\xdc" "RZERER MEHR."},
    {0x035C9376u, "SHOT LENGTH (S)", "SCHUSSDAUER (S)"},
    {0x3389F685u, "ENGINE SPEED (X 1000 RPM)", "DREHZAHL (X 1000 U/MIN)"},
    {0x38D548D2u, "TORQUE (%s)", "DREHMOMENT (%s)"},
    {0x29F4BF03u, "S", "S"},
    {0x76F2BC60u, "%$.0f %s AT %d RPM", "%$.0f %s BEI %d U/MIN"},
    {0x43AEEF78u, "%$.0f %s AT %d RPM", "%$.0f %s BEI %d U/MIN"},
    {0x5B81D613u, "NM", "NM"},
    {0xACB8DFF3u, "LB-FT", "LB-FT"},
    {0x5B81D5BAu, "KW", "KW"},
    {0xCBBC6512u, "HP", "PS"},
};

// A bar of the package screen or the overlay: backing, handle, fill, end cap and the preview image
// (which grows or shrinks as the preview is better or worse).
void AddBar(FEngPackageDesc &p, const char *backing, const char *handle, const char *current, const char *cap,
            const char *preview, float x, float y)
{
    // The bar's pieces stand where the bar places them from the backing's top left (the fill 9
    // below it and 12 high, the handle 7 below it and 20 high), so the backing is 30 high and lies
    // behind them.
    AddDemoShopObject(p, 1, backing, 0, x, y, 200, 30, 0xFF303840);
    // Replaces the start data of the backing just appended, so it has to come before the next
    // object is added, or it would overwrite that one instead. The point passed is the middle of
    // the 200 by 30 backing: for the acceleration bar at x -280, y 88 it is -280 + 100 = -180 and
    // 88 + 15 = 103. A change of the backing's size must be made in both calls and in these two
    // half sizes.
    p.Objects.back().Start = FEngObjectStart(1, x + 100.0f, y + 15.0f, 12.0f, 200, 30, 0xFF303840);
    // A null handle means the bar has none, as with the torque and horsepower bars of the parts
    // overlay. The other four names are used without such a test and must be given.
    if (handle != nullptr)
        AddDemoShopObject(p, 1, handle, 0, x, y, 6, 20, 0xFFFFFFFF);
    AddDemoShopObject(p, 1, current, 0, x, y + 4, 100, 12, 0xFF40A0FF);
    AddDemoShopObject(p, 1, cap, 0, x, y, 4, 20, 0xFFE0E0E0);
    // Of the bar's pieces, this is the one that gets scripts, one for each direction of the
    // preview. The widths of the fill (100) and of the preview (40) are just the starting sizes
    // written into the package.
    AddDemoShopObject(p, 1, preview, 0, x, y + 4, 40, 12, 0xFF80FF00, {"ToLesser", "ToGreater"});
}

// The acceleration, top speed and handling bars.
void AddRatingBars(FEngPackageDesc &p)
{
    // The three bars share the left edge at -280 and stand 34 apart (88, 122, 156). With backings
    // 30 high that leaves a gap of 4 between them, so a taller backing in AddBar needs a wider
    // step here. The package screen and the dyno results both call this function, and a move here
    // shifts the bars on both screens.
    AddBar(p, "Accel_backing", "accel_handle", "accel_cur", "accel_end_cap", "accel_preview", -280, 88);
    AddBar(p, "top_speed_backing", "top_speed_handle", "top_speed_cur", "top_speed_end_cap", "top_speed_preview",
           -280, 122);
    AddBar(p, "handling_backing", "handling_handle", "handling_cur", "handling_end_cap", "handling_preview", -280,
           156);
}

FEngPackageDesc CategoryMenu()
{
    // The second argument is the number of items in the icon strip. Ten equals the nine
    // PERF_ICON_CATEGORY rows plus PERF_ICON_TUNING in the texture table below.
    FEngPackageDesc p = DemoShopIconMenu(kCategoryMenu, 10, kDemoShowroomBackdrop);   // with its "ICON_TITLE"
    AddDemoShopExitAnimation(p);
    return p;
}

FEngPackageDesc PackageScreen()
{
    // Five items, the same number as the package screen's icons in the texture table: the single
    // parts, the three packages and the removal.
    FEngPackageDesc p = DemoShopIconMenu(kPackageScreen, 5, kDemoShowroomBackdrop);
    AddDemoShopObject(p, 2, "ITEM_LABEL", 0x0666176Bu, 0, 40, 1, 1, 0xFFE0C040);
    AddDemoShopExitAnimation(p);
    AddDemoShopMenuScripts(p, {"Dim", "UnDim", "Dim2", "UnDim2", "PackageFadeIn", "PackageFadeOut", "Init"});
    AddDemoShopObject(p, 5, "DETAILS", 0x3D3F9F04u, 60, -160, 1, 1, 0xFFFFFFFF, {"Hide", "Show"});
    // The item rows at the upper left: the check square, then the part's name written rightwards
    // from just after it (a long name stays clear of the square), then its status column, which
    // ends left of the garage's blueprint at the upper right.
    char name[32];
    // The object names are numbered from 1 while the positions count from 0, hence the n - 1. The
    // four rows stand at y -150, -126, -102 and -78, which keeps them above the price line at -40.
    // A fifth row would land at -54, and a sixth at -30 would run past the price line. The name,
    // the status text and the square of one row share the same y, so they stay level when the step
    // is changed.
    for (int n = 1; n <= 4; n++)
    {
        const float y = -150.0f + 24.0f * (float)(n - 1);
        std::snprintf(name, sizeof(name), "PartName_%d", n);
        AddDemoShopObject(p, 2, name, 0, -208, y, 1, 1, 0xFFFFFFFF, {"Init", "Purchased"});
        // Assigning a fresh FEngFields drops whatever extra fields the call above gave the text
        // object, and the next line then writes the two it is to have. Both lines act on
        // Objects.back(), so they must stay directly after the PartName object and before the
        // PartPrice one, which keeps its own fields.
        p.Objects.back().Extra = FEngFields();
        p.Objects.back().Extra.U32(0x6A53, 0).Wide(0x7453, "");
        std::snprintf(name, sizeof(name), "PartPrice_%d", n);
        AddDemoShopObject(p, 2, name, 0, 140, y, 1, 1, 0xFF80E080, {"Init", "Purchased"});
        std::snprintf(name, sizeof(name), "PURCHASED_ICON_%d", n);
        // The square's key is computed from the numbered name at run time, so it follows the name
        // for each row. The two texts of the row pass 0 instead.
        AddDemoShopObject(p, 1, name, bStringHash(name), -230, y, 16, 16, 0xFF80FF00, {"Hide", "Show"});
    }
    // The caption and the price share the line at y -40, the savings come 20 below and the
    // player's cash another 20 below that, on its box. The three amounts are all placed at x 260
    // so that they form one column. The box colour has 0x80 in its top byte, which is about half
    // opacity.
    AddDemoShopObject(p, 2, "PRICE_CAPTION", 0x06E0C9A8u, 80, -40, 1, 1, 0xFFE0C040);
    AddDemoShopObject(p, 2, "SAVINGS", 0xBE8693E1u, 260, -20, 1, 1, 0xFF80FF00);
    AddDemoShopObject(p, 2, "PRICE", 0x0380B632u, 260, -40, 1, 1, 0xFF80E080);
    AddDemoShopObject(p, 1, "CASH_BOX", 0x89CA4FDBu, 180, 0, 160, 20, 0x80101820);
    AddDemoShopObject(p, 2, "Player_cash", 0, 260, 0, 1, 1, 0xFFFFFFFF);
    AddRatingBars(p);
    return p;
}

// An option page of the shop stands over the showroom (or the dyno): its backdrop is clear.
void ClearOptionPageBackdrop(FEngPackageDesc &p)
{
    // Only the opacity is changed: shifting the backdrop colour right by 24 leaves its top byte,
    // so a colour of 0x80101820 would give 0x80, or 128. The other components of the start data
    // stay as they are. The size test keeps the write to index 3 inside the data of an object with
    // a short start list. The loop sees just the objects already in the package, so the option
    // page's objects must be added before this is called. If there is no BACKGROUND object,
    // nothing happens.
    for (FEngObjectDesc &o : p.Objects)
        if (o.Name == "BACKGROUND" && o.Start.size() >= 4)
            o.Start[3] = kDemoShowroomBackdrop >> 24;
}

FEngPackageDesc PartsOverlay()
{
    // The icon menu is made with no items and its objects are then thrown away; what the call set
    // up in the package apart from the objects is kept. Clearing has to come before
    // AddDemoOptionPageObjects, since it would otherwise remove the page's own rows. The brand and
    // slider screens are built in the same way.
    FEngPackageDesc p = DemoShopIconMenu(kPartsOverlay, 0, 0x00000000u);
    p.Objects.clear();
    AddDemoOptionPageObjects(p, kPartsOverlay);
    ClearOptionPageBackdrop(p);
    AddDemoShopMenuScripts(p, {"Dim", "UnDim"});
    // These two bars stand 40 apart, at y 120 and 160, and pass no handle. The gain texts below
    // use the same two y values, so a bar and its text have to be moved together.
    AddBar(p, "torque_backing", nullptr, "torque_current_bar", "torque_left_cap", "torque_preview_bar", -280, 120);
    AddBar(p, "horsepower_backing", nullptr, "horsepower_current_bar", "horsepower_left_cap",
           "horsepower_preview_bar", -280, 160);
    AddDemoShopObject(p, 2, "TORQUE_GAIN", 0x18531358u, 0, 120, 1, 1, 0xFF80FF00);
    AddDemoShopObject(p, 2, "POWER_GAIN", 0x6BB32446u, 0, 160, 1, 1, 0xFF80FF00);
    return p;
}

FEngPackageDesc BrandSelect()
{
    // As on the parts overlay, the menu's objects are replaced by those of an option page. The
    // name comes from the constant and not from a parameter, so the result carries the brand
    // screen's name whatever name led here.
    FEngPackageDesc p = DemoShopIconMenu(kBrandSelect, 0, 0x00000000u);
    p.Objects.clear();
    // The brand rows place their backings 232 right of and 64 below their top-left.
    AddDemoOptionPageObjects(p, kBrandSelect, 232.0f, 64.0f);
    ClearOptionPageBackdrop(p);
    char name[32];
    // One image for each row of the option page, 30 apart: row 1 at y -150, row 2 at -120. The
    // count comes from DEMO_OPTION_PAGE_ROWS, so the images grow in number with the page. The
    // start and the step repeat those used in SliderScreen and have to be changed in both places.
    for (int n = 1; n <= DEMO_OPTION_PAGE_ROWS; n++)
    {
        std::snprintf(name, sizeof(name), "OPTION_IMAGE_%d", n);
        AddDemoShopObject(p, 1, name, 0, 290, -150.0f + 30.0f * (float)(n - 1), 24, 24, 0xFFFFFFFF);
    }
    AddDemoShopObject(p, 5, "SCROLL_HINT", 0x6D017BC5u, 0, 110, 1, 1, 0xFFFFFFFF);
    AddDemoShopObject(p, 1, "MORE_ROWS", 0xB34A6C2Bu, 0, 100, 16, 8, 0xFFE0C040);
    return p;
}

// A dyno menu: an icon strip with its title, the set's name and the exit animation.
FEngPackageDesc DynoMenu(const char *name, int items)
{
    // The name and the item count come from DemoPerformanceShopPackage, which uses this one
    // builder for three menus with 6, 5 and 7 items. An object added here therefore appears in all
    // three.
    FEngPackageDesc p = DemoShopIconMenu(name, items, kDemoShowroomBackdrop);   // with its "ICON_TITLE"
    AddDemoShopObject(p, 2, "SET_NAME", 0x242217C1u, 0, -170, 1, 1, 0xFFFFFFFF);
    AddDemoShopExitAnimation(p);
    return p;
}

// A slider screen: the option page's rows with their end labels and tips; the drivetrain's also
// the speed marks of its chart.
FEngPackageDesc SliderScreen(const char *name, bool drivetrain)
{
    // The name is passed on to the package and to the option page, so the two slider screens
    // differ in name as well as in the marks that the drivetrain flag adds.
    FEngPackageDesc p = DemoShopIconMenu(name, 0, 0x00000000u);
    p.Objects.clear();
    AddDemoOptionPageObjects(p, name);
    ClearOptionPageBackdrop(p);
    char object[32];
    for (int n = 1; n <= DEMO_OPTION_PAGE_ROWS; n++)
    {
        // Row n starts at -150 + 30 * (n - 1), so row 3 is at -90. The tip stands on that line at
        // the right, while the two end labels go 12 lower, at -78 for row 3, and so still clear
        // the next row at -60.
        const float y = -150.0f + 30.0f * (float)(n - 1);
        std::snprintf(object, sizeof(object), "OPTION_DATA_B_%d", n);
        AddDemoShopObject(p, 2, object, 0, 90, y + 12, 1, 1, 0xFFA0A0A0, {"Highlight", "UnHighlight"});
        std::snprintf(object, sizeof(object), "OPTION_DATA_C_%d", n);
        AddDemoShopObject(p, 2, object, 0, 250, y + 12, 1, 1, 0xFFA0A0A0, {"Highlight", "UnHighlight"});
        std::snprintf(object, sizeof(object), "TIP_TEXT_%d", n);
        AddDemoShopObject(p, 2, object, 0, 300, y, 1, 1, 0xFFE0C040, {"Highlight", "UnHighlight"});
    }
    // The flag is part of the loop's condition, so without it the body does not run at all. With
    // it, eight marks are made from x -250 to -250 + 60 * 7 = 170.
    for (uint32_t k = 0; drivetrain && k < 8; k++)
    {
        std::snprintf(object, sizeof(object), "SPEED_MARK_%u", k);
        // The marks take consecutive keys, 0xAEA3C019 for mark 0 up to 0xAEA3C020 for mark 7.
        // Changing the number of marks therefore also changes how many keys after the first are
        // taken.
        AddDemoShopObject(p, 2, object, 0xAEA3C019u + k, -250.0f + 60.0f * (float)k, 200, 1, 1, 0xFFFFFFFF);
    }
    return p;
}

// The curve screen: over the graph's backdrop nine bars side by side, each the adjustable range's
// top (dim), the point's value and the range's bottom (dark) standing on the base line, with the pull
// point on the value; the engine-speed marks along the bottom, the value marks up the side, the axis
// title and the unit caption.
FEngPackageDesc CurveScreen()
{
    FEngPackageDesc p = DemoShopIconMenu(kTuningGraph, 0, 0x00000000u);
    AddDemoShopExitAnimation(p);
    // The graph's frame, from which the other positions on this screen are worked out. Its top is
    // 164 - 241 = -77 and its right edge -227 + 455 = 228. Dividing the width by nine gives bars
    // about 50.6 wide that touch each other and fill the frame exactly. The y axis runs downwards,
    // so a height above the base line is subtracted from bottom.
    const float left = -227.0f, bottom = 164.0f, width = 455.0f, height = 241.0f, spacing = width / 9.0f;
    AddDemoShopObject(p, 1, "GRAPH_AREA", 0, left, bottom - height, width, height, 0x80101820);
    AddDemoShopObject(p, 2, "AXIS_TITLE", 0x83841A5Eu, left + width * 0.5f - 60.0f, bottom + 26, 1, 1, 0xFFE0C040);
    AddDemoShopObject(p, 2, "UNIT_CAPTION", 0xCB9A2C64u, left - 60, bottom - height - 24, 1, 1, 0xFFE0C040);
    char object[32];
    // The ten marks are all created at the left end of the base line, and only their names differ.
    // No spacing along the axis is set here.
    for (int k = 0; k < 10; k++)
    {
        std::snprintf(object, sizeof(object), "RPM_DATA_%d", k);
        AddDemoShopObject(p, 2, object, 0, left, bottom + 3, 1, 1, 0xFFFFFFFF);
    }
    // Six marks enclose five equal steps, hence the factor 0.2: each step is 48.2 high. The first
    // is at 164 - 8 = 156 and the sixth at 164 - 241 - 8 = -85. The 8 lifts each text by the same
    // amount from the level it marks.
    for (int i = 1; i <= 6; i++)
    {
        std::snprintf(object, sizeof(object), "TORQUE_DATA_%d", i);
        AddDemoShopObject(p, 2, object, 0, left - 44, bottom - height * 0.2f * (float)(i - 1) - 8.0f, 1, 1,
                          0xFFFFFFFF);
    }
    for (int n = 1; n <= 9; n++)
    {
        // Bar 1 starts at -227 and bar 9 at about 177.4, so its right edge meets the frame at 228.
        // Each of the three pieces has its top at bottom minus its own height, which makes them
        // all end on the base line. A piece's height must therefore be changed in both the y and
        // the size argument. The starting heights are the full, half and quarter frame.
        const float x = left + spacing * (float)(n - 1);
        std::snprintf(object, sizeof(object), "GRAPHBAR_C_%d", n);
        AddDemoShopObject(p, 1, object, 0, x, bottom - height, spacing, height, 0x60406080);
        std::snprintf(object, sizeof(object), "GRAPHBAR_%d", n);
        AddDemoShopObject(p, 1, object, 0, x, bottom - height * 0.5f, spacing, height * 0.5f, 0xFF40A0FF);
        std::snprintf(object, sizeof(object), "GRAPHBAR_B_%d", n);
        AddDemoShopObject(p, 1, object, 0, x, bottom - height * 0.25f, spacing, height * 0.25f, 0xA0102040);
        std::snprintf(object, sizeof(object), "PULLPOINT_%d", n);
        // Subtracting 6, half of the point's size of 12, centres it on the middle of the bar and
        // on the top of the value piece. For bar 1 that top is at 164 - 120.5 = 43.5, so the point
        // is placed at y 37.5. If the value piece's starting height changes, this has to follow.
        AddDemoShopObject(p, 1, object, 0, x + spacing * 0.5f - 6.0f, bottom - height * 0.5f - 6.0f, 12, 12,
                          0xFFE0C040, {"Highlight", "UnHighlight"});
    }
    return p;
}

// The nitrous screen: the graph's area with its marks, the range line, the point with its two
// guides, the duration's slider below and the mouse's decrease and increase buttons.
FEngPackageDesc NitrousScreen()
{
    FEngPackageDesc p = DemoShopIconMenu(kTuningNitrous, 0, 0x00000000u);
    AddDemoShopExitAnimation(p);
    // The frame reaches from x -148 to 167 and from y -76 to 122. The slider below takes its left
    // edge and width from the same constants, so it stays lined up with the graph when the frame
    // is moved or resized.
    const float left = -148.0f, bottom = 122.0f, width = 315.0f, height = 198.0f;
    AddDemoShopObject(p, 1, "GRAPH_AREA", 0, left, bottom - height, width, height, 0x80101820);
    AddDemoShopObject(p, 2, "AXIS_TITLE", 0x83841A5Eu, left, bottom + 26, 1, 1, 0xFFE0C040);
    AddDemoShopObject(p, 2, "UNIT_CAPTION", 0xCB9A2C64u, left - 60, bottom - height - 24, 1, 1, 0xFFE0C040);
    char object[32];
    for (int k = 0; k < 10; k++)
    {
        std::snprintf(object, sizeof(object), "RPM_DATA_%d", k);
        AddDemoShopObject(p, 2, object, 0, left, bottom + 6, 1, 1, 0xFFFFFFFF);
    }
    // Four value marks here, where the curve screen has six under the same object names. They all
    // start on the base line, as do the ten engine-speed marks above at their own offset.
    for (int j = 1; j <= 4; j++)
    {
        std::snprintf(object, sizeof(object), "TORQUE_DATA_%d", j);
        AddDemoShopObject(p, 2, object, 0, left - 40, bottom, 1, 1, 0xFFFFFFFF);
    }
    // The range line, the guides and the point all start from the frame's left edge or base line.
    // The vertical pieces get the full height and the horizontal guide the full width, so each
    // spans the graph from side to side.
    AddDemoShopObject(p, 1, "RANGE_LINE", 0x11495CD6u, left, bottom - height, 3, height, 0xFF40A0FF);
    AddDemoShopObject(p, 1, "VERTICAL_GUIDE", 0x01183698u, left, bottom - height, 1, height, 0x80E0E0E0);
    AddDemoShopObject(p, 1, "HORIZONTAL_GUIDE", 0xD35A7923u, left, bottom, width, 1, 0x80E0E0E0);
    AddDemoShopObject(p, 1, "POINT_MARKER", 0x9C90D375u, left, bottom, 12, 12, 0xFFE0C040);
    // The slider's track is at y 182 and 16 high, and the offsets centre the smaller pieces on it:
    // 5 + 6 + 5 for the two knobs and 4 + 8 + 4 for the handle. The end cap starts 4 before the
    // right edge so that it finishes flush at 167. The increase button covers 177 to 193, and the
    // value text begins clear of it at 197.
    const float slider = bottom + 60.0f;
    AddDemoShopObject(p, 1, "Slider_base_1", 0, left, slider, width, 16, 0xFF303840);
    AddDemoShopObject(p, 1, "Slider_Knob_1", 0, left, slider + 5, 10, 6, 0xFF40A0FF);
    AddDemoShopObject(p, 1, "Slider_B_handle_1", 0, left, slider + 5, 10, 6, 0xFF606870);
    AddDemoShopObject(p, 1, "Slider_handle_1", 0, left, slider + 4, 8, 8, 0xFFFFFFFF);
    AddDemoShopObject(p, 1, "Slider_Beg_1", 0, left, slider, 4, 16, 0xFFE0E0E0);
    AddDemoShopObject(p, 1, "Slider_End_1", 0, left + width - 4, slider, 4, 16, 0xFFE0E0E0);
    AddDemoShopObject(p, 2, "slider_value", 0, left + width + 30, slider + 8, 1, 1, 0xFFFFFFFF);
    AddDemoShopObject(p, 1, "DECREASE", 0xD1CDA594u, left - 30, slider, 16, 16, 0xFFE0C040);
    AddDemoShopObject(p, 1, "INCREASE", 0x9345E4A7u, left + width + 10, slider, 16, 16, 0xFFE0C040);
    return p;
}

// The dyno results: three rows of five cells (two times, top speed, peak torque, peak power) and
// the three rating bars.
FEngPackageDesc ResultsScreen()
{
    FEngPackageDesc p = DemoShopIconMenu(kDynoResults, 0, kDemoShowroomBackdrop);
    AddDemoShopExitAnimation(p);
    // These words are the first part of the cell names, so the cells run from CURRENT_DATA_1 to
    // FR_DATA_5. Their order sets the rows from top to bottom, and the colour test below relies on
    // the first one being the row to show in bright white.
    const char *const rows[3] = {"CURRENT", "PREV", "FR"};
    char object[32];
    for (int r = 0; r < 3; r++)
        for (int c = 1; c <= 5; c++)
        {
            std::snprintf(object, sizeof(object), "%s_DATA_%d", rows[r], c);
            // Columns are 110 apart from x -240 to 200 and rows 40 apart at y -120, -80 and -40.
            // The column number starts at 1 because it is part of the name, so it is reduced by
            // one for the position, while the row index starts at 0 and is used directly.
            AddDemoShopObject(p, 2, object, 0, -240.0f + 110.0f * (float)(c - 1), -120.0f + 40.0f * (float)r, 1, 1,
                              r == 0 ? 0xFFFFFFFF : 0xFFA0A0A0);
        }
    AddRatingBars(p);
    return p;
}

// The dyno chart: the run's progress bar, the peak texts, the legend and the way on.
FEngPackageDesc ChartScreen()
{
    FEngPackageDesc p = DemoShopIconMenu(kDynoChart, 0, kDemoShowroomBackdrop);
    AddDemoShopExitAnimation(p);
    // The bar is 480 wide from x -240, so it ends at 240 and lies evenly about the middle. The
    // peak torque and peak power texts are likewise placed evenly, at -160 and 160, each in its
    // own colour.
    AddDemoShopObject(p, 1, "RUN_PROGRESS", 0x11BF9934u, -240, 190, 480, 8, 0xFF40A0FF, {"FadeIn", "Full", "FULL"});
    AddDemoShopObject(p, 2, "MAX_TORQUE_DATA", 0, -160, 160, 1, 1, 0xFFAA8000);
    AddDemoShopObject(p, 2, "MAX_HP_DATA", 0, 160, 160, 1, 1, 0xFF1A95AF);
    AddDemoShopObject(p, 5, "Chart_Legend", 0, 0, -200, 1, 1, 0xFFFFFFFF, {"Show"});
    AddDemoShopObject(p, 1, "NEXT", 0, 240, 210, 40, 16, 0xFFFFFFFF);
    AddDemoShopObject(p, 1, "JOY_EVENT", 0, 200, 210, 16, 16, 0xFFFFFFFF);
    return p;
}

} // namespace

bool IsDemoPerformanceShopPackage(const char *name)
{
    // This list has to agree with the branches of DemoPerformanceShopPackage. A name missing here
    // is reported as unknown even if a builder exists for it.
    for (const char *package :
         {kCategoryMenu, kPackageScreen, kPartsOverlay, kBrandSelect, kDynoMain, kTuningSetting, kTuningMaster,
          kTuningSliders, kTuningDrivetrain, kTuningGraph, kTuningNitrous, kDynoResults, kDynoChart})
        if (Is(name, package))
            return true;
    return false;
}

// Chooses the builder by name and builds the package anew on each call, keeping nothing between
// calls. There is no failure result: see the last return for what an unknown name gets.
FEngPackageDesc DemoPerformanceShopPackage(const char *name)
{
    if (Is(name, kCategoryMenu))
        return CategoryMenu();
    if (Is(name, kPackageScreen))
        return PackageScreen();
    if (Is(name, kPartsOverlay))
        return PartsOverlay();
    // Both slider names share one builder. The second comparison turns the name into the flag that
    // adds the speed marks, so it is true just for the drivetrain screen.
    if (Is(name, kTuningSliders) || Is(name, kTuningDrivetrain))
        return SliderScreen(name, Is(name, kTuningDrivetrain));
    if (Is(name, kDynoChart))
        return ChartScreen();
    if (Is(name, kDynoResults))
        return ResultsScreen();
    if (Is(name, kTuningGraph))
        return CurveScreen();
    if (Is(name, kTuningNitrous))
        return NitrousScreen();
    if (Is(name, kDynoMain))
        return DynoMenu(name, 6);
    if (Is(name, kTuningSetting))
        return DynoMenu(name, 5);
    if (Is(name, kTuningMaster))
        return DynoMenu(name, 7);
    // The brand screen is the one name with no test of its own, so any name that reaches this
    // point gets it, including one that does not belong to the shop. This is why callers should
    // ask IsDemoPerformanceShopPackage first.
    return BrandSelect();
}

void AppendDemoPerformanceShopTextures(std::vector<TextureDesc> &textures)
{
    // Each row holds the texture's name, its key, the tile's colour and the symbol drawn on it.
    // Where the key is a literal, changing the name leaves the key as it was. The three package
    // rows hash the very name beside them, so there the two strings must be changed together.
    // Several rows share a symbol and are told apart by their colour, for example the three
    // trophies of the packages.
    const DemoIconRow icons[] = {
        // The performance categories (by number) as the category and tuning screens list them, and the
        // tuning screen's two further categories (24, 25).
        {"PERF_ICON_CATEGORY_3", 0xC15C94E6u, 0xFFE04030u, DEMO_ICON_WRENCH},
        {"PERF_ICON_CATEGORY_7", 0x502ABEEDu, 0xFFE0A020u, DEMO_ICON_GAMEPAD},
        {"PERF_ICON_CATEGORY_1", 0x01A29FFAu, 0xFF60D060u, DEMO_ICON_ROAD},
        {"PERF_ICON_CATEGORY_5", 0x178475E7u, 0xFF40A0E0u, DEMO_ICON_DRIFT},
        {"PERF_ICON_CATEGORY_2", 0x9701BDE4u, 0xFFB0B0B0u, DEMO_ICON_CIRCUIT},
        {"PERF_ICON_CATEGORY_8", 0x06E8E477u, 0xFFB070E0u, DEMO_ICON_STEERING_WHEEL},
        {"PERF_ICON_CATEGORY_6", 0xBAA23A28u, 0xFFE05080u, DEMO_ICON_DRIFT},
        {"PERF_ICON_CATEGORY_0", 0xEA57D2C4u, 0xFFE0E0E0u, DEMO_ICON_CIRCUIT},
        {"PERF_ICON_CATEGORY_4", 0x06EF789Cu, 0xFF30E0A0u, DEMO_ICON_MONITOR},
        {"PERF_ICON_TUNING", 0x7A9B397Au, 0xFF40A0E0u, DEMO_ICON_GAMEPAD},
        {"TUNING_ICON_24", 0x214DB7CFu, 0xFF80C0FFu, DEMO_ICON_ROAD},
        {"TUNING_ICON_25", 0xD6DC23EEu, 0xFFE0A020u, DEMO_ICON_STEERING_WHEEL},
        // The package screen: the single parts, the three packages, removing.
        {"PERF_ICON_SINGLE_PARTS", 0xC7D3F6A7u, 0xFFE0A020u, DEMO_ICON_WRENCH},
        {"PERFORMANCE_ICON_PACKAGE_1", bStringHash("PERFORMANCE_ICON_PACKAGE_1"), 0xFF60D060u, DEMO_ICON_TROPHY},
        {"PERFORMANCE_ICON_PACKAGE_2", bStringHash("PERFORMANCE_ICON_PACKAGE_2"), 0xFF40A0E0u, DEMO_ICON_TROPHY},
        {"PERFORMANCE_ICON_PACKAGE_3", bStringHash("PERFORMANCE_ICON_PACKAGE_3"), 0xFFE04030u, DEMO_ICON_TROPHY},
        {"PERF_ICON_REMOVE", 0x6A93275Fu, 0xFF808890u, DEMO_ICON_WRENCH},
        // The dyno and tuning menus.
        {"DYNO_ICON_LEAVE", 314269346u, 0xFFE05030u, DEMO_ICON_ROAD},
        {"DYNO_ICON_MASTER", 0xD4060FC4u, 0xFF40A0E0u, DEMO_ICON_GAMEPAD},
        {"DYNO_ICON_CHART", 0xFE1E723Eu, 0xFF60D060u, DEMO_ICON_MONITOR},
        {"DYNO_ICON_PAUSE", 1376642275u, 0xFFB0B0B0u, DEMO_ICON_PLAYER},
        {"DYNO_ICON_SELECTABLE", 1285436646u, 0xFFB070E0u, DEMO_ICON_CIRCUIT},
        {"DYNO_ICON_TO_RACE", 0xF188098Cu, 0xFFE04030u, DEMO_ICON_CHECKERED_FLAG},
        {"DYNO_ICON_GO_TO_SETTING", 0xC2B2829Cu, 0xFF30E0A0u, DEMO_ICON_STEERING_WHEEL},
        {"DYNO_ICON_SAVE", 1946065335u, 0xFF60D060u, DEMO_ICON_TROPHY},
        // The paint screen's items: the body paint, a vinyl's colours, a decal's colour.
        {"PAINT_ICON_BODY", 0xEF5B4A75u, 0xFFE05080u, DEMO_ICON_DRIFT},
        {"PAINT_ICON_VINYL_COLOUR", 0xC034CE3Du, 0xFFB070E0u, DEMO_ICON_DRIFT},
        {"PAINT_ICON_DECAL_COLOUR", 0x218693E4u, 0xFF40A0E0u, DEMO_ICON_DRIFT},
    };
    AppendDemoIconTextures(textures, icons, DEMO_ICON_ACCENT_TILE);
}

void AddDemoPerformanceShopStrings(LanguageDesc &language, bool german)
{
    // The part id is the index into kPartNames, so id 7 gives CLUTCH KIT or KUPPLUNGSSATZ. The 68
    // here must match the table's size: a larger bound would read past its end, and a smaller one
    // would leave the last parts without a name. Entries are appended without looking for an equal
    // key already in the language.
    for (int id = 0; id < 68; id++)
        language.Strings.push_back({GetDemoPerformancePartLabel(id), kPartNames[id][german ? 1 : 0]});
    // The key is the hash of the numbered label, so level 2 adds PERFORMANCE_PACKAGE_2 with the
    // text LEVEL 2 PACKAGE or STUFE-2-PAKET. Both format strings take exactly one number, and a
    // change to either must keep it that way, as they share the one argument.
    for (int level = 1; level <= 3; level++)
    {
        char label[40], text[40];
        std::snprintf(label, sizeof(label), "PERFORMANCE_PACKAGE_%d", level);
        std::snprintf(text, sizeof(text), german ? "STUFE-%d-PAKET" : "LEVEL %d PACKAGE", level);
        language.Strings.push_back({bStringHash(label), text});
    }
    AddDemoLabels(language, german, kLabels);
}
