#pragma once
// What the renderer asks of the libraries above it: the front end (a message
// to a loaded package's screen, the texture pointers its objects hold), the
// program's system mouse, the animation library's start-up, the run's
// recording (the joylog) and the car loader's skin compositor. The owners install their entries at start-up;
// until then each entry does nothing.

#include <cstdint>

struct TexturePack;

struct RenderEngineLinks
{
    // Hands a message to the screen of a loaded front-end package.
    void (*SendFrontEndMessage)(uint32_t message, const char *package);
    // Opens the system mouse (the input side of the display start-up).
    void (*OpenSystemMouse)();
    // Hands the graphics library its allocation functions and makes the
    // animation pool (the end of the engine start-up, before the display).
    void (*StartAnimGraphics)();
    // What the choice of the performance level reads of the machine passes
    // through the run's recording, so that a played-back run takes the level
    // its recording took: on playback true, with the recorded value (nothing
    // is measured then); otherwise false.
    bool (*ReplayStartupValue)(uint32_t *value);
    // Keeps the value in the recording when the run is recorded.
    void (*RecordStartupValue)(uint32_t value);
};

struct TexturePackLinks
{
    // The front end looks its texture pointers up again when a pack's pixel
    // data is bound (loaded) or released.
    void (*RefreshFrontEndTextures)(TexturePack *pack, bool loaded);
    // The skin compositor forgets what it cached of a composited skin texture
    // whose pixel data went.
    void (*ClearSkinCompositorCache)(uint32_t textureHash);
};

extern RenderEngineLinks gRenderEngineLinks;
extern TexturePackLinks gTexturePackLinks;

// Puts every entry back to its neutral answer.
void ResetRenderEngineLinks();
void ResetTexturePackLinks();
