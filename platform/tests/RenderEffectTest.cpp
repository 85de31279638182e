// Effects on the recording backend: handles by semantic, shared parameters,
// when values reach the device, saved states, validation and device resets.

#include <gtest/gtest.h>

#include "platform/RenderEffect.h"
#include "platform/RenderRecord.h"
#include "platform/tests/RenderTestFrame.h"

#include <cstring>
#include <string>

namespace
{

// Fixture with a recording device and an effect pool, through which effects share parameters. A
// test opens it, loads its effects with or without the pool and must release them itself, as
// TearDown drops the pool and then expects no object left on the device.
class RenderEffect_ : public ::testing::Test
{
protected:
    void Open(const RenderRecordConfig &config = RenderRecordConfig())
    {
        // Load finds its effect by resource name, so the test effects have to be registered before
        // the first one is loaded.
        RenderTestRegisterEffects();
        ASSERT_TRUE(RenderTestOpen(&Context, RenderCreateRecordSystem(config), 64, 64)) << RenderLastMessage();
        Device = Context.Device;
        ASSERT_EQ(D3DXCreateEffectPool(&Pool), RENDER_OK);
    }

    // Returns an effect the caller owns, or null after a reported failure. A null pool gives an
    // effect that shares its parameters with no other.
    ID3DXEffect *Load(ID3DXEffectPool *pool)
    {
        ID3DXEffect *effect = nullptr;
        EXPECT_EQ(D3DXCreateEffectFromResourceA(Device, nullptr, "idt_test_fx", nullptr, nullptr, 0, pool, &effect,
                                                nullptr),
                  RENDER_OK)
            << RenderLastMessage();
        return effect;
    }

    // Two effects of the pool and one outside it.
    bool LoadPooledPairAndOneAlone(ID3DXEffect **first, ID3DXEffect **second, ID3DXEffect **alone)
    {
        // Opens the fixture too, so a test that calls this must not call Open itself.
        Open();
        *first = Load(Pool);
        *second = Load(Pool);
        *alone = Load(nullptr);
        return *first && *second && *alone;
    }

    void TearDown() override
    {
        if (Pool) Pool->Release();
        if (Context.Device)
        {
            EXPECT_EQ(RenderTestClose(&Context), 0u) << "objects were left alive";
        }
    }

    std::string Log() { return RenderRecordLog(Context.System); }
    // The mark is an earlier size of the log. It stays valid as long as the log keeps its
    // beginning; a bound that drops old lines would shift the text under it.
    std::string LogSince(size_t mark) { return Log().substr(mark); }

