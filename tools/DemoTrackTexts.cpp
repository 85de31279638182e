/*
 * Turns a fixed table of track numbers, names and comments into hashed language strings.
 * AddDemoTrackTexts picks the column for the requested language and appends two strings per row,
 * so a further row yields its strings without a change to the function.
 */
#include "tools/DemoTrackTexts.h"

#include "base/StringHash.h"
#include "tools/DemoTrack.h"

#include <string>

namespace
{

struct TrackTexts
{
    int Number;
    const char *Name[2];      // English, German
    const char *Comment[2];
};

// The German DYNO name is split after \xdc (Ü in Latin-1) because F is a hex digit and would
// otherwise be read as part of the escape.
const TrackTexts kTracks[] = {
    {DEMO_LISTED_TRACK_NUMBER,
     {"DOCKSIDE LOOP", "HAFENRUNDE"},
     {"ONE KILOMETRE OF FLAT-OUT STRAIGHTS AND TWO WIDE HAIRPINS THROUGH THE DOCKS.",
      "EIN KILOMETER VOLLGAS-GERADEN UND ZWEI WEITE KEHREN DURCH DEN HAFEN."}},
    {DEMO_SECOND_LISTED_TRACK_NUMBER,
     {"HARBOUR LOOP", "HAFENSCHLEIFE"},
     {"THE HARBOUR STRAIGHTS AND BOTH HAIRPINS: A SECOND CIRCUIT, AND THE DRIFT COURSE.",
      "DIE HAFENGERADEN UND BEIDE KEHREN: ZWEITER RUNDKURS UND DRIFTSTRECKE."}},
    {DEMO_DYNO_TRACK_NUMBER,
     {"DYNO", "PR\xdc" "FSTAND"},
     {"THE CAR ON THE ROLLERS: TUNE IT AND MEASURE ITS TORQUE AND POWER.",
      "DER WAGEN AUF DEN ROLLEN: ABSTIMMEN UND DREHMOMENT UND LEISTUNG MESSEN."}},
    {DEMO_FREE_ROAM_TRACK_NUMBER,
     {"DOCKSIDE", "HAFENVIERTEL"},
     {"CRUISE THE DOCKS AT YOUR OWN PACE, NO CLOCK AND NO RIVALS.",
      "FAHR OHNE UHR UND OHNE GEGNER DURCH DAS HAFENVIERTEL."}},
};

} // namespace

void AddDemoTrackTexts(LanguageDesc &language, bool german)
{
    const int at = german ? 1 : 0;
    for (const TrackTexts &t : kTracks)
    {
        const std::string number = std::to_string(t.Number);
        // Both strings are appended without a look for earlier entries, so a second call on the
        // same language adds them again.
        language.Strings.push_back({FEHashUpper(("TRACK_NAME_" + number).c_str()), t.Name[at]});
        language.Strings.push_back({FEHashUpper(("QR_TRACK_" + number + "_COMMENT").c_str()), t.Comment[at]});
    }
}
