// The recording backend: every call becomes a line of the log; surfaces live
// in memory; failures come when the configuration asks for them.

#include "platform/RenderBackend.h"
#include "platform/RenderObjects.h"
#include "platform/RenderRecord.h"
#include "platform/RenderStateNames.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// This backend's program: the device hands it around as an opaque RenderProgram pointer (the GL
// backend defines RenderProgram itself), so it has a name of its own and is cast back here only.
struct RecordProgram
{
    // A copy, because OnProgram and SetUniform print it long after the caller's string may be
    // gone.
    std::string Name;
    // Both sources are kept as plain text and not compiled; FindUniform searches them for
    // declarations.
    std::string Vertex;
    std::string Fragment;
};

// Valid only for pointers that CreateProgram of this backend returned, as the cast checks nothing.
static RecordProgram *AsRecord(RenderProgram *program) { return reinterpret_cast<RecordProgram *>(program); }

namespace
{

// The simulated health of the device. A loss leads to LOST, then to NOTRESET once its frames are
// over, and a successful Reset leads back to OK.
enum DeviceCondition
{
    CONDITION_OK,
    // Present fails and Reset is refused.
    CONDITION_LOST,
    // Present still fails, but Reset may now succeed.
    CONDITION_NOTRESET,
};

// Answers the device's questions from its configuration and turns its calls into log lines. The
// state methods receive little more than an index and read the values from State, so they may run
// only between a successful CreateDevice and DestroyDevice. The device must have stored the new
// value in its state before it calls them.
class RecordBackend : public RenderBackend
{
public:
    explicit RecordBackend(const RenderRecordConfig &config) : Config(config) {}
    ~RecordBackend() override
    {
        if (File) std::fclose(File);
    }

    const char *Name() const override { return "record"; }

    void GetAdapterIdentifier(uint32_t flags, RenderAdapterIdentifier *out) override;
    void GetCaps(RenderCaps *out) override;
    uint32_t GetModeCount(uint32_t format) override;
    bool GetMode(uint32_t format, uint32_t index, RenderDisplayMode *out) override;
    uint32_t GetMultiSampleQualityLevels(uint32_t format, uint32_t type) override;
    bool SupportsFormat(uint32_t usage, uint32_t resourceType, uint32_t format) override;
    bool SupportsDisplayFormats(uint32_t displayFormat, uint32_t backBufferFormat, bool windowed) override;
    bool DepthMatches(uint32_t targetFormat, uint32_t depthFormat) override;
    uint32_t GetTotalVideoMemory() override { return Config.VideoMemory; }

    RenderResult CreateDevice(PlatformWindow window, uint32_t behaviourFlags, RenderDeviceState *state) override;
    RenderResult Reset(RenderDeviceState *state) override;
    void DestroyDevice() override;
    RenderResult TestCooperativeLevel() override;
    RenderResult Present() override;
    void BeginScene() override { Log("BeginScene"); }
    void EndScene() override { Log("EndScene"); }

    RenderResult CreateObject(RenderResource *object) override;
    void DestroyObject(RenderResource *object) override;
    void WriteSurface(RenderSurface *surface, const RenderRect &rect, const uint8_t *bits, uint32_t pitch) override;
    bool ReadSurface(RenderSurface *surface, const RenderRect &rect, uint8_t *bits, uint32_t pitch) override;
    void WriteBuffer(RenderBuffer *buffer, uint32_t offset, uint32_t size, bool discard) override;

    void OnState(RenderStateKind kind, uint32_t index, uint32_t type, uint32_t value) override;
    void OnTexture(uint32_t stage) override;
    void OnTransform(uint32_t state) override;
    void OnLight(uint32_t index) override;
    void OnMaterial() override;
    void OnViewport() override;
    void OnTargets() override;
    void OnStreams() override;
    void OnProgram() override;
    void OnShaderConstants(bool vertex, uint32_t start, uint32_t count) override;

    void Clear(uint32_t count, const RenderRect *rects, uint32_t flags, uint32_t color, float z,
               uint32_t stencil) override;
    void ClearMasked(uint32_t writeMask, uint32_t color) override;
    void Draw(const RenderDrawCall &call) override;
    void StretchRect(RenderSurface *source, const RenderRect &sourceRect, RenderSurface *dest,
                     const RenderRect &destRect, uint32_t filter) override;

    RenderProgram *CreateProgram(const char *name, const char *vertexSource, const char *vertexEntry,
                                 const char *fragmentSource, const char *fragmentEntry, char *errors,
                                 size_t errorsSize) override;
    void DestroyProgram(RenderProgram *program) override { delete AsRecord(program); }
    int FindUniform(RenderProgram *program, const char *name) override;
    void SetUniform(RenderProgram *program, int slot, const char *name, const RenderUniformValue &value) override;
    bool ValidateTechnique(const char *effectName, uint32_t techniqueIndex) override;
    // The text goes through "%s" because it is data: a percent sign in it would otherwise be taken
    // as a format directive.
    void Note(const char *text) override { Log("%s", text); }
    bool WantsNotes() const override { return Logging(); }

