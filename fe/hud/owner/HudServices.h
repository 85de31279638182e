#pragma once
#include <cstdint>
// What the HUD elements read of the race, the career and online play.

// The race's start countdown: after the start stamp 4 (go) for one interval, then 0; before it,
// 3, 2, 1 in the three intervals after the countdown stamp, then 4; 0 without a stamp. fraction is
// the elapsed part of the current interval (0 with number 0).
int HudCountdownNumber(float *fraction);

// STAND-IN: the career (showcase clock, messages, engage events, GPS, world map), the profile's
// minimap rotation and the online race manager's wrong-way countdown answer here until they reach
// the HUD; null entries answer 0 / none (the rotation: a fresh profile's).
struct HudServiceLinks
{
    float (*ShowcaseSecondsLeft)();
    // True while the local racer's online wrong-way countdown runs; seconds left in *seconds.
    bool (*OnlineWrongWayCountdown)(float *seconds);
    // The career's unread messages, whether one of its engage events is up, and the sender icon
    // (texture and tint) of the newest message still to be read.
    int (*UnreadMessages)();
    bool (*EngageEventActive)();
    bool (*NewestSenderIcon)(uint32_t *texture, uint32_t *tint);
    // The minimap's rotation option (2 turns the map with the car), the free-roam GPS (its
    // availability 0..3, -1 without GPS, and its target), and the world map's state: a marker
    // active, a shop selected, a marker pending ahead.
    int (*MinimapRotation)();
    int (*GpsAvailability)();
    bool (*GpsTarget)(float *x, float *y);
    bool (*MarkerActive)();
    bool (*ShopSelected)();
    bool (*MarkerPending)();
};
extern HudServiceLinks gHudServiceLinks;
float HudShowcaseSecondsLeft();
bool HudOnlineWrongWayCountdown(float *seconds);
int HudUnreadMessages();
bool HudEngageEventActive();
bool HudNewestSenderIcon(uint32_t *texture, uint32_t *tint);
int HudMinimapRotation();
int HudGpsAvailability();
bool HudGpsTarget(float *x, float *y);
bool HudMarkerActive();
bool HudShopSelected();
bool HudMarkerPending();