    RenderTestContext Context;
    RenderDevice *Device = nullptr;
    ID3DXEffectPool *Pool = nullptr;
};

// Scales x and y and leaves the rest of the identity, so a matrix set by a test is easy to tell
// from others in the log.
RenderMatrix Scale(float s)
{
    RenderMatrix m = RenderTestIdentity();
    m.m[0][0] = m.m[1][1] = s;
    return m;
}

TEST_F(RenderEffect_, ParametersAreFoundBySemanticAndAMissingOneHasNoHandleThatSetsNothing)
{
    Open();
    ID3DXEffect *effect = Load(Pool);
    ASSERT_NE(effect, nullptr);
    // The file spells the semantic in capitals; the search ignores case.
    RenderEffectHandle wvp = effect->GetParameterBySemantic(0, "worldviewprojection");
    ASSERT_NE(wvp, 0u);
    RenderEffectParameterDesc desc;
    ASSERT_EQ(effect->GetParameterDesc(wvp, &desc), RENDER_OK);
    EXPECT_STREQ(desc.Name, "WorldViewProj");
    EXPECT_STREQ(desc.Semantic, "WORLDVIEWPROJECTION");
    EXPECT_EQ(desc.Rows, 4u);
    // Four rows of four floats of 4 bytes make 64.
    EXPECT_EQ(desc.Bytes, 64u);
    EXPECT_NE(effect->GetParameterBySemantic(0, "DiffuseMap"), 0u);

    RenderEffectHandle missing = effect->GetParameterBySemantic(0, "HEADLIGHTTEX");
    // Zero is the handle of nothing. The setters below refuse it and send nothing, so a caller may
    // pass on the result of a failed search unchecked and lose just that value.
    EXPECT_EQ(missing, 0u);
    RenderTexture *texture = nullptr;
    ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture), RENDER_OK);
    size_t mark = Log().size();
    EXPECT_EQ(effect->SetTexture(missing, texture), RENDER_ERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat(missing, 1.0f), RENDER_ERR_INVALIDCALL);
    const int32_t values[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(effect->SetIntArray(missing, values, 5), RENDER_ERR_INVALIDCALL);
    EXPECT_EQ(LogSince(mark), "");
    // Wrong kinds of handle and of value are refused too.
    RenderMatrix identity = RenderTestIdentity();
    // A technique's handle is valid in itself but names no parameter, so it cannot take a value.
    EXPECT_EQ(effect->SetMatrix(effect->GetTechnique(0), &identity), RENDER_ERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture(wvp, texture), RENDER_ERR_INVALIDCALL);
    // BLENDSTATE holds five integers, and a count of six is refused.
    EXPECT_EQ(effect->SetIntArray(effect->GetParameterBySemantic(0, "BLENDSTATE"), values, 6),
              RENDER_ERR_INVALIDCALL);
    texture->Release();
    effect->Release();
}

TEST_F(RenderEffect_, ASharedParameterSetThroughOneEffectReachesAnother)
{
    ID3DXEffect *first = nullptr, *second = nullptr, *alone = nullptr;
    ASSERT_TRUE(LoadPooledPairAndOneAlone(&first, &second, &alone));
    RenderMatrix half = Scale(0.5f);
    ASSERT_EQ(first->SetMatrix(first->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), &half), RENDER_OK);
    RenderMatrix seen;
    ASSERT_EQ(second->GetMatrix(second->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), &seen), RENDER_OK);
    EXPECT_EQ(std::memcmp(&seen, &half, sizeof(half)), 0);
    ASSERT_EQ(alone->GetMatrix(alone->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), &seen), RENDER_OK);
    // The lone effect still has the zeros its matrix started with, not the 0.5 set in the pool.
    EXPECT_EQ(seen.m[0][0], 0.0f) << "an effect outside the pool keeps its own";
    // A parameter that is not shared stays each effect's own.
    float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    first->SetVector(first->GetParameterBySemantic(0, "TINTCOLOR"), tint);
    float other[4];
    second->GetFloatArray(second->GetParameterBySemantic(0, "TINTCOLOR"), other, 4);
    // The tint keeps its default of 1 in the second effect although the first was given 0.25, so
    // being in one pool is not enough: the parameter itself has to be shared.
    EXPECT_EQ(other[0], 1.0f);

    // Drawing with the second effect sends the first's value.
    size_t mark = Log().size();
    uint32_t passes = 0;
    ASSERT_EQ(second->Begin(&passes, 0), RENDER_OK);
    // Values go out when the pass begins, so the log from the mark on holds the matrix as the
    // second effect sends it.
    ASSERT_EQ(second->BeginPass(0), RENDER_OK);
    second->EndPass();
    second->End();
    EXPECT_NE(LogSince(mark).find("WorldViewProj = 0.5 0 0 0 0 0.5 0 0 0 0 1 0 0 0 0 1"), std::string::npos)
        << LogSince(mark);
    alone->Release();
    second->Release();
    first->Release();
}

