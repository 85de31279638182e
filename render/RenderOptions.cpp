#include "render/RenderOptions.h"

// The render options arrive with the render device; nothing to write yet.
void SaveRenderOptions() {}
