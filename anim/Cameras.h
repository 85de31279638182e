#pragma once
// Camera tables and the per-frame camera update of the views.

// The camera tables "NisCameras", "RouteCameras" and "GenericCameras".
void InitCameras();
// Per-frame update of the views' cameras.
void UpdateCameraViews();