TEST_F(RenderEffect_, ValuesReachAPassOnlyAtCommitChangesOrBeginPass)
{
    Open();
    ID3DXEffect *effect = Load(Pool);
    ASSERT_NE(effect, nullptr);
    RenderEffectHandle tint = effect->GetParameterBySemantic(0, "TINTCOLOR");
    RenderEffectHandle blend = effect->GetParameterBySemantic(0, "BLENDSTATE");
    uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), RENDER_OK);
    ASSERT_EQ(effect->BeginPass(0), RENDER_OK);
    uint32_t reference = 0;
    Device->GetRenderState(RENDER_RS_ALPHAREF, &reference);
    EXPECT_EQ(reference, 0u);

    size_t mark = Log().size();
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // The second integer ends up as the ALPHAREF state, which is what the tests read back to see
    // whether the block was applied.
    const int32_t alphaTest[5] = {1, 95, 0, 5, 6};
    ASSERT_EQ(effect->SetVector(tint, half), RENDER_OK);
    ASSERT_EQ(effect->SetIntArray(blend, alphaTest, 5), RENDER_OK);
    // Setting a parameter inside a pass just stores it in the effect; neither the program value
    // nor the state has moved yet.
    EXPECT_EQ(LogSince(mark).find("Tint"), std::string::npos);
    Device->GetRenderState(RENDER_RS_ALPHAREF, &reference);
    EXPECT_EQ(reference, 0u) << "the state changed before CommitChanges";

    // Needed for changes made between BeginPass and EndPass; without it a draw here would still
    // use the old tint and alpha reference.
    ASSERT_EQ(effect->CommitChanges(), RENDER_OK);
    std::string committed = LogSince(mark);
    EXPECT_NE(committed.find("Tint = 0.5 0.5 0.5 1"), std::string::npos) << committed;
    EXPECT_NE(committed.find("SetRenderState ALPHAREF 95"), std::string::npos) << committed;
    EXPECT_EQ(committed.find("WorldViewProj"), std::string::npos) << "unchanged values are not sent again";
    Device->GetRenderState(RENDER_RS_ALPHAREF, &reference);
    EXPECT_EQ(reference, 95u);

    // A second commit without changes sends nothing.
    mark = Log().size();
    effect->CommitChanges();
    // Just program values are looked for here, the lines that start with "uniform".
    EXPECT_EQ(LogSince(mark).find("uniform"), std::string::npos);
    effect->EndPass();
    effect->End();
    effect->Release();
}

// The names of the values sent to programs in a stretch of the log, in order.
std::string SentValues(const std::string &log)
{
    std::string names;
    for (size_t at = log.find("uniform "); at != std::string::npos; at = log.find("uniform ", at + 1))
    {
        // The name is the third word of a line. In "uniform x Tint = 1" the first space is at 7
        // and the next at 9, so the name starts at 10 and runs to the space after it.
        const size_t name = log.find(' ', log.find(' ', at) + 1) + 1;
        names += (names.empty() ? "" : " ") + log.substr(name, log.find(' ', name) - name);
    }
    return names;
}

