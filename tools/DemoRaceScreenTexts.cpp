#include "tools/DemoRaceScreenTexts.h"

#include "base/StringHash.h"

namespace
{

struct ScreenText
{
    uint32_t Label;
    const char *English;
    const char *German;
};

// Labels the screens name by hash.
const ScreenText kTexts[] = {
    // The pause menu: its header and buttons, its options and the questions they ask.
    {0x6C839FBEu, "PAUSED", "PAUSE"},
    {0x933DD695u, "BACK", "ZUR\xdc" "CK"},
    {0x8202C364u, "SELECT", "AUSW\xc4HLEN"},
    {0xF6601088u, "RESUME RACE", "WEITERFAHREN"},
    {0x80833FC2u, "RESTART RACE", "NEUSTART"},
    {0xC3E5BCDCu, "FREE ROAM", "FREIE FAHRT"},
    {0xC44A6515u, "RESUME FREE ROAM", "FREIE FAHRT WEITER"},
    {0xB34993C9u, "OPTIONS", "OPTIONEN"},
    {0xC7E1420Cu, "QUIT", "BEENDEN"},
    {0x1302E7FFu, "BACK TO THE CRIB", "ZUR\xdc" "CK ZUR BUDE"},
    {0x3FA86A3Du, "GO BACK TO YOUR CRIB?", "ZUR\xdc" "CK ZU DEINER BUDE?"},
    {0xFF956AF2u, "LEAVE THE ROOM", "RAUM VERLASSEN"},
    {0x0972A44Bu, "RESTART THE RACE?", "RENNEN NEU STARTEN?"},
    {0x60B42AFBu, "LEAVE THE RACE FOR FREE ROAM?", "RENNEN F\xdcR FREIE FAHRT VERLASSEN?"},
    {0x30ED2368u, "QUIT TO THE MAIN MENU?", "ZUM HAUPTMEN\xdc?"},
    {0x79A85513u, "YOU HOST A RANKED RACE. QUIT IT FOR ALL?", "DU LEITEST EIN WERTUNGSRENNEN. F\xdcR ALLE BEENDEN?"},
    {0x555BD5B6u, "YOU HOST THIS RACE. QUIT IT FOR ALL?", "DU LEITEST DIESES RENNEN. F\xdcR ALLE BEENDEN?"},
    {0xBC25C6B1u, "LEAVE A RANKED RACE? IT COUNTS AS A LOSS.", "WERTUNGSRENNEN VERLASSEN? ES Z\xc4HLT ALS NIEDERLAGE."},
    {0xCE50DA14u, "LEAVE THE ONLINE RACE?", "ONLINE-RENNEN VERLASSEN?"},
    {0xD63B6982u, "LEAVE THE NETWORK RACE?", "NETZWERKRENNEN VERLASSEN?"},
    // The post-race menu: its button legends (the labels keyed by the words themselves, which the
    // showcase shoot's buttons show too) and the questions of its options.
    {0x001335F0u, "BACK", "ZUR\xdc" "CK"},
    {0x79AD657Fu, "SELECT", "AUSW\xc4HLEN"},
    {0x6C328734u, "GO BACK TO FREE ROAM?", "ZUR\xdc" "CK ZUR FREIEN FAHRT?"},
    {0xAA50AA02u, "RACE AGAIN?", "NOCH EINMAL FAHREN?"},
    // The result tables and the online lines under them.
    // Shared with the pause options' score row, which names it the same.
    {0xC03F9F19u, "SCORE", "PUNKTE"},
    // The results' button: accept goes on to the post-race menu, where the race can be restarted.
    {0xF82DF37Eu, "CONTINUE", "WEITER"},
    {0x93447EE3u, "NEXT ROUND", "N\xc4" "CHSTE RUNDE"},
    {0xFE4B4CFAu, "NEXT RACE", "N\xc4" "CHSTES RENNEN"},
    {0xE2F9334Du, "GAP", "ABSTAND"},
    {0xC97A2D22u, "TIME", "ZEIT"},
    {0xFF115FFFu, "ONLINE RESULTS", "ONLINE-ERGEBNISSE"},
    {0x23F359B8u, "NEXT RACE", "N\xc4" "CHSTES RENNEN"},
    {0x224936F4u, "CONTINUE", "WEITER"},
    {0x90599828u, "RESULTS CLOSE IN %d", "ERGEBNISSE SCHLIESSEN IN %d"},
    {0x30CBDCB6u, "TIME IS UP", "ZEIT ABGELAUFEN"},
    {0xFA14812Cu, "NEXT RACE IN %d", "N\xc4" "CHSTES RENNEN IN %d"},
};

// The post-race menu's options, labelled by the hash of their names.
const char *const kMenuOptions[][3] = {
    {"PR_EXPLORE", "FREE ROAM", "FREIE FAHRT"}, {"PR_RESTART", "RESTART", "NEUSTART"},
    {"PR_STATS", "STATISTICS", "STATISTIK"},    {"PR_REPLAY", "REPLAY", "WIEDERHOLUNG"},
    {"PR_QUIT", "QUIT", "BEENDEN"},
};

// The statistics page: its headings and each statistic row's caption, labelled by their names.
const char *const kStatisticTexts[][3] = {
    {"PR_STAT_HEADER", "RACE STATISTICS", "RENNSTATISTIK"},
    {"PR_STAT_LAP_TIMES", "LAP TIMES", "RUNDENZEITEN"},
    {"PR_STAT_LAP_POSITIONS", "POSITION", "PLATZ"},
    {"PR_STAT_FINISH_TIME", "FINISH TIME", "ZIELZEIT"},
    {"PR_STAT_TIME_BEHIND", "BEHIND THE WINNER", "R\xdc" "CKSTAND"},
    {"PR_STAT_TOP_SPEED", "TOP SPEED", "H\xd6" "CHSTTEMPO"},
    {"PR_STAT_AVERAGE_SPEED", "AVERAGE SPEED", "SCHNITT"},
    {"PR_STAT_PERFECT_SHIFTS", "PERFECT SHIFTS", "PERFEKT GESCHALTET"},
    {"PR_STAT_BEST_LAP_TIME", "BEST LAP", "BESTE RUNDE"},
    {"PR_STAT_LAPS_LED", "LAPS LED", "RUNDEN VORN"},
    {"PR_STAT_BEST_DRIFT_SCORE", "BEST DRIFT", "BESTER DRIFT"},
    {"PR_STAT_LONGEST_DRIFT", "LONGEST DRIFT", "L\xc4NGSTER DRIFT"},
    {"PR_STAT_SCORE", "SCORE", "PUNKTE"},
};

} // namespace

void AddDemoRaceScreenTexts(LanguageDesc &language, bool german)
{
    for (const ScreenText &t : kTexts) language.Strings.push_back({t.Label, german ? t.German : t.English});
    for (const auto &option : kMenuOptions)
        language.Strings.push_back({FEHashUpper(option[0]), german ? option[2] : option[1]});
    for (const auto &text : kStatisticTexts)
        language.Strings.push_back({FEHashUpper(text[0]), german ? text[2] : text[1]});
    language.Strings.push_back({DemoResultsRacerCaption(), german ? "FAHRER" : "RACER"});
    language.Strings.push_back({DemoResultsCarCaption(), german ? "WAGEN" : "CAR"});
}

uint32_t DemoResultsRacerCaption()
{
    return FEHashUpper("POSTRACE_RESULTS_RACER");
}

uint32_t DemoResultsCarCaption()
{
    return FEHashUpper("POSTRACE_RESULTS_CAR");
}
