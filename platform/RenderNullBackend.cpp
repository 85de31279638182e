// The null backend: it accepts every call and does nothing with it. The
// device still checks the calls and keeps its state and the objects' copies,
// so a run on it costs everything but the drawing itself; a read of a target
// finds zeros.

#include "platform/RenderBackend.h"

#include <cstdio>
#include <cstring>

namespace
{

// The one program every effect pass gets: nothing ever looks inside it.
alignas(16) unsigned char sNullProgram[16];

// Holds no state of its own. Questions about formats, modes and capabilities go to the shared
// RenderDefault functions, so the device gets usable answers, and the calls that return a
// RenderResult report success. Reading a surface is the one drawing-side call that produces data.
class NullBackend : public RenderBackend
{
public:
    const char *Name() const override { return "none"; }

    void GetAdapterIdentifier(uint32_t, RenderAdapterIdentifier *out) override
    {
        std::snprintf(out->Driver, sizeof(out->Driver), "vexorun-none");
        std::snprintf(out->Description, sizeof(out->Description), "Null render device");
        std::snprintf(out->DeviceName, sizeof(out->DeviceName), "none");
    }
    void GetCaps(RenderCaps *out) override { RenderDefaultCaps(out); }
    uint32_t GetModeCount(uint32_t format) override { return RenderDefaultModeCount(format); }
    bool GetMode(uint32_t format, uint32_t index, RenderDisplayMode *out) override
    {
        return RenderDefaultMode(format, index, out);
    }
    // One level of the multisampling that has levels, as a plain device would.
    uint32_t GetMultiSampleQualityLevels(uint32_t, uint32_t type) override
    {
        // Quality levels are a count, so 1 means that only level 0 can be asked for; 0 means the
        // type is not offered.
        return type == RENDER_MULTISAMPLE_NONMASKABLE ? 1 : 0;
    }
    bool SupportsFormat(uint32_t usage, uint32_t resourceType, uint32_t format) override
    {
        return RenderDefaultSupportsFormat(usage, resourceType, format);
    }
    bool SupportsDisplayFormats(uint32_t displayFormat, uint32_t backBufferFormat, bool) override
    {
        return RenderDefaultSupportsDisplayFormats(displayFormat, backBufferFormat);
    }
    bool DepthMatches(uint32_t targetFormat, uint32_t depthFormat) override
    {
        return RenderDefaultDepthMatches(targetFormat, depthFormat);
    }
    uint32_t GetTotalVideoMemory() override { return 0; }

    RenderResult CreateDevice(PlatformWindow, uint32_t, RenderDeviceState *) override { return RENDER_OK; }
    RenderResult Reset(RenderDeviceState *) override { return RENDER_OK; }
    void DestroyDevice() override {}
    RenderResult TestCooperativeLevel() override { return RENDER_OK; }
    RenderResult Present() override { return RENDER_OK; }
    void BeginScene() override {}
    void EndScene() override {}

    // Nothing is attached to the resource, which is why DestroyObject has nothing to release.
    RenderResult CreateObject(RenderResource *) override { return RENDER_OK; }
    void DestroyObject(RenderResource *) override {}
    void WriteSurface(RenderSurface *, const RenderRect &, const uint8_t *, uint32_t) override {}
    bool ReadSurface(RenderSurface *surface, const RenderRect &rect, uint8_t *bits, uint32_t pitch) override
    {
        // The buffer starts at the rectangle's top left corner, not the surface's, hence the
        // subtraction of rect.top. Only the rectangle's own bytes are cleared: at 4 bytes a pixel,
        // 10 pixels clear 40 bytes of each row, and with a pitch of 64 the other 24 stay as they
        // were. An empty rectangle writes nothing.
        const size_t row = (size_t)(rect.right - rect.left) * RenderFormatBytes(surface->Format);
        for (int32_t y = rect.top; y < rect.bottom; y++) std::memset(bits + (size_t)(y - rect.top) * pitch, 0, row);
        // Success, so that the caller takes the zeros as the surface's contents.
        return true;
    }
    void WriteBuffer(RenderBuffer *, uint32_t, uint32_t, bool) override {}

    void OnState(RenderStateKind, uint32_t, uint32_t, uint32_t) override {}
    void OnTexture(uint32_t) override {}
    void OnTransform(uint32_t) override {}
    void OnLight(uint32_t) override {}
    void OnMaterial() override {}
    void OnViewport() override {}
    void OnTargets() override {}
    void OnStreams() override {}
    void OnProgram() override {}
    void OnShaderConstants(bool, uint32_t, uint32_t) override {}

    // The clear colour is not kept anywhere, so a read after a clear still gives zeros.
    void Clear(uint32_t, const RenderRect *, uint32_t, uint32_t, float, uint32_t) override {}
    void ClearMasked(uint32_t, uint32_t) override {}
    void Draw(const RenderDrawCall &) override {}
    void StretchRect(RenderSurface *, const RenderRect &, RenderSurface *, const RenderRect &, uint32_t) override {}

    RenderProgram *CreateProgram(const char *, const char *, const char *, const char *, const char *, char *errors,
                                 size_t errorsSize) override
    {
        // Empties the buffer so that the caller does not find text from an earlier failure in it.
        if (errors && errorsSize) errors[0] = '\0';
        // Not null, so it counts as a built program, but there is no RenderProgram behind the
        // address: its members must not be read and it must not be deleted. Every program shares
        // this address, so comparing pointers cannot tell two effects apart.
        return reinterpret_cast<RenderProgram *>(sNullProgram);
    }
    void DestroyProgram(RenderProgram *) override {}
    // No program takes values: the effects set none.
    int FindUniform(RenderProgram *, const char *) override { return -1; }
    // Nothing is stored, in keeping with the -1 that every lookup returns.
    void SetUniform(RenderProgram *, int, const char *, const RenderUniformValue &) override {}
    // Accepts each technique, whatever its name and pass count.
    bool ValidateTechnique(const char *, uint32_t) override { return true; }
    void Note(const char *) override {}
};

} // namespace

// Each call allocates a new backend, while the placeholder program is shared by them all.
RenderBackend *RenderCreateNullBackend() { return new NullBackend(); }