// A program keeps its values from one pass to the next: a pass that begins sends
// only what was set since the program last ran, through this effect or another
// of its pool, and a pass of another effect does not count as this one's.
TEST_F(RenderEffect_, APassSendsOnlyTheValuesSetSinceItsProgramLastRan)
{
    ID3DXEffect *effect = nullptr, *pooled = nullptr, *alone = nullptr;
    ASSERT_TRUE(LoadPooledPairAndOneAlone(&effect, &pooled, &alone));
    const RenderMatrix half = Scale(0.5f), third = Scale(1.0f / 3.0f);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    RenderTexture *texture = nullptr;
    ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture), RENDER_OK);
    // The steps build on one another, so their order matters: a step expects what was set since
    // the pass of the step before. Set may be null for a step that changes nothing. The functions
    // capture nothing, as a plain function pointer requires, and get what they need as arguments.
    const struct
    {
        const char *What;
        void (*Set)(ID3DXEffect *effect, ID3DXEffect *pooled, ID3DXEffect *alone, const void *value);
        const void *Value;
        const char *Sent;
    } kSteps[] = {
        {"the first pass", nullptr, nullptr, "WorldViewProj Tint"},
        {"nothing set", nullptr, nullptr, ""},
        {"the tint set",
         [](ID3DXEffect *e, ID3DXEffect *, ID3DXEffect *, const void *v)
         { e->SetVector(e->GetParameterBySemantic(0, "TINTCOLOR"), (const float *)v); },
         blue, "Tint"},
        {"the shared matrix set through another effect of the pool",
         [](ID3DXEffect *, ID3DXEffect *p, ID3DXEffect *, const void *v)
         { p->SetMatrix(p->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), (const RenderMatrix *)v); },
         &half, "WorldViewProj"},
        {"the matrix set and drawn with by an effect outside the pool",
         [](ID3DXEffect *, ID3DXEffect *, ID3DXEffect *a, const void *v)
         {
             // The lone effect runs a whole pass with a different matrix in between. The next pass
             // of the first effect still sends nothing, as its own program has kept its values.
             a->SetMatrix(a->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), (const RenderMatrix *)v);
             uint32_t passes = 0;
             a->Begin(&passes, 0);
             a->BeginPass(0);
             a->EndPass();
             a->End();
         },
         &third, ""},
        {"states and a texture set, no program value",
         [](ID3DXEffect *e, ID3DXEffect *, ID3DXEffect *, const void *v)
         {
             // Blend states and textures reach the device as states and not as program values, so
             // the list of names stays empty.
             static const int32_t blend[5] = {1, 10, 0, 5, 6};
             e->SetIntArray(e->GetParameterBySemantic(0, "BLENDSTATE"), blend, 5);
             e->SetTexture(e->GetParameterBySemantic(0, "DiffuseMap"), (RenderBaseTexture *)v);
         },
         texture, ""},
    };
    for (const auto &step : kSteps)
    {
        if (step.Set) step.Set(effect, pooled, alone, step.Value);
        // Marked after the step has set its values, so that a pass drawn inside the step itself is
        // not counted.
        const size_t mark = Log().size();
        uint32_t passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), RENDER_OK);
        ASSERT_EQ(effect->BeginPass(0), RENDER_OK);
        // Taken while the pass is open, which leaves out whatever EndPass and End log when they
        // restore states.
        const std::string log = LogSince(mark);
        effect->EndPass();
        effect->End();
        EXPECT_EQ(SentValues(log), step.Sent) << step.What << "\n" << log;
    }
    // The matrix of 0.5 came from the pooled effect, and the later one of a third from the lone
    // effect must not have replaced it.
    RenderMatrix seen;
    ASSERT_EQ(effect->GetMatrix(effect->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), &seen), RENDER_OK);
    EXPECT_EQ(std::memcmp(&seen, &half, sizeof(half)), 0) << "the pool's value, not the lone effect's";
    texture->Release();
    alone->Release();
    pooled->Release();
    effect->Release();
}

