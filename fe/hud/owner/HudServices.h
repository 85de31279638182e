#pragma once
#include <cstdint>
// What the HUD elements read of the race, the career and online play.

class Car;

// The name a racer goes by on the HUD and the race-end screens: a local human's is the player's
// name (the first player's profile name, or its default; the second player's own text), any other
// racer's the driver record's ("" without one). In an online race each racer goes by its online
// name, copied out of its fixed field (the text stays until the next call).
const char *HudRacerName(const Car *car);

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
    // The career's engage context in mode one (the cash read-out hides) and the career's cash.
    bool (*EngageModeOne)();
    int (*CareerCash)();
    // The profile's online name-tag option (a fresh profile shows tags).
    bool (*OnlineNameTags)();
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
bool HudEngageModeOne();
int HudCareerCash();
bool HudOnlineNameTags();

// What the HUD hands the race-end screens: a message for the online results' message list. The
// race-end screens install it at start-up; without them the message is dropped.
struct HudResultsLinks
{
    void (*AddOnlineMessage)(const char *text);
};
extern HudResultsLinks gHudResultsLinks;
void HudPostResultsMessage(const char *text);
