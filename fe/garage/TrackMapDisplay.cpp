#include "fe/garage/TrackMapDisplay.h"

#include "base/FEHashFormat.h"
#include "base/bAngle.h"
#include "base/bPrintf.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "feng/FEObject.h"
#include "runstate/FrameClock.h"
#include "world/TrackInfo.h"

// --- the view ----------------------------------------------------------------

int32_t TrackMapView::GetMapNumber() const { return Track != nullptr ? Track->TrackNumber : MapNumber; }
float TrackMapView::GetWindowSize() const { return Track != nullptr ? Track->MapWindowSize : WindowSize; }
float TrackMapView::GetWindowLeft() const { return Track != nullptr ? Track->MapWindowLeft : WindowLeft; }
float TrackMapView::GetWindowTop() const { return Track != nullptr ? Track->MapWindowTop : WindowTop; }
bool TrackMapView::GetZoomIn() const { return (Track != nullptr ? Track->MapZoomIn : ZoomIn) != 0; }

// --- the display -------------------------------------------------------------

TrackMapDisplay::TrackMapDisplay(FEObject *image)
    : Image(image), View(nullptr), Wanted(0), Loading(0), LoadingFile(nullptr), Loaded(0), Shown(0),
      ShownFile(nullptr), ReleaseFile(nullptr), Zoom(), Snap(0)
{
}

static bool LoadCalledBack(void *display) { return ((TrackMapDisplay *)display)->Loaded != 0; }

static void Unload(ResourceFile **file)
{
    if (*file != nullptr) UnloadResourceFile(*file);
    *file = nullptr;
}

TrackMapDisplay::~TrackMapDisplay()
{
    if (LoadingFile != nullptr && !Loaded &&
        !bWaitForReads(LoadCalledBack, this, READ_WAIT_BUNDLES, "the track map display"))
        // The read stalled: the bundle outlives the display, so it must not call back into it.
        LoadingFile->Callback = nullptr;
    Unload(&LoadingFile);
    Unload(&ShownFile);
    Unload(&ReleaseFile);
}

void TrackMapDisplay::OnMapLoaded(void *display) { ((TrackMapDisplay *)display)->Loaded = 1; }

void TrackMapDisplay::Select(const TrackMapView *view)
{
    if (view == nullptr || view->GetMapNumber() == Wanted) return;
    View = view;
    Wanted = view->GetMapNumber();
}

void TrackMapDisplay::ApplyZoom(float t)
{
    if (Image == nullptr || View == nullptr) return;
    const float a = bSinRadians(t * (float)(3.14159265358979 * 0.5));
    const float x = View->GetWindowLeft(), y = View->GetWindowTop(), size = View->GetWindowSize();
    const float units = (float)TRACK_MAP_UNITS;
    const float closing = a * (units - size);
    if (float *ul = Image->PropFloats(FE_PROP_UPPER_LEFT, 2))
    {
        ul[0] = a * x / units;
        ul[1] = a * y / units;
    }
    if (float *lr = Image->PropFloats(FE_PROP_LOWER_RIGHT, 2))
    {
        lr[0] = (a * x + units - closing) / units;
        lr[1] = (a * y + units - closing) / units;
    }
    Image->Flags |= FE_OBJ_DIRTY;
}

// A new map: without a window it is shown whole at once, with the zoom-in flag it jumps to its
// window at the next update, otherwise it rests whole and closes in during the zoom's last half.
void TrackMapDisplay::StartZoom(float seconds)
{
    if (View == nullptr || View->GetWindowSize() == 0.0f)
    {
        Zoom.Ticks = 0;
        ApplyZoom(0.0f);
        return;
    }
    if (View->GetZoomIn())
    {
        Snap = 1;
        Zoom.Ticks = 0;
        return;
    }
    Zoom.SetTime(seconds);
    Snap = 0;
    ApplyZoom(0.0f);
}

void TrackMapDisplay::Update()
{
    Unload(&ReleaseFile);

    if (Loaded)
    {
        Loaded = 0;
        if (Loading == Wanted)
        {
            ReleaseFile = ShownFile;
            ShownFile = LoadingFile;
            LoadingFile = nullptr;
            Shown = Loading;
            Loading = 0;
            if (Image != nullptr)
            {
                FEngShowObject(Image);
                FEngSetTextureHash(Image, FEHashFormat("TRACKMAP%d", Shown));
            }
            StartZoom(TRACK_MAP_ZOOM_SECONDS);
            if (View != nullptr && View->GetZoomIn()) ApplyZoom(1.0f);
        }
        else
        {
            Unload(&LoadingFile);
            Loading = 0;
        }
    }

    if (Loading == 0 && Wanted != 0 && Wanted != Shown)
    {
        char name[48];
        bSPrintf(name, "TRACKS\\TRACKMAP%d.bin", Wanted);
        LoadingFile = LoadResourceFile(name, RESOURCE_CATEGORY_FRONTEND, 0, OnMapLoaded, this);
        // Without a bundle record (the pool is spent) nothing will call back: ask again next frame.
        if (LoadingFile != nullptr) Loading = Wanted;
    }

    if (Shown != 0 && Shown == Wanted)
    {
        if (Snap)
        {
            ApplyZoom(1.0f);
            Snap = 0;
        }
        else
        {
            const bool zooming = Zoom.IsSet();
            if (Zoom.CountDown(TheFrameClock.TimeStep))
            {
                const float s = Zoom.GetSeconds();
                if (s <= 0.5f) ApplyZoom(1.0f - s / 0.5f);
            }
            else if (zooming)
                // The frame that runs the timer out lands on the window itself, not a step short.
                ApplyZoom(1.0f);
        }
    }
}
