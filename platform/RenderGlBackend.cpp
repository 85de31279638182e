#include "platform/RenderBackend.h"
RenderBackend *RenderCreateGlBackend() { return nullptr; }
