#pragma once
// What a player's zone tracking asks of the career, the HUD, the front end's
// texts and audio: the career's state, the shop and sponsor zones the car is
// in, the event zones the career knows, entering and leaving a zone, and the
// neighbourhood's display name. The career installs the entries; an entry
// left null answers as if no career ran (no zone known, nothing told).
struct Player;
struct TrackPathZone;

struct PlayerZoneLinks
{
    bool (*IsCareerActive)();
    bool (*IsCareerBusy)();
    // The shop (type 18) and sponsor (type 19) zones at the car, null for none.
    void (*SetPlaceZones)(int playerIndex, const TrackPathZone *shop, const TrackPathZone *sponsor);
    bool (*KnowsEventZone)(const TrackPathZone *zone);
    // The zone's sound, the career and the HUD enter or leave it.
    void (*EnterZone)(Player *player, const TrackPathZone *zone);
    void (*LeaveZone)(Player *player, const TrackPathZone *zone);
    // The localised text of a key ("NEIGHBOURHOOD_%s" with the zone's name).
    const char *(*GetText)(const char *key);
};

extern PlayerZoneLinks gPlayerZoneLinks;