TEST_F(RenderEffect_, EndRestoresTheStatesItsPassesSetUnlessAskedNotTo)
{
    Open();
    ID3DXEffect *effect = Load(Pool);
    ASSERT_NE(effect, nullptr);
    const int32_t alphaTest[5] = {1, 95, 1, 2, 1};
    effect->SetIntArray(effect->GetParameterBySemantic(0, "BLENDSTATE"), alphaTest, 5);
    // With no flags both values come back. The sampler flag leaves the filter at the pass's POINT
    // but still restores the alpha reference, and RENDER_FX_DONOTSAVESTATE leaves both as the pass
    // set them.
    const struct
    {
        uint32_t Flags;
        uint32_t AlphaRef, MinFilter;
    } kCases[] = {{0, 7, RENDER_TEXF_LINEAR},
                  {RENDER_FX_DONOTSAVESAMPLERSTATE, 7, RENDER_TEXF_POINT},
                  {RENDER_FX_DONOTSAVESTATE, 95, RENDER_TEXF_POINT}};
    for (const auto &c : kCases)
    {
        // The starting values differ from the pass's 95 and POINT, so a restored state can be told
        // from one left behind. They are set before Begin, since that is the state End has to
        // bring back.
        Device->SetRenderState(RENDER_RS_ALPHAREF, 7);
        Device->SetSamplerState(0, RENDER_SAMP_MINFILTER, RENDER_TEXF_LINEAR);
        uint32_t passes = 0;
        ASSERT_EQ(effect->Begin(&passes, c.Flags), RENDER_OK);
        effect->BeginPass(0);
        uint32_t value = 0;
        Device->GetRenderState(RENDER_RS_ALPHAREF, &value);
        EXPECT_EQ(value, 95u);
        effect->EndPass();
        effect->End();
        Device->GetRenderState(RENDER_RS_ALPHAREF, &value);
        EXPECT_EQ(value, c.AlphaRef) << "flags " << c.Flags;
        Device->GetSamplerState(0, RENDER_SAMP_MINFILTER, &value);
        EXPECT_EQ(value, c.MinFilter) << "flags " << c.Flags;
    }
    // The protocol's order is enforced.
    EXPECT_EQ(effect->BeginPass(0), RENDER_ERR_INVALIDCALL);
    // There is no open Begin to end: the loop closed its last one.
    EXPECT_EQ(effect->End(), RENDER_ERR_INVALIDCALL);
    uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), RENDER_OK);
    // Begin does not nest; the first has to be closed by End.
    EXPECT_EQ(effect->Begin(&passes, 0), RENDER_ERR_INVALIDCALL);
    // The technique has a single pass, number 0.
    EXPECT_EQ(effect->BeginPass(1), RENDER_ERR_INVALIDCALL);
    // The technique may not change between Begin and End, as the passes announced by Begin belong
    // to the current one.
    EXPECT_EQ(effect->SetTechnique(effect->GetTechnique(1)), RENDER_ERR_INVALIDCALL);
    effect->End();
    effect->Release();
}

TEST_F(RenderEffect_, TechniquesCarryTheirAnnotationsAndValidateUnlessRefused)
{
    RenderRecordConfig config;
    config.RefusedCount = 1;
    // An entry is the effect's resource name and the index of a technique, so this refuses the
    // first technique and leaves the second usable.
    std::snprintf(config.Refused[0], sizeof(config.Refused[0]), "idt_test_fx:0");
    Open(config);
    ID3DXEffect *effect = Load(Pool);
    ASSERT_NE(effect, nullptr);
    // Technique 0 is sound but refused by the configuration, while technique 1 validates. A caller
    // that tries them in turn can thus be tested on its way to the fallback.
    const struct
    {
        uint32_t Index;
        int32_t Shader;
        RenderResult Validation;
    } kCases[] = {{0, 1, RENDER_E_FAIL}, {1, 0, RENDER_OK}};
    for (const auto &c : kCases)
    {
        RenderEffectHandle technique = effect->GetTechnique(c.Index);
        ASSERT_NE(technique, 0u);
        // Starts at a value neither technique carries, so a read that writes nothing is noticed.
        int32_t shader = -1;
        ASSERT_EQ(effect->GetInt(effect->GetAnnotationByName(technique, "shader"), &shader), RENDER_OK);
        EXPECT_EQ(shader, c.Shader);
        EXPECT_EQ(effect->ValidateTechnique(technique), c.Validation);
    }
    float weight = 0;
    EXPECT_EQ(effect->GetFloat(effect->GetAnnotationByName(effect->GetTechnique(1), "weight"), &weight), RENDER_OK);
    EXPECT_EQ(weight, 0.25f);
    // Annotations belong to their technique: the weight of technique 1 is not found on technique
    // 0, and the handle is 0.
    EXPECT_EQ(effect->GetAnnotationByName(effect->GetTechnique(0), "weight"), 0u);
    // The effect has two techniques, so index 2 is past the end and gives 0, which lets a caller
    // loop until it gets no handle.
    EXPECT_EQ(effect->GetTechnique(2), 0u);
    float focal = 0;
    EXPECT_EQ(effect->GetFloat(effect->GetParameterBySemantic(0, "FOCALRANGE"), &focal), RENDER_OK);
    EXPECT_EQ(focal, 0.5f) << "the default of the file";
    effect->Release();
}

