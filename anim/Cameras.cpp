#include "anim/Cameras.h"

void InitCameras() {}
void UpdateCameraViews() {}
