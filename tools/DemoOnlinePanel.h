#pragma once
// The demo's online panels over the lobby and the game room: a package with a veil on the root
// object (0x47FF4E7C) that "DIM" shades, "UNDIM" clears (telling the screen UNDIM_COMPLETE) and
// "FORWARD" fades out (ending with EXIT_COMPLETE), the pad messages passed to the screen, and
// the images, texts, row highlights, groups and scroll bars the panels are made of.
#include "tools/FEngPackageWriter.h"

#include <cstdint>
#include <string>

namespace DemoOnlinePanelLooks
{
const uint32_t kRoot = 0x47FF4E7Cu, kExitComplete = 0xE1FDE1D1u, kUndimComplete = 0x0153E234u;
const uint32_t kVeilLength = 240; // 0.2 s in front-end time units
const uint32_t kPanel = 0xE0182430u, kEdge = 0xFF60D060u, kRowLight = 0xFF2E5A8Cu, kText = 0xFFFFFFFFu;
} // namespace DemoOnlinePanelLooks

struct DemoOnlinePanel
{
    FEngPackageDesc P;
    uint32_t Guid = 100;
    uint32_t White = 0;

    explicit DemoOnlinePanel(const char *name);

    FEngObjectDesc Image(const char *name, uint32_t hash, float x, float y, float w, float h, uint32_t argb,
                         float z = 20.0f);
    // An image; showHide gives it "Show" (full alpha) and "Hide" (alpha 0) scripts; hidden starts it hidden.
    void AddImage(const char *name, uint32_t hash, float x, float y, float w, float h, uint32_t argb, float z = 20.0f,
                  bool showHide = false, bool hidden = false);
    void AddText(const char *name, uint32_t hash, float x, float y, uint32_t label, const char *text, uint32_t font,
                 uint32_t justification = 4);
    // A row highlight: "Highlight" lights it, "UnHighlight", "Enable" and "Disable" clear it.
    void AddRowLight(const char *name, float x, float y, float w);
    // The panel and its edge.
    void AddPanel(float w, float h);
    void AddGroup(const char *name);
    void AddScrollBar(const char *name, float x, float top, float height, bool withArrows = true);
};

// The format with the number put in ("Player_Name_%d", 3).
std::string DemoNumbered(const char *format, int n);
