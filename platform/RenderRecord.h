#pragma once
// The recording backend of the render device: it draws nothing, logs every
// call as one line of text (states, draws, targets, effect values, object
// lifetimes), keeps surfaces in memory so that clears, copies and locks work,
// and fails on request so that the renderer's recovery paths can be driven:
// a device creation or reset attempt, losing the device (or asking for a
// reset) from a given frame, the n-th object creation. Caps, adapter
// identifier, display modes, multisample quality levels and the techniques
// that validate are configurable.
//
// VX_RENDER_DEVICE=record selects it for the whole program; VX_RENDER_RECORD
// then configures it from comma-separated settings: "createfail=N",
// "resetfail=N", "resetfailcount=N", "lost=FRAME", "lostframes=N",
// "notreset=FRAME", "creationfail=N", "vendor=HEX", "device=HEX",
// "quality=N", "videomemory=BYTES", "log=PATH" (the whole log is written to
// that file), "keep=BYTES" (how much of the newest log stays in memory).
//
// The log in memory is a bounded ring: it keeps the newest whole lines up to
// a size (RenderRecordConfig::LogKeep) and drops the older ones, so a long run
// does not grow without end. The program reads no log, so a device chosen by
// VX_RENDER_DEVICE keeps none in memory unless "keep" asks; with neither a
// file nor a kept log the calls are not even formatted.

#include "platform/RenderDevice.h"

#include <cstddef>
#include <cstdint>

// How much of the newest log a configured system keeps in memory unless told:
// far more than a test's frames write.
static const size_t RENDER_RECORD_DEFAULT_KEEP = (size_t)64 << 20;

enum
{
    RENDER_RECORD_MAX_MODES = 32,
    RENDER_RECORD_MAX_REFUSED = 32,
    RENDER_RECORD_MAX_FORMATS = 48,
};

struct RenderRecordConfig
{
    uint32_t FailCreateAttempt = 0;      // CreateDevice attempt N (from 1) fails
    uint32_t FailCreateCount = 1;        // ... and the attempts after it, this many in all
    RenderResult FailCreateResult = RENDER_ERR_NOTAVAILABLE;
    uint32_t FailResetAttempt = 0;       // Reset attempt N (from 1) fails
    uint32_t FailResetCount = 1;
    RenderResult FailResetResult = RENDER_ERR_OUTOFVIDEOMEMORY;
    uint32_t LostFromFrame = 0;          // from this present on the device is lost ...
    uint32_t LostFrames = 1;             // ... for this many presents, then asks for a reset
    uint32_t NotResetFromFrame = 0;      // from this present on the device asks for a reset
    uint32_t FailCreationNumber = 0;     // object creation N (from 1) fails
    bool HasCaps = false;
    RenderCaps Caps = {};
    bool HasIdentifier = false;
    RenderAdapterIdentifier Identifier = {};
    uint32_t ModeCount = 0;              // 0: the default modes
    RenderDisplayMode Modes[RENDER_RECORD_MAX_MODES] = {};
    uint32_t QualityLevels = 2;          // of non-maskable multisampling
    // Techniques that fail validation: "RESOURCE:INDEX" or "RESOURCE:*".
    uint32_t RefusedCount = 0;
    char Refused[RENDER_RECORD_MAX_REFUSED][64] = {};
    const char *LogPath = nullptr;       // also append the whole log to this file
    size_t LogKeep = RENDER_RECORD_DEFAULT_KEEP;  // bytes of the newest log kept in memory; 0: none
    // Format answers; a count of 0 keeps the device's own answers. Texture
    // formats answer CheckDeviceFormat without depth-stencil usage, depth
    // formats with it; display formats answer CheckDeviceType for any pair
    // of two of them; a depth format listed as unmatched fails
    // CheckDepthStencilMatch although it is supported.
    uint32_t TextureFormatCount = 0;
    uint32_t TextureFormats[RENDER_RECORD_MAX_FORMATS] = {};
    uint32_t DepthFormatCount = 0;
    uint32_t DepthFormats[RENDER_RECORD_MAX_FORMATS] = {};
    uint32_t DisplayFormatCount = 0;
    uint32_t DisplayFormats[RENDER_RECORD_MAX_FORMATS] = {};
    uint32_t UnmatchedDepthCount = 0;
    uint32_t UnmatchedDepthFormats[RENDER_RECORD_MAX_FORMATS] = {};
    uint32_t VideoMemory = 0;            // bytes; 0: not known
};

// The caps both backends report unless configured: a start for a
// configuration that changes a few of them.
void RenderDefaultCaps(RenderCaps *out);

// A render system with a recording backend configured as given.
RenderSystem *RenderCreateRecordSystem(const RenderRecordConfig &config);
// Reads VX_RENDER_RECORD into a configuration; false (with a message) for a
// setting it does not know.
bool RenderRecordConfigFromEnvironment(RenderRecordConfig *out);
// The newest whole lines of the log, at most the configuration's LogKeep
// bytes (empty for a system of another backend).
const char *RenderRecordLog(RenderSystem *system);
// Bytes of log lines dropped from memory so far (they are still in the log
// file, when there is one).
uint64_t RenderRecordLogDropped(RenderSystem *system);
void RenderRecordClearLog(RenderSystem *system);
// Whether a system records.
bool RenderIsRecording(RenderSystem *system);
// Puts the recording device into a condition at once: RENDER_OK,
// RENDER_ERR_DEVICELOST (until set otherwise) or RENDER_ERR_DEVICENOTRESET
// (until a reset succeeds), as a system would when the program loses or
// regains the screen.
void RenderRecordSetCondition(RenderSystem *system, RenderResult condition);
