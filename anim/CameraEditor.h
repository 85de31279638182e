#pragma once
// The in-game camera editor (a development tool).

struct CameraEditor
{
    // Per-frame update; does nothing while the editor is closed.
    static void Update();
};