TEST_F(RenderEffect_, ResetWaitsUntilEveryEffectIsToldTheDeviceIsLost)
{
    Open();
    ID3DXEffect *effect = Load(Pool);
    ASSERT_NE(effect, nullptr);
    // A target set on the effect stays alive through it but does not stop the reset.
    RenderTexture *target = nullptr;
    ASSERT_EQ(Device->CreateTexture(8, 8, 1, RENDER_USAGE_RENDERTARGET, RENDER_FMT_A8R8G8B8, RENDER_POOL_DEFAULT,
                                    &target),
              RENDER_OK);
    ASSERT_EQ(effect->SetTexture(effect->GetParameterBySemantic(0, "DiffuseMap"), target), RENDER_OK);
    // From here on the effect alone keeps the target alive.
    target->Release();
    RenderPresentParameters p = {};
    p.BackBufferFormat = RENDER_FMT_A8R8G8B8;
    p.BackBufferWidth = p.BackBufferHeight = 64;
    // The effect has not been told of the loss, and that is what blocks the reset: the same call
    // succeeds after OnLostDevice with the target still alive.
    EXPECT_EQ(Device->Reset(&p), RENDER_ERR_INVALIDCALL);
    effect->OnLostDevice();
    EXPECT_EQ(Device->Reset(&p), RENDER_OK);
    effect->OnResetDevice();
    // OnResetDevice puts the effect back to work, and with that it blocks a reset again.
    // OnLostDevice is due before each reset, not once for all.
    EXPECT_EQ(Device->Reset(&p), RENDER_ERR_INVALIDCALL);
    std::string log = Log();
    // The target lived through the lost and reset calls, as the effect never let go of it.
    EXPECT_EQ(log.find("release #"), std::string::npos);
    effect->Release();
    EXPECT_NE(Log().find("release #"), std::string::npos) << "the effect let its target go";
}

TEST_F(RenderEffect_, BrokenEffectsAndMissingResourcesAreRefusedWithTheirReason)
{
    Open();
    ID3DXEffect *effect = nullptr;
    ID3DXBuffer *errors = nullptr;
    // The state name is misspelt on purpose and stands on the second line, so the message can be
    // checked for both the line and the word.
    const char broken[] = "float4 Tint : TINTCOLOR;\ntechnique T { pass P { ZEnabel = TRUE; } }\n";
    // The length leaves out the terminating zero, which is not part of the source.
    EXPECT_EQ(D3DXCreateEffect(Device, broken, sizeof(broken) - 1, nullptr, nullptr, 0, Pool, &effect, &errors),
              RENDER_E_FAIL);
    EXPECT_EQ(effect, nullptr);
    ASSERT_NE(errors, nullptr);
    std::string reason = (const char *)errors->GetBufferPointer();
    EXPECT_NE(reason.find("line 2"), std::string::npos) << reason;
    EXPECT_NE(reason.find("ZEnabel"), std::string::npos) << reason;
    // The error text is an object of its own that the caller has to release, even though no effect
    // was made.
    errors->Release();
    // An unknown resource has its own result, different from the RENDER_E_FAIL of a source that
    // does not compile.
    EXPECT_EQ(D3DXCreateEffectFromResourceA(Device, nullptr, "IDI_NOTHERE_FX", nullptr, nullptr, 0, Pool, &effect,
                                            nullptr),
              RENDER_ERR_NOTFOUND);
    // A shared parameter must keep its type across a pool.
    const char clash[] = "shared float4 WorldViewProj : WORLDVIEWPROJECTION;\ntechnique T { pass P { } }\n";
    // The pool needs a live effect that already gives WorldViewProj its matrix type; against it
    // the float4 of the same name is refused.
    ID3DXEffect *first = Load(Pool);
    EXPECT_EQ(D3DXCreateEffect(Device, clash, sizeof(clash) - 1, nullptr, nullptr, 0, Pool, &effect, nullptr),
              RENDER_E_FAIL);
    first->Release();
}

} // namespace