    // In a member function the hidden this is argument 1, so the format is argument 2 and the
    // values start at 3.
    void Log(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Whether a line goes anywhere: calls that only log skip their
    // formatting when it does not.
    bool Logging() const { return Config.LogKeep != 0 || (Config.LogPath != nullptr && !FileFailed); }
    // Drops the oldest whole lines beyond what the configuration keeps.
    void TrimText();

    // A copy of the caller's settings, but LogPath in it is only a pointer, so the path's text
    // must outlive the backend.
    RenderRecordConfig Config;
    // Whole lines, each with its newline. Between trims it may grow to twice LogKeep.
    std::string Text;
    uint64_t Dropped = 0;    // bytes of lines dropped from Text
    FILE *File = nullptr;    // the log file, open from its first line
    // One failed open ends writing to the file for good, so the message about it comes once.
    bool FileFailed = false;
    // Borrowed from the device and not freed here; null before CreateDevice succeeds and after
    // DestroyDevice.
    RenderDeviceState *State = nullptr;
    DeviceCondition Condition = CONDITION_OK;
    // The first frame at which a lost device may be reset.
    uint32_t LostUntilFrame = 0;
    // Makes the configured loss happen once. The frame number stays past LostFromFrame, so without
    // this the device would be lost again after each reset.
    bool LostDone = false;
    bool NotResetDone = false;
    // Counts failed attempts too, as the configured attempt numbers do.
    uint32_t CreateAttempts = 0;
    uint32_t ResetAttempts = 0;
    uint32_t Creations = 0;
};

// Formats one line and sends it to the kept text, the file or both. The newline is added here, so
// formats carry none.
void RecordBackend::Log(const char *format, ...)
{
    if (!Logging()) return;
    const bool toFile = Config.LogPath != nullptr && !FileFailed;
    char line[1024];
    va_list args;
    va_start(args, format);
    // A line of more than 1023 characters is cut to fit; the buffer is always terminated.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (Config.LogKeep != 0)
    {
        Text += line;
        Text += '\n';
        // Trimming once the text holds twice what is kept moves each byte
        // at most once.
        if (Text.size() > 2 * Config.LogKeep) TrimText();
    }
    if (toFile)
    {
        // Opened by the first line and in append mode, so earlier contents stay and a run that
        // logs nothing creates no file.
        if (!File) File = std::fopen(Config.LogPath, "a");
        if (!File)
        {
            // Logging looks at this flag too: with LogKeep 0 later calls then skip their
            // formatting altogether.
            FileFailed = true;
            RenderMessage("render device: cannot write the log to %s", Config.LogPath);
            return;
        }
        std::fputs(line, File);
        std::fputc('\n', File);
    }
}

void RecordBackend::TrimText()
{
    if (Text.size() <= Config.LogKeep) return;
    // With 100 bytes held and 40 to keep the cut is at 60. If byte 59 is not a newline, the cut
    // moves past the next one, so that fewer than 40 bytes remain rather than part of a line.
    size_t cut = Text.size() - Config.LogKeep;
    // The cut falls after a line's end, so the text keeps whole lines only.
    if (Text[cut - 1] != '\n')
    {
        size_t end = Text.find('\n', cut);
        cut = end == std::string::npos ? Text.size() : end + 1;
    }
    Text.erase(0, cut);
    // Counts the newlines as well, so this is the exact number of bytes taken off the front.
    Dropped += cut;
}

static const char *PoolName(uint32_t pool)
{
    // Indexed by the pool's value, so the order must follow the RENDER_POOL constants.
    static const char *const kNames[] = {"DEFAULT", "MANAGED", "SYSTEMMEM", "SCRATCH"};
    return pool < 4 ? kNames[pool] : "?";
}

static std::string ObjectName(const RenderResource *object)
{
    if (!object) return "null";
    char text[48];
    // A level has no number of its own in the log: it prints as its texture's serial, face and
    // level, so "#7.2.1" is level 1 of face 2 of object 7.
    const RenderResource *owner = object->Container ? object->Container : object;
    if (object->Container)
    {
        // The cast holds because an object with a container is a texture's surface.
        const RenderSurface *s = static_cast<const RenderSurface *>(object);
        std::snprintf(text, sizeof(text), "#%u.%u.%u", owner->Serial, s->Face, s->Level);
    }
    else
    {
        std::snprintf(text, sizeof(text), "#%u", owner->Serial);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Adapter

void RecordBackend::GetAdapterIdentifier(uint32_t, RenderAdapterIdentifier *out)
{
    // A configured identifier replaces the answer as a whole, not field by field.
    if (Config.HasIdentifier)
    {
        *out = Config.Identifier;
        return;
    }
    std::snprintf(out->Driver, sizeof(out->Driver), "vexorun-record");
    std::snprintf(out->Description, sizeof(out->Description), "Recording render device");
    std::snprintf(out->DeviceName, sizeof(out->DeviceName), "record");
}

void RecordBackend::GetCaps(RenderCaps *out)
{
    if (Config.HasCaps)
        *out = Config.Caps;
    else
        RenderDefaultCaps(out);
}

uint32_t RecordBackend::GetModeCount(uint32_t format)
{
    // A configured list replaces the default modes entirely. GetMode makes the same choice and
    // filters by format in the same way, so each index below this count finds a mode.
    if (Config.ModeCount == 0) return RenderDefaultModeCount(format);
    uint32_t count = 0;
    for (uint32_t i = 0; i < Config.ModeCount; i++)
        if (Config.Modes[i].Format == format) count++;
    return count;
}

bool RecordBackend::GetMode(uint32_t format, uint32_t index, RenderDisplayMode *out)
{
    if (Config.ModeCount == 0) return RenderDefaultMode(format, index, out);
    for (uint32_t i = 0; i < Config.ModeCount; i++)
    {
        if (Config.Modes[i].Format != format) continue;
        // The index counts matching modes only. With modes of formats A, B, A and a request for A,
        // index 1 passes the first, skips B and returns the third.
        if (index-- == 0)
        {
            *out = Config.Modes[i];
            return true;
        }
    }
    return false;
}

uint32_t RecordBackend::GetMultiSampleQualityLevels(uint32_t format, uint32_t type)
{
    // Formats outside these four offer no multisampling, whatever QualityLevels says.
    if (format != RENDER_FMT_A8R8G8B8 && format != RENDER_FMT_X8R8G8B8 && format != RENDER_FMT_D24S8 &&
        format != RENDER_FMT_D16)
        return 0;
    if (type == RENDER_MULTISAMPLE_NONMASKABLE) return Config.QualityLevels;
    return 0;
}

static bool Listed(const uint32_t *list, uint32_t count, uint32_t value)
{
    // The second bound keeps the loop inside the array when a configuration's count is larger than
    // the array.
    for (uint32_t i = 0; i < count && i < RENDER_RECORD_MAX_FORMATS; i++)
        if (list[i] == value) return true;
    return false;
}

bool RecordBackend::SupportsFormat(uint32_t usage, uint32_t resourceType, uint32_t format)
{
    bool depth = (usage & RENDER_USAGE_DEPTHSTENCIL) != 0;
    // The two lists work apart: configuring depth formats leaves the default answers for textures
    // in place, and the other way round.
    if (depth && Config.DepthFormatCount != 0) return Listed(Config.DepthFormats, Config.DepthFormatCount, format);
    if (!depth && Config.TextureFormatCount != 0)
        return Listed(Config.TextureFormats, Config.TextureFormatCount, format);
    return RenderDefaultSupportsFormat(usage, resourceType, format);
}

bool RecordBackend::SupportsDisplayFormats(uint32_t displayFormat, uint32_t backBufferFormat, bool)
{
    if (Config.DisplayFormatCount == 0) return RenderDefaultSupportsDisplayFormats(displayFormat, backBufferFormat);
    // Both formats must be listed, but any pair of listed ones will do.
    return Listed(Config.DisplayFormats, Config.DisplayFormatCount, displayFormat) &&
           Listed(Config.DisplayFormats, Config.DisplayFormatCount, backBufferFormat);
}

bool RecordBackend::DepthMatches(uint32_t targetFormat, uint32_t depthFormat)
{
    // Asked first, so a format can be supported and still refuse to match. This works with the
    // default answers too, as an empty list matches nothing.
    if (Listed(Config.UnmatchedDepthFormats, Config.UnmatchedDepthCount, depthFormat)) return false;
    if (Config.DepthFormatCount == 0) return RenderDefaultDepthMatches(targetFormat, depthFormat);
    return Listed(Config.DepthFormats, Config.DepthFormatCount, depthFormat);
}

// ---------------------------------------------------------------------------
// Device

static bool Within(uint32_t attempt, uint32_t first, uint32_t count)
{
    // With first 3 and count 2, attempts 3 and 4 fail and attempt 5 succeeds. Attempts are
    // numbered from 1, so a first of 0 turns the failure off.
    return first != 0 && attempt >= first && attempt < first + count;
}

static void FreePixels(RenderSurface *surface)
{
    std::free(surface->Backend);
    // Cleared so that a second call frees nothing and the copying methods see that there are no
    // pixels.
    surface->Backend = nullptr;
}

// Gives a surface its zeroed pixel block, held in its Backend field.
static bool AllocatePixels(RenderSurface *surface)
{
    // A reset comes here with surfaces that already have pixels, and the old block would be lost
    // without this.
    FreePixels(surface);
    // A surface of unknown format gets no pixels, and that counts as success; the methods that
    // copy or fill test for null.
    if (surface->Format == RENDER_FMT_UNKNOWN) return true;
    surface->Backend = std::calloc((size_t)surface->Pitch * surface->Height, 1);
    return surface->Backend != nullptr;
}

RenderResult RecordBackend::CreateDevice(PlatformWindow, uint32_t behaviourFlags, RenderDeviceState *state)
{
    // Counted before the check, so the first attempt is number 1.
    CreateAttempts++;
    const RenderPresentParameters &p = state->Present;
    RenderResult result = RENDER_OK;
    if (Within(CreateAttempts, Config.FailCreateAttempt, Config.FailCreateCount)) result = Config.FailCreateResult;
    // Logged before the return below, so a refused attempt shows in the log with its result.
    Log("CreateDevice %ux%u %s depth %s ms %u/%u swap %u interval 0x%x flags 0x%x -> %s", p.BackBufferWidth,
        p.BackBufferHeight, RenderFormatName(p.BackBufferFormat),
        p.EnableAutoDepthStencil ? RenderFormatName(p.AutoDepthStencilFormat) : "none", p.MultiSampleType,
        p.MultiSampleQuality, p.SwapEffect, p.PresentationInterval, behaviourFlags, RenderResultName(result));
    if (RENDER_FAILED(result)) return result;
    if (!AllocatePixels(state->BackBuffer) || !AllocatePixels(state->AutoDepthStencil)) return RENDER_E_OUTOFMEMORY;
    // Set only on success: a failed attempt leaves State as it was.
    State = state;
    Condition = CONDITION_OK;
    return RENDER_OK;
}

RenderResult RecordBackend::Reset(RenderDeviceState *state)
{
    ResetAttempts++;
    const RenderPresentParameters &p = state->Present;
    RenderResult result = RENDER_OK;
    // A lost device refuses even when no failure is configured, and the refusal still uses up an
    // attempt number. The program has to wait until TestCooperativeLevel reports that a reset is
    // possible.
    if (Condition == CONDITION_LOST)
        result = RENDER_ERR_DEVICELOST;
    else if (Within(ResetAttempts, Config.FailResetAttempt, Config.FailResetCount))
        result = Config.FailResetResult;
    Log("Reset %ux%u %s ms %u/%u interval 0x%x -> %s", p.BackBufferWidth, p.BackBufferHeight,
        RenderFormatName(p.BackBufferFormat), p.MultiSampleType, p.MultiSampleQuality, p.PresentationInterval,
        RenderResultName(result));
    if (RENDER_FAILED(result))
    {
        // A failed reset leaves the device waiting for another.
        if (Condition == CONDITION_OK) Condition = CONDITION_NOTRESET;
        return result;
    }
    // The present parameters may have changed the size, so both surfaces get new blocks and their
    // old contents are gone.
    if (!AllocatePixels(state->BackBuffer) || !AllocatePixels(state->AutoDepthStencil)) return RENDER_E_OUTOFMEMORY;
    Condition = CONDITION_OK;
    return RENDER_OK;
}

void RecordBackend::DestroyDevice()
{
    Log("DestroyDevice");
    // The pixels are not freed here; each surface's own DestroyObject does that.
    State = nullptr;
}

// Besides reporting the condition this moves it on: it starts the configured loss or reset request
// and ends a loss whose frames are over.
RenderResult RecordBackend::TestCooperativeLevel()
{
    uint32_t frame = State ? State->Frame : 0;
    if (!LostDone && Config.LostFromFrame != 0 && frame >= Config.LostFromFrame)
    {
        LostDone = true;
        Condition = CONDITION_LOST;
        // With LostFromFrame 10 and LostFrames 3, a check at frame 10 sets this to 13: frames 10
        // to 12 report a lost device and frame 13 one that wants a reset.
        LostUntilFrame = frame + Config.LostFrames;
    }
    if (!NotResetDone && Config.NotResetFromFrame != 0 && frame >= Config.NotResetFromFrame)
    {
        NotResetDone = true;
        // Comes after the loss check, so when both fall due in one call the reset request wins.
        Condition = CONDITION_NOTRESET;
    }
    // Runs in the same call that may have started the loss, so a LostFrames of 0 goes straight to
    // asking for a reset.
    if (Condition == CONDITION_LOST && frame >= LostUntilFrame) Condition = CONDITION_NOTRESET;
    RenderResult result = Condition == CONDITION_OK     ? RENDER_OK
                          : Condition == CONDITION_LOST ? RENDER_ERR_DEVICELOST
                                                        : RENDER_ERR_DEVICENOTRESET;
    Log("TestCooperativeLevel -> %s", RenderResultName(result));
    return result;
}

RenderResult RecordBackend::Present()
{
    // The frame's check decides whether this present finds the device lost.
    uint32_t frame = State ? State->Frame : 0;
    // The same test as in TestCooperativeLevel. Whichever runs first at the due frame starts the
    // loss, and LostDone keeps the other from starting it again.
    if (!LostDone && Config.LostFromFrame != 0 && frame >= Config.LostFromFrame)
    {
        LostDone = true;
        Condition = CONDITION_LOST;
        LostUntilFrame = frame + Config.LostFrames;
    }
    // A device that waits for a reset also fails here as lost; only TestCooperativeLevel tells the
    // two conditions apart.
    RenderResult result = Condition == CONDITION_OK ? RENDER_OK : RENDER_ERR_DEVICELOST;
    Log("Present -> %s", RenderResultName(result));
    // A run cut short leaves every whole frame in the file.
    if (File) std::fflush(File);
    return result;
}

// ---------------------------------------------------------------------------
// Objects

RenderResult RecordBackend::CreateObject(RenderResource *object)
{
    // One counter for all types, so the configured number refers to the order of creations and not
    // to one kind of object.
    Creations++;
    bool fail = Config.FailCreationNumber != 0 && Creations == Config.FailCreationNumber;
    std::string name = ObjectName(object);
    // Appended to the line, so a creation that fails on request is logged like the others but
    // marked.
    const char *verdict = fail ? " -> OUTOFVIDEOMEMORY" : "";
    switch (object->Type)
    {
    case RENDER_RTYPE_TEXTURE:
    case RENDER_RTYPE_CUBETEXTURE:
    {
        RenderBaseTexture *t = static_cast<RenderBaseTexture *>(object);
        Log("create %s %s %ux%u levels %u %s usage 0x%x %s%s",
            object->Type == RENDER_RTYPE_TEXTURE ? "texture" : "cube", name.c_str(), t->Width, t->Height,
            t->Levels, RenderFormatName(t->Format), t->Usage, PoolName(t->Pool), verdict);
        if (fail) return RENDER_ERR_OUTOFVIDEOMEMORY;
        // If a block cannot be had, those already made stay with their surfaces until
        // DestroyObject frees them.
        for (uint32_t i = 0; i < t->Levels * t->FaceCount; i++)
            if (!AllocatePixels(&t->Surfaces[i])) return RENDER_E_OUTOFMEMORY;
        return RENDER_OK;
    }
    case RENDER_RTYPE_SURFACE:
    {
        RenderSurface *s = static_cast<RenderSurface *>(object);
        Log("create surface %s %ux%u %s usage 0x%x ms %u/%u%s%s", name.c_str(), s->Width, s->Height,
            RenderFormatName(s->Format), s->Usage, s->MultiSampleType, s->MultiSampleQuality,
            s->Lockable ? " lockable" : "", verdict);
        if (fail) return RENDER_ERR_OUTOFVIDEOMEMORY;
        return AllocatePixels(s) ? RENDER_OK : RENDER_E_OUTOFMEMORY;
    }
    case RENDER_RTYPE_VERTEXBUFFER:
    case RENDER_RTYPE_INDEXBUFFER:
    {
        // Buffers get no memory from this backend: their contents stay in the buffer's own kept
        // copy.
        RenderBuffer *b = static_cast<RenderBuffer *>(object);
        Log("create %s %s %u bytes%s%s usage 0x%x %s%s",
            object->Type == RENDER_RTYPE_VERTEXBUFFER ? "vertexbuffer" : "indexbuffer", name.c_str(), b->Size,
            object->Type == RENDER_RTYPE_INDEXBUFFER ? " " : "",
            object->Type == RENDER_RTYPE_INDEXBUFFER ? RenderFormatName(b->Format) : "", b->Usage,
            PoolName(b->Pool), verdict);
        return fail ? RENDER_ERR_OUTOFVIDEOMEMORY : RENDER_OK;
    }
    case RENDER_RTYPE_VERTEXSHADER:
        Log("create vertexshader %s %s%s", name.c_str(), static_cast<RenderVertexShader *>(object)->Resource,
            verdict);
        return fail ? RENDER_ERR_OUTOFVIDEOMEMORY : RENDER_OK;
    case RENDER_RTYPE_VERTEXDECLARATION:
    {
        RenderVertexDeclaration *d = static_cast<RenderVertexDeclaration *>(object);
        std::string elements;
        for (uint32_t i = 0; i < d->Count; i++)
        {
            char e[64];
            const RenderVertexElement &v = d->Elements[i];
            // Each element prints its usage, type and place, with "@1.12" for stream 1 at offset
            // 12; all but the first have a comma before them.
            std::snprintf(e, sizeof(e), "%s%s%u %s @%u.%u", i ? ", " : "", RenderDeclUsageName(v.Usage),
                          v.UsageIndex, RenderDeclTypeName(v.Type), v.Stream, v.Offset);
            elements += e;
        }
        Log("create declaration %s stride %u (%s)%s", name.c_str(), d->Strides[0], elements.c_str(), verdict);
        return fail ? RENDER_ERR_OUTOFVIDEOMEMORY : RENDER_OK;
    }
    default:
        // An unknown type fails without a line in the log, though it has been counted.
        return RENDER_ERR_INVALIDCALL;
    }
}

void RecordBackend::DestroyObject(RenderResource *object)
{
    if (object->Type == RENDER_RTYPE_TEXTURE || object->Type == RENDER_RTYPE_CUBETEXTURE)
    {
        RenderBaseTexture *t = static_cast<RenderBaseTexture *>(object);
        // The array may be missing, as when an object is taken down before its surfaces were made.
        if (t->Surfaces)
            for (uint32_t i = 0; i < t->Levels * t->FaceCount; i++) FreePixels(&t->Surfaces[i]);
    }
    else if (object->Type == RENDER_RTYPE_SURFACE)
    {
        FreePixels(static_cast<RenderSurface *>(object));
    }
    // Implicit surfaces leave no release line, just as the log calls them by role and not by
    // number.
    if (!RenderObjectIsImplicit(object)) Log("release %s", ObjectName(object).c_str());
}

void RecordBackend::WriteSurface(RenderSurface *surface, const RenderRect &rect, const uint8_t *bits, uint32_t pitch)
{
    Log("write %s (%d %d %d %d)", ObjectName(surface).c_str(), rect.left, rect.top, rect.right, rect.bottom);
    uint8_t *pixels = (uint8_t *)surface->Backend;
    // The call is logged even for a surface without pixels; only the copy is left out.
    if (!pixels) return;
    uint32_t bytes = RenderFormatBytes(surface->Format);
    // The bits start at the rectangle's first pixel while the surface is addressed from its own
    // origin: for a top of 5, surface row 5 is filled from row 0 of the bits. The two pitches may
    // differ, hence the copy row by row.
    for (int32_t y = rect.top; y < rect.bottom; y++)
        std::memcpy(pixels + (size_t)y * surface->Pitch + (size_t)rect.left * bytes,
                    bits + (size_t)(y - rect.top) * pitch, (size_t)(rect.right - rect.left) * bytes);
}

bool RecordBackend::ReadSurface(RenderSurface *surface, const RenderRect &rect, uint8_t *bits, uint32_t pitch)
{
    Log("read %s (%d %d %d %d)", ObjectName(surface).c_str(), rect.left, rect.top, rect.right, rect.bottom);
    const uint8_t *pixels = (const uint8_t *)surface->Backend;
    // False makes the surface's LockRect fail, as there is nothing to show the caller.
    if (!pixels) return false;
    uint32_t bytes = RenderFormatBytes(surface->Format);
    // The reverse of WriteSurface: the caller's pointer already stands at the rectangle's first
    // pixel, so its rows count from 0.
    for (int32_t y = rect.top; y < rect.bottom; y++)
        std::memcpy(bits + (size_t)(y - rect.top) * pitch,
                    pixels + (size_t)y * surface->Pitch + (size_t)rect.left * bytes,
                    (size_t)(rect.right - rect.left) * bytes);
    return true;
}

void RecordBackend::WriteBuffer(RenderBuffer *buffer, uint32_t offset, uint32_t size, bool discard)
{
    if (!Logging()) return;
    Log("write %s %u+%u%s", ObjectName(buffer).c_str(), offset, size, discard ? " discard" : "");
}

// ---------------------------------------------------------------------------
// State

static void PrintValue(char *out, size_t size, uint8_t kind, uint32_t value)
{
    if (kind == RENDER_VALUE_FLOAT)
    {
        float f;
        // The state carries a float's bits in an integer, so they are copied and not converted:
        // 0x3F800000 prints as 1.
        std::memcpy(&f, &value, 4);
        std::snprintf(out, size, "%g", (double)f);
    }
    else if (value >= 0x10000)
    {
        std::snprintf(out, size, "0x%x", value);
    }
    else
    {
        std::snprintf(out, size, "%u", value);
    }
}

void RecordBackend::OnState(RenderStateKind kind, uint32_t index, uint32_t type, uint32_t value)
{
    if (!Logging()) return;
    const RenderStateName *table = kind == RENDER_STATE_RENDER    ? kRenderStateNames
                                   : kind == RENDER_STATE_SAMPLER ? kRenderSamplerStateNames
                                                                  : kRenderStageStateNames;
    // A state missing from its table is no error: its number stands in for the name and its value
    // prints as an integer.
    const RenderStateName *entry = RenderFindStateById(table, type);
    char number[32];
    PrintValue(number, sizeof(number), entry ? entry->ValueKind : (uint8_t)RENDER_VALUE_INT, value);
    char name[24];
    if (!entry) std::snprintf(name, sizeof(name), "%u", type);
    const char *stateName = entry ? entry->Name : name;
    if (kind == RENDER_STATE_RENDER)
        Log("SetRenderState %s %s", stateName, number);
    else if (kind == RENDER_STATE_SAMPLER)
        Log("SetSamplerState %u %s %s", index, stateName, number);
    else
        Log("SetTextureStageState %u %s %s", index, stateName, number);
}

void RecordBackend::OnTexture(uint32_t stage)
{
    // Tested before the name is built, since Log would find out only after its arguments had been
    // made.
    if (!Logging()) return;
    Log("SetTexture %u %s", stage, ObjectName(State->Textures[stage]).c_str());
}

// Writes the four rows in order with " | " between them, so a matrix stays on one log line.
static std::string MatrixText(const RenderMatrix &m)
{
    std::string text;
    for (int r = 0; r < 4; r++)
    {
        char row[96];
        std::snprintf(row, sizeof(row), "%s%g %g %g %g", r ? " | " : "", (double)m.m[r][0], (double)m.m[r][1],
                      (double)m.m[r][2], (double)m.m[r][3]);
        text += row;
    }
    return text;
}

void RecordBackend::OnTransform(uint32_t state)
{
    if (!Logging()) return;
    // Anything but the three named transforms is taken as a texture transform counted from
    // RENDER_TS_TEXTURE0, so the caller must pass no other value.
    const RenderMatrix &m = state == RENDER_TS_WORLD        ? State->World
                            : state == RENDER_TS_VIEW       ? State->View
                            : state == RENDER_TS_PROJECTION ? State->Projection
                                                            : State->TextureTransforms[state - RENDER_TS_TEXTURE0];
    Log("SetTransform %s (%s)", RenderTransformName(state), MatrixText(m).c_str());
}

void RecordBackend::OnLight(uint32_t index)
{
    if (!Logging()) return;
    const RenderLight &l = State->Lights[index];
    // Switching a light and changing its values give the same kind of line; the on or off comes
    // from LightEnabled.
    Log("SetLight %u %s type %u diffuse %g %g %g specular %g %g %g direction %g %g %g", index,
        State->LightEnabled[index] ? "on" : "off", l.Type, (double)l.Diffuse.r, (double)l.Diffuse.g,
        (double)l.Diffuse.b, (double)l.Specular.r, (double)l.Specular.g, (double)l.Specular.b,
        (double)l.Direction.x, (double)l.Direction.y, (double)l.Direction.z);
}

void RecordBackend::OnMaterial()
{
    if (!Logging()) return;
    const RenderMaterial &m = State->Material;
    Log("SetMaterial diffuse %g %g %g %g specular %g %g %g %g power %g", (double)m.Diffuse.r, (double)m.Diffuse.g,
        (double)m.Diffuse.b, (double)m.Diffuse.a, (double)m.Specular.r, (double)m.Specular.g, (double)m.Specular.b,
        (double)m.Specular.a, (double)m.Power);
}

void RecordBackend::OnViewport()
{
    if (!Logging()) return;
    const RenderViewport &v = State->Viewport;
    Log("SetViewport %u %u %u %u %g %g", v.X, v.Y, v.Width, v.Height, (double)v.MinZ, (double)v.MaxZ);
}

static std::string TargetName(const RenderDeviceState *s, const RenderSurface *surface)
{
    // The device's own surfaces are recognised by pointer and named by role, so these lines do not
    // depend on serial numbers.
    if (surface == s->BackBuffer) return "backbuffer";
    if (surface == s->AutoDepthStencil) return "autodepth";
    return ObjectName(surface);
}

void RecordBackend::OnTargets()
{
    if (!Logging()) return;
    Log("SetTargets color %s depth %s", TargetName(State, State->RenderTarget).c_str(),
        TargetName(State, State->DepthStencil).c_str());
}

void RecordBackend::OnStreams()
{
    if (!Logging()) return;
    std::string streams;
    for (uint32_t i = 0; i < RENDER_MAX_STREAMS; i++)
    {
        // Unused streams are left out, so a gap in the numbers means that nothing is bound there.
        if (!State->Streams[i]) continue;
        char s[64];
        std::snprintf(s, sizeof(s), " stream%u %s+%u/%u", i, ObjectName(State->Streams[i]).c_str(),
                      State->StreamOffsets[i], State->StreamStrides[i]);
        streams += s;
    }
    Log("SetStreams decl %s%s indices %s", ObjectName(State->Declaration).c_str(), streams.c_str(),
        ObjectName(State->Indices).c_str());
}

void RecordBackend::OnProgram()
{
    if (!Logging()) return;
    // A null program is a valid state and stands for the fixed-function pipeline.
    Log("SetProgram %s", State->Program ? AsRecord(State->Program)->Name.c_str() : "fixed-function");
}

void RecordBackend::OnShaderConstants(bool vertex, uint32_t start, uint32_t count)
{
    if (!Logging()) return;
    // The pointer starts at one register and runs on through those after it, four floats each.
    const float *values = vertex ? State->VertexConstants[start] : State->PixelConstants[start];
    std::string text;
    // At most 64 values, or 16 registers, are printed. A value takes up to 13 characters with its
    // space, so they stay within the line buffer of Log; the dots mark what was left out.
    for (uint32_t i = 0; i < count * 4 && i < 64; i++)
    {
        char number[32];
        std::snprintf(number, sizeof(number), " %g", (double)values[i]);
        text += number;
    }
    if (count * 4 > 64) text += " ...";
    Log("Set%sShaderConstantF %u %u =%s", vertex ? "Vertex" : "Pixel", start, count, text.c_str());
}

// ---------------------------------------------------------------------------
// Drawing

static void FillRect(RenderSurface *surface, const RenderRect &r, uint32_t value)
{
    uint8_t *pixels = (uint8_t *)surface->Backend;
    uint32_t bytes = RenderFormatBytes(surface->Format);
    // An empty or reversed rectangle is skipped before any address is formed, which is what lets
    // Clear pass on empty intersections.
    if (!pixels || bytes == 0 || r.bottom <= r.top || r.right <= r.left) return;
    // The first row pixel by pixel, the others copied from it.
    uint8_t *first = pixels + (size_t)r.top * surface->Pitch + (size_t)r.left * bytes;
    // Copies as many bytes as a pixel has. A 2-byte format takes the low half of the value on a
    // little-endian machine, which is what the 16-bit depth clear needs.
    for (int32_t x = r.left; x < r.right; x++) std::memcpy(first + (size_t)(x - r.left) * bytes, &value, bytes);
    const size_t row = (size_t)(r.right - r.left) * bytes;
    for (int32_t y = r.top + 1; y < r.bottom; y++)
        std::memcpy(pixels + (size_t)y * surface->Pitch + (size_t)r.left * bytes, first, row);
}

// The part of a rectangle inside another.
static RenderRect Intersect(const RenderRect &a, const RenderRect &b)
{
    RenderRect r = {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                    a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    // Rectangles that do not meet become empty instead of reversed: 0 to 10 and 20 to 30 give left
    // 20 and right 10, and right is then raised to 20.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

void RecordBackend::Clear(uint32_t count, const RenderRect *rects, uint32_t flags, uint32_t color, float z,
                          uint32_t stencil)
{
    Log("Clear flags 0x%x color 0x%08x z %g stencil %u rects %u", flags, color, (double)z, stencil, count);
    const RenderViewport &v = State->Viewport;
    // Clears stay inside the viewport, so its position and size become edges here.
    RenderRect viewport = {(int32_t)v.X, (int32_t)v.Y, (int32_t)(v.X + v.Width), (int32_t)(v.Y + v.Height)};
    uint32_t depthValue = State->DepthStencil && State->DepthStencil->Format == RENDER_FMT_D16
                              ? (uint32_t)(z * 65535.0f + 0.5f)
                              : ((uint32_t)(z * 16777215.0f + 0.5f) << 8) | (stencil & 0xFF);
    // No rectangles means the whole viewport, so the loop still runs once.
    for (uint32_t i = 0; i < (count ? count : 1); i++)
    {
        RenderRect area = count ? Intersect(rects[i], viewport) : viewport;
        if (flags & RENDER_CLEAR_TARGET) FillRect(State->RenderTarget, area, color);
        if ((flags & (RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL)) && State->DepthStencil)
            FillRect(State->DepthStencil, area, depthValue);
    }
}

// The bits of a pixel of 8-bit A, R, G and B channels a colour write mask lets through.
static uint32_t ChannelBits(uint32_t writeMask)
{
    return (writeMask & RENDER_COLORWRITEENABLE_RED ? 0x00FF0000u : 0u) |
           (writeMask & RENDER_COLORWRITEENABLE_GREEN ? 0x0000FF00u : 0u) |
           (writeMask & RENDER_COLORWRITEENABLE_BLUE ? 0x000000FFu : 0u) |
           (writeMask & RENDER_COLORWRITEENABLE_ALPHA ? 0xFF000000u : 0u);
}

// The target's pixels of 8-bit channels take the colour in the mask's channels; a
// target of another format is filled only when the mask has every channel.
void RecordBackend::ClearMasked(uint32_t writeMask, uint32_t color)
{
    Log("ClearMasked channels 0x%x color 0x%08x", writeMask, color);
    RenderSurface *target = State->RenderTarget;
    const RenderViewport &v = State->Viewport;
    const RenderRect area = {(int32_t)v.X, (int32_t)v.Y, (int32_t)(v.X + v.Width), (int32_t)(v.Y + v.Height)};
    if (!target) return;
    const bool channels8 = target->Format == RENDER_FMT_A8R8G8B8 || target->Format == RENDER_FMT_X8R8G8B8;
    // A full mask can use FillRect, which works for any pixel size. The channel masks below make
    // sense only for four channels of 8 bits.
    if (!channels8 || writeMask == 15)
    {
        if (writeMask == 15) FillRect(target, area, color);
        return;
    }
    uint8_t *pixels = (uint8_t *)target->Backend;
    if (!pixels) return;
    // Writing only red with colour 0xAABBCCDD keeps 0xFF00FFFF and puts 0x00BB0000, so a pixel
    // 0x11223344 becomes 0x11BB3344.
    const uint32_t keep = ~ChannelBits(writeMask), put = color & ChannelBits(writeMask);
    for (int32_t y = area.top; y < area.bottom; y++)
    {
        // Rows start on whole pixels of a block from malloc: read as 32-bit words.
        uint32_t *row = (uint32_t *)(pixels + (size_t)y * target->Pitch) + area.left;
        for (int32_t x = 0; x < area.right - area.left; x++) row[x] = (row[x] & keep) | put;
    }
}

void RecordBackend::Draw(const RenderDrawCall &call)
{
    if (!Logging()) return;
    const char *type = RenderPrimitiveName(call.PrimitiveType);
    // The combined case has to come first, or an indexed draw from user memory would be logged as
    // one of the simpler kinds.
    if (call.UserVertices && call.Indexed)
        Log("DrawIndexedPrimitiveUP %s min %u vertices %u count %u stride %u", type, call.MinIndex,
            call.NumVertices, call.PrimitiveCount, call.UserStride);
    else if (call.UserVertices)
        Log("DrawPrimitiveUP %s count %u stride %u", type, call.PrimitiveCount, call.UserStride);
    else if (call.Indexed)
        Log("DrawIndexedPrimitive %s base %d min %u vertices %u start %u count %u", type, call.BaseVertex,
            call.MinIndex, call.NumVertices, call.StartIndex, call.PrimitiveCount);
    else
        Log("DrawPrimitive %s start %u count %u", type, call.StartVertex, call.PrimitiveCount);
}

void RecordBackend::StretchRect(RenderSurface *source, const RenderRect &s, RenderSurface *dest, const RenderRect &d,
                                uint32_t filter)
{
    Log("StretchRect %s (%d %d %d %d) -> %s (%d %d %d %d) filter %u", TargetName(State, source).c_str(), s.left,
        s.top, s.right, s.bottom, TargetName(State, dest).c_str(), d.left, d.top, d.right, d.bottom, filter);
    const uint8_t *from = (const uint8_t *)source->Backend;
    uint8_t *to = (uint8_t *)dest->Backend;
    // Either surface may lack pixels; the call is then only logged.
    if (!from || !to) return;
    int32_t sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    // Nearest texel: the source texel under each destination pixel's centre.
    for (int32_t y = 0; y < dh; y++)
    {
        // Shrinking 4 rows to 2 takes source rows 1 and 3, since 1 * 4 / 4 is 1 and 3 * 4 / 4 is
        // 3. At equal sizes each row maps to itself. The 64-bit product keeps large surfaces from
        // overflowing.
        int32_t sy = s.top + (int32_t)(((int64_t)y * 2 + 1) * sh / (2 * dh));
        for (int32_t x = 0; x < dw; x++)
        {
            int32_t sx = s.left + (int32_t)(((int64_t)x * 2 + 1) * sw / (2 * dw));
            std::memcpy(to + (size_t)(d.top + y) * dest->Pitch + (size_t)(d.left + x) * 4,
                        from + (size_t)sy * source->Pitch + (size_t)sx * 4, 4);
        }
    }
}

// ---------------------------------------------------------------------------
// Programs

RenderProgram *RecordBackend::CreateProgram(const char *name, const char *vertexSource, const char *vertexEntry,
                                            const char *fragmentSource, const char *fragmentEntry, char *errors,
                                            size_t errorsSize)
{
    // Nothing is compiled, so there are no errors to report; the caller's buffer is emptied so
    // that it does not read old text.
    if (errors && errorsSize) errors[0] = '\0';
    RecordProgram *program = new RecordProgram();
    program->Name = name;
    // A string cannot be built from a null pointer, so a missing stage becomes empty text. The
    // name has no such test and must not be null.
    program->Vertex = vertexSource ? vertexSource : "";
    program->Fragment = fragmentSource ? fragmentSource : "";
    Log("create program %s (%s, %s)", name, vertexEntry ? vertexEntry : "", fragmentEntry ? fragmentEntry : "");
    return reinterpret_cast<RenderProgram *>(program);
}

static bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the text declares a uniform of that name ("uniform <type> name").
static bool DeclaresUniform(const std::string &text, const char *name)
{
    size_t length = std::strlen(name);
    // The search goes on 7 characters further, the length of "uniform".
    for (size_t at = text.find("uniform"); at != std::string::npos; at = text.find("uniform", at + 7))
    {
        size_t end = text.find(';', at);
        // Without a semicolon here there is none for any later match either, so the search can
        // end.
        if (end == std::string::npos) return false;
        // The name must occur before the semicolon, so each name of a list such as "uniform vec4
        // a, b;" is found.
        for (size_t p = text.find(name, at); p != std::string::npos && p < end; p = text.find(name, p + 1))
        {
            // Only whole names count: a search for "Color" passes over "ColorMap" and "BaseColor"
            // and tries the next place.
            bool before = p > 0 && IsNameChar(text[p - 1]);
            bool after = p + length < text.size() && IsNameChar(text[p + length]);
            if (!before && !after) return true;
        }
    }
    return false;
}

int RecordBackend::FindUniform(RenderProgram *renderProgram, const char *name)
{
    const RecordProgram *program = AsRecord(renderProgram);
    // Every declared uniform gets slot 0, as SetUniform ignores the slot and goes by the name; -1
    // tells the caller there is no such uniform.
    return DeclaresUniform(program->Vertex, name) || DeclaresUniform(program->Fragment, name) ? 0 : -1;
}

void RecordBackend::SetUniform(RenderProgram *program, int, const char *name, const RenderUniformValue &value)
{
    if (!Logging()) return;
    std::string text;
    // A matrix counts as 16 floats whatever Columns says; other types have Columns values for each
    // element.
    uint32_t per = value.Type == RENDER_UNIFORM_MATRIX ? 16 : value.Columns;
    uint32_t total = per * value.Elements;
    // Long arrays stop after 64 values and end in dots, as the shader constants do.
    for (uint32_t i = 0; i < total && i < 64; i++)
    {
        char number[32];
        if (value.Type == RENDER_UNIFORM_INT)
            std::snprintf(number, sizeof(number), " %d", ((const int32_t *)value.Data)[i]);
        else
            std::snprintf(number, sizeof(number), " %g", (double)((const float *)value.Data)[i]);
        text += number;
    }
    if (total > 64) text += " ...";
    Log("uniform %s %s =%s", AsRecord(program)->Name.c_str(), name, text.c_str());
}

bool RecordBackend::ValidateTechnique(const char *effectName, uint32_t techniqueIndex)
{
    char exact[64], any[64];
    std::snprintf(exact, sizeof(exact), "%s:%u", effectName, techniqueIndex);
    std::snprintf(any, sizeof(any), "%s:*", effectName);
    // One entry can refuse a single technique, as "water:2" does, or all of an effect's, as
    // "water:*" does. Techniques that are not listed validate.
    for (uint32_t i = 0; i < Config.RefusedCount && i < RENDER_RECORD_MAX_REFUSED; i++)
        if (std::strcmp(Config.Refused[i], exact) == 0 || std::strcmp(Config.Refused[i], any) == 0) return false;
    return true;
}

} // namespace

RenderBackend *RenderCreateRecordBackend()
{
    // Nothing in the program reads the log: it keeps none unless asked.
    RenderRecordConfig config;
    // Set before the environment is read, so that a "keep" setting can still override it.
    config.LogKeep = 0;
    // The result is not looked at: after an unknown setting the backend is still made, with the
    // settings that came before it.
    RenderRecordConfigFromEnvironment(&config);
    return new RecordBackend(config);
}

RenderSystem *RenderCreateRecordSystem(const RenderRecordConfig &config)
{
    RenderSystem *system = new RenderSystem();
    // The caller starts with one reference. Unlike RenderCreateRecordBackend, this uses the
    // configuration as given and does not read the environment.
    system->RefCount = 1;
    system->Backend = new RecordBackend(config);
    return system;
}

bool RenderIsRecording(RenderSystem *system)
{
    // The casts below rest on this test, so no other backend may call itself "record".
    return system && system->Backend && std::strcmp(system->Backend->Name(), "record") == 0;
}

const char *RenderRecordLog(RenderSystem *system)
{
    if (!RenderIsRecording(system)) return "";
    RecordBackend *backend = static_cast<RecordBackend *>(system->Backend);
    // Between trims the text may exceed LogKeep, so it is cut to size before it is shown. The
    // pointer stays good only until the next logged call or clear.
    backend->TrimText();
    return backend->Text.c_str();
}

uint64_t RenderRecordLogDropped(RenderSystem *system)
{
    if (!RenderIsRecording(system)) return 0;
    // Grows only when the text is trimmed, so it may lag behind until RenderRecordLog is called.
    return static_cast<RecordBackend *>(system->Backend)->Dropped;
}

void RenderRecordClearLog(RenderSystem *system)
{
    // Empties the kept text only: the file keeps its lines, and the cleared bytes do not count as
    // dropped.
    if (RenderIsRecording(system)) static_cast<RecordBackend *>(system->Backend)->Text.clear();
}

void RenderRecordSetCondition(RenderSystem *system, RenderResult condition)
{
    if (!RenderIsRecording(system)) return;
    RecordBackend *backend = static_cast<RecordBackend *>(system->Backend);
    // Any result other than the two device errors counts as a working device.
    backend->Condition = condition == RENDER_ERR_DEVICELOST      ? CONDITION_LOST
                         : condition == RENDER_ERR_DEVICENOTRESET ? CONDITION_NOTRESET
                                                                   : CONDITION_OK;
    // A loss set here lasts until it is set otherwise.
    backend->LostUntilFrame = UINT32_MAX;
    backend->Log("condition -> %s", RenderResultName(condition));
}

// Reads one "name=value" setting into the configuration.
static bool ApplySetting(RenderRecordConfig *c, const char *name, const char *value)
{
    // Static because the configuration stores only a pointer. There is one buffer, so a later
    // "log" setting changes the path for earlier configurations too.
    static char sLogPath[512];
    char *end = nullptr;
    // Base 0 lets the prefix decide: "0x10" is 16, "10" is ten and "010" is 8. Hex digits without
    // the prefix do not count as a number.
    unsigned long number = std::strtoul(value, &end, 0);
    // The whole value must be used up, so an empty one and one like "12abc" are refused.
    bool numeric = end != value && *end == '\0';
    // Handled before the number test because a path is not a number.
    if (std::strcmp(name, "log") == 0)
    {
        std::snprintf(sLogPath, sizeof(sLogPath), "%s", value);
        c->LogPath = sLogPath;
        return true;
    }
    if (!numeric) return false;
    // Taken before the narrowing to 32 bits below, as a size may be wider than that.
    if (std::strcmp(name, "keep") == 0)
    {
        c->LogKeep = (size_t)number;
        return true;
    }
    uint32_t n = (uint32_t)number;
    if (std::strcmp(name, "createfail") == 0) c->FailCreateAttempt = n;
    else if (std::strcmp(name, "createfailcount") == 0) c->FailCreateCount = n;
    else if (std::strcmp(name, "resetfail") == 0) c->FailResetAttempt = n;
    else if (std::strcmp(name, "resetfailcount") == 0) c->FailResetCount = n;
    else if (std::strcmp(name, "lost") == 0) c->LostFromFrame = n;
    else if (std::strcmp(name, "lostframes") == 0) c->LostFrames = n;
    else if (std::strcmp(name, "notreset") == 0) c->NotResetFromFrame = n;
    else if (std::strcmp(name, "creationfail") == 0) c->FailCreationNumber = n;
    else if (std::strcmp(name, "quality") == 0) c->QualityLevels = n;
    else if (std::strcmp(name, "videomemory") == 0) c->VideoMemory = n;
    else if (std::strcmp(name, "vendor") == 0 || std::strcmp(name, "device") == 0)
    {
        // The first of "vendor" and "device" sets up the identifier and the second only adds its
        // field; without this test it would wipe the first.
        if (!c->HasIdentifier)
        {
            RenderAdapterIdentifier id = {};
            std::snprintf(id.Description, sizeof(id.Description), "Recording render device");
            c->Identifier = id;
            c->HasIdentifier = true;
        }
        // Only two names reach this point, so the first letter tells them apart.
        if (name[0] == 'v')
            c->Identifier.VendorId = n;
        else
            c->Identifier.DeviceId = n;
    }
    else return false;
    return true;
}

bool RenderRecordConfigFromEnvironment(RenderRecordConfig *out)
{
    const char *text = std::getenv("VX_RENDER_RECORD");
    // An unset variable is no error and leaves the caller's values as they are.
    if (!text) return true;
    char setting[256];
    while (*text)
    {
        size_t length = std::strcspn(text, ",");
        // A setting too long for the buffer is cut to 255 characters.
        if (length >= sizeof(setting)) length = sizeof(setting) - 1;
        std::memcpy(setting, text, length);
        setting[length] = '\0';
        // Measured again because length may have been cut; the step has to cover the whole
        // setting, or its tail would be read as the next one.
        text += std::strcspn(text, ",");
        if (*text == ',') text++;
        // Skips empty settings, so doubled commas do no harm.
        if (setting[0] == '\0') continue;
        char *equals = std::strchr(setting, '=');
        if (equals) *equals = '\0';
        // A setting without "=" is refused like an unknown name or a bad number. Reading stops
        // there, and what was applied before it stays in the configuration.
        if (!equals || !ApplySetting(out, setting, equals + 1))
        {
            RenderMessage("render device: VX_RENDER_RECORD setting \"%s\" is not known", setting);
            return false;
        }
    }
    return true;
}
