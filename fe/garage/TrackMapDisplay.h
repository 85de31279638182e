#pragma once
// The track map display: the map image of a track in one front-end image object, eased from the
// whole map into the track's window. Map images load on demand, one bundle per map
// ("TRACKS\\TRACKMAP%d.bin" holding the texture "TRACKMAP%d"); the display keeps at most one map
// shown and one loading, waits for a load in flight before asking for another map, and throws away
// a load that arrives for a map no longer wanted. The crib world map, the quick-race track select
// and the online game room each own one and call Update every frame while no selection is pending.
#include <cstdint>

#include "base/Timer.h"

struct FEObject;
struct ResourceFile;
struct TrackInfo;

// The map of one entry as its owner describes it (the owner keeps the record alive while it is
// selected). The map is 512 x 512 units.
struct TrackMapView
{
    uint8_t Direction = 0;       // 0 forward, 1 reversed (kept for the owner)
    int32_t MapNumber = 0;       // a track number or a region map number
    float WindowSize = 0.0f;     // in map units; 0 = no window
    uint8_t ZoomIn = 0;          // show the window without animation
    float WindowLeft = 0.0f;
    float WindowTop = 0.0f;
    int32_t Length = 0;          // metres (kept for the owner)
    const TrackInfo *Track = nullptr;   // when set, its number and map window stand in for the above

    int32_t GetMapNumber() const;
    float GetWindowSize() const;
    float GetWindowLeft() const;
    float GetWindowTop() const;
    bool GetZoomIn() const;
};

enum
{
    TRACK_MAP_UNITS = 512,
};

// The seconds a new map takes from whole to its window; it rests whole for the first half.
const float TRACK_MAP_ZOOM_SECONDS = 1.0f;

class TrackMapDisplay
{
  public:
    // The image is the owner's, hidden by it until a map is shown.
    explicit TrackMapDisplay(FEObject *image);
    // Waits for a load in flight to call back, then unloads every bundle the display holds. When the
    // read stalls the wait gives up and the load is left without its call back.
    virtual ~TrackMapDisplay();
    TrackMapDisplay(const TrackMapDisplay &) = delete;
    TrackMapDisplay &operator=(const TrackMapDisplay &) = delete;

    // A view of another map than the wanted one becomes current and its map is wanted; a view of
    // the wanted map changes nothing (the earlier view stays). A null view is ignored.
    void Select(const TrackMapView *view);
    // Once a frame: releases the bundle a new map replaced, takes a finished load (or throws it
    // away when stale), starts the wanted map's load, and moves the zoom on (by the frame clock's
    // time step); the frame that ends the zoom lands on the window itself.
    void Update();

    // The image's texture corners for zoom position t (0 the whole map, 1 the current window).
    void ApplyZoom(float t);

    FEObject *Image;
    const TrackMapView *View;
    int32_t Wanted;
    int32_t Loading;
    ResourceFile *LoadingFile;
    uint8_t Loaded;
    int32_t Shown;
    ResourceFile *ShownFile;
    ResourceFile *ReleaseFile;
    Timer Zoom;
    uint8_t Snap;

  private:
    void StartZoom(float seconds);
    static void OnMapLoaded(void *display);
};
