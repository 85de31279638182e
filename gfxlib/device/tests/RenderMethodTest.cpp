// Render methods: the two built in, and methods that resource images carry
// as "RenderMethod" symbols, made when the image loads (program, shaders,
// techniques, names) and released when it unloads; images whose tables lie
// outside them make no method.

#include "gfxlib/device/DeviceBuffers.h"
#include "gfxlib/device/DeviceShaders.h"
#include "gfxlib/device/RenderMethod.h"
#include "gfxlib/device/tests/LayerTestFixture.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "gfxlib/loader/tests/LoaderTestSupport.h"
#include "tools/ElfImageWriter.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ZJGL;

namespace
{

// The words of an image's data section and its pointer fields, written
// together: Ref() notes a field that points at another word of the section.
struct ImageData
{
    // Positions in the section are counted in words of four bytes, and Build() turns them into
    // byte offsets.
    std::vector<uint32_t> Words;
    std::vector<std::pair<uint32_t, uint32_t>> Refs; // field word, target word
    // Word positions noted while the image is put together, so that a damage case can find the
    // shader count and the name table.
    uint32_t ShaderCountAt = 0;
    uint32_t NamesAt = 0;

    // Points a field somewhere else.
    void Repoint(uint32_t field, uint32_t target)
    {
        // Changes the noted target and leaves the words alone; a field that has no reference stays
        // without one.
        for (auto &r : Refs)
            if (r.first == field)
                r.second = target;
    }
    void Unpoint(uint32_t field)
    {
        // The field's word keeps the 0 it was given, so the loaded image has a null pointer there.
        // Stepping i back after an erase makes the loop look at the entry that moved into the gap;
        // at index 0 it wraps and the increment brings it back to 0.
        for (size_t i = 0; i < Refs.size(); i++)
            if (Refs[i].first == field)
                Refs.erase(Refs.begin() + (long)i--);
    }

    uint32_t Here() const { return (uint32_t)Words.size(); }
    void Word(uint32_t value) { Words.push_back(value); }
    // Adds a 0 as a placeholder for the address that the pointer written by Build() supplies.
    void Ref(uint32_t target)
    {
        Refs.push_back({Here(), target});
        Words.push_back(0);
    }
    // Rounding with + 4 leaves room for at least one zero byte: "State" takes 2 words, and
    // "Vertices", with exactly 8 characters, takes 3 and not 2.
    uint32_t Text(const char *text)
    {
        const uint32_t at = Here();
        std::vector<uint32_t> packed((std::strlen(text) + 4) / 4, 0);
        std::memcpy(packed.data(), text, std::strlen(text));
        Words.insert(Words.end(), packed.begin(), packed.end());
        return at;
    }

    // Each noted reference becomes a pointer relative to one base symbol at the start of the
    // section. The typed symbol points at offset 0 as well, so the method's record must be the
    // first thing in Words.
    std::vector<uint8_t> Build(const char *symbol) const
    {
        ElfImageWriter w;
        const int data = w.AddDataSection(".data");
        w.Bytes(data).WriteBytes(Words.data(), Words.size() * 4);
        const int base = w.AddSymbol("base", data, 0);
        for (const auto &r : Refs)
            w.AddPointer(data, r.first * 4, base, r.second * 4);
        w.AddTypedSymbol("RenderMethod", symbol, data, 0);
        return w.Build();
    }
};

// A method of the image: a draw state, vertices, a derived draw; one shader
// (the tokens of the built-in "Gouraud"); one technique of two passes, the
// second drawing a strip with the shader.
ImageData ShinyImage()
{
    // Needs the layer started, since the tokens are copied out of the live built-in method.
    const ShaderEntry &g = FindRenderMethod("Gouraud")->Shaders[0];
    ImageData d;
    // The record has to come first and its targets are not placed yet, so its eight words are
    // reserved here. Its references are added at the end straight to Refs, as Ref() would append a
    // new word.
    d.Words.resize(8, 0); // the record, its fields filled below
    const uint32_t program = d.Here();
    // The second argument of PacketTag is the packet's length in words with the tag included: 1 +
    // 12 + 2 words and a closing 0 make the 16 copied below.
    const uint32_t words[] = {PacketTag(33, 1), PacketTag(5, 12), 0, 16, 0x42, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE,
                              0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, PacketTag(47, 2), 2, 0};
    d.Words.insert(d.Words.end(), words, words + 16);
    const uint32_t declaration = d.Here();
    d.Words.insert(d.Words.end(), g.Declaration, g.Declaration + g.DeclarationCount);
    const uint32_t function = d.Here();
    d.Words.insert(d.Words.end(), g.Function, g.Function + g.FunctionCount);
    // The shader table is a count followed by entries of four words: the declaration and its
    // length, then the function and its length.
    const uint32_t shaders = d.Here();
    d.ShaderCountAt = shaders;
    d.Word(1);
    d.Ref(declaration);
    d.Word(g.DeclarationCount);
    d.Ref(function);
    d.Word(g.FunctionCount);
    // Each assignment takes four words: an offset, a value, its kind and a 0. The first belongs to
    // pass one and the other three to pass two, which is why that pass points at `assignments +
    // 4`.
    const uint32_t assignments = d.Here();
    d.Word(offsetof(DrawState, AlphaRef)), d.Word(90), d.Word(ASSIGN_DRAW_STATE), d.Word(0);
    d.Word(offsetof(DrawState, PrimitiveType)), d.Word(RENDER_PT_TRIANGLESTRIP), d.Word(ASSIGN_DRAW_STATE), d.Word(0);
    d.Word(0), d.Word(0), d.Word(ASSIGN_VERTEX_SHADER), d.Word(0);
    d.Word(0), d.Word(0), d.Word(ASSIGN_TEXTURE), d.Word(0); // not named by images: passed over
    const uint32_t passOne = d.Here();
    d.Word(1);
    d.Ref(assignments);
    const uint32_t passTwo = d.Here();
    d.Word(3);
    d.Ref(assignments + 4);
    // A technique does not hold its passes in place but points to a list of pointers to them, each
    // pass being a count and a pointer to its assignments.
    const uint32_t passList = d.Here();
    d.Ref(passOne);
    d.Ref(passTwo);
    // One technique follows the count: 2 passes, the pass list and a 0.
    const uint32_t techniques = d.Here();
    d.Word(1);
    d.Word(2);
    d.Ref(passList);
    d.Word(0);
    const uint32_t state = d.Text("State"), vertices = d.Text("Vertices"), name = d.Text("Shiny");
    const uint32_t names = d.Here();
    d.NamesAt = names;
    // The order of the names gives the parameter indices, "State" 0 and "Vertices" 1, and the 0
    // after them closes the table.
    d.Ref(state);
    d.Ref(vertices);
    d.Word(0);
    // The record.
    d.Refs.push_back({0, program});
    d.Refs.push_back({1, shaders});
    d.Refs.push_back({2, techniques});
    d.Refs.push_back({4, names});
    d.Words[5] = 1;
    d.Refs.push_back({6, name});
    return d;
}

class MethodImageTest : public LayerTest
{
protected:
    // The loader works on the bytes held by the PoolImage, so the fixture keeps both until
    // TearDown. The returned pointer is not the caller's to delete.
    DynamicLoader *Load(const std::vector<uint8_t> &bytes)
    {
        mImages.push_back(std::make_unique<PoolImage>(bytes));
        mLoaders.push_back(std::make_unique<DynamicLoader>(mImages.back()->Data, mImages.back()->Size, nullptr));
        return mLoaders.back().get();
    }

    void TearDown() override
    {
        // Goes from the last loader to the first. Unloading releases the methods and their shaders
        // and buffers, so it must come before the registries are destroyed and before the base
        // class stops the layer. A loader that its test has unloaded is unloaded a second time
        // here.
        for (size_t i = mLoaders.size(); i-- > 0;)
            mLoaders[i]->Unload();
        mLoaders.clear();
        mImages.clear();
        gSymbolTypes.Destroy();
        gRuntimeAllocators.Destroy();
        gSymbolPool.Destroy();
        LayerTest::TearDown();
    }

    std::vector<std::unique_ptr<PoolImage>> mImages;
    std::vector<std::unique_ptr<DynamicLoader>> mLoaders;
};

} // namespace

TEST_F(LayerTest, TheBuiltInMethodsNameTheirParametersAndTextureDrawsWithItsSlot)
{
    Start();
    RenderMethod *gouraud = FindRenderMethod("Gouraud");
    RenderMethod *texture = FindRenderMethod("Texture");
    ASSERT_NE(gouraud, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(gouraud->BuiltIn, 1);
    EXPECT_EQ(gouraud->Techniques, nullptr);
    EXPECT_EQ(FindRenderMethodParameter(gouraud, "MVPMatrix"), 4);
    EXPECT_EQ(FindRenderMethodParameter(gouraud, "Indices"), 7);
    EXPECT_EQ(FindRenderMethodParameter(texture, "Texture"), 3);
    EXPECT_EQ(FindRenderMethodParameter(texture, "Indices"), 8);
    EXPECT_EQ(FindRenderMethodParameter(texture, "Nothing"), -1);

    RenderTexture *image = nullptr;
    ASSERT_EQ(gDevice.Device->CreateTexture(8, 8, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &image), RENDER_OK);
    TextureObject object = {image, -1};
    TextureSlot slot;
    TextureSlotDefaults(&slot, 0);
    slot.Texture = &object;
    float parameters[28] = {};
    bMatrix4 product;
    bIdentity(&product);
    // This entry makes the order of upload visible: the first constant register receives column 0
    // of the matrix, 1 0 0 0.25, so the matrix is sent transposed.
    product(3, 0) = 0.25f;
    DrawState state;
    DrawStateDefaults(&state);
    struct TexturedVertex
    {
        float X, Y, Z;
        uint32_t Color;
        float U, V;
    } vertices[3] = {{0, 0, 0, 0xFFFFFFFF, 0, 0}, {1, 0, 0, 0xFFFFFFFF, 1, 0}, {0, 1, 0, 0xFFFFFFFF, 0, 1}};
    const uint16_t indices[3] = {0, 1, 2};
    // The order is that of the method's parameters, with the slot at 3 and the indices at 8. The
    // same matrix stands in four places, so the count of constant uploads is what shows that one
    // of them is read.
    const RenderArgument arguments[9] = {{28, parameters}, {1, &product}, {1, &state}, {1, &slot}, {1, &product},
                                         {1, &product},    {1, &product}, {3, vertices}, {3, indices}};
    gDevice.Device->BeginScene();
    ClearLog();
    EXPECT_EQ(RunRenderMethod(texture, arguments, 9, 0, 0, false), 1u);
    gDevice.Device->EndScene();
    EXPECT_TRUE(Logged("SetVertexShaderConstantF 0 4 = 1 0 0 0.25"));
    EXPECT_EQ(Count("SetVertexShaderConstantF"), 1u) << "the model, view and projection are not read";
    EXPECT_TRUE(Logged("SetTexture 0 #"));
    EXPECT_TRUE(Logged(" 288 bytes")) << "four times three vertices of 24 bytes";
    EXPECT_TRUE(Logged("SetProgram IDI_ZJGL_TEXTURE_FX"));
    EXPECT_TRUE(Logged("DrawIndexedPrimitive TRIANGLELIST base 0 min 0 vertices 3 start 0 count 1")) << Log();
    // Gives back the test's own reference from CreateTexture.
    image->Release();
}

TEST_F(MethodImageTest, AnImagesMethodIsMadeWhenItLoadsAndGoesWhenItUnloads)
{
    Start();
    // The type must be registered before the image is loaded, as the method is made during
    // loading.
    ASSERT_TRUE(RegisterRenderMethodSymbols());
    const uint32_t shaders = LayerVertexShaderCount();
    DynamicLoader *loader = Load(ShinyImage().Build("ShinySymbol"));
    ASSERT_EQ(loader->Status, 0u);
    RenderMethod *m = FindRenderMethod("Shiny");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->BuiltIn, 1);
    EXPECT_EQ(FindRenderMethodParameter(m, "Vertices"), 1);
    EXPECT_EQ(LayerVertexShaderCount(), shaders) << "its shader is shared with the built-in one";
    ASSERT_NE(m->Techniques, nullptr);
    ASSERT_EQ(m->Techniques->Techniques[0].PassCount, 2u);
    EXPECT_EQ(m->Techniques->Techniques[0].Passes[1].AssignmentCount, 2u) << "the texture assignment is passed over";

    DrawState state;
    DrawStateDefaults(&state);
    float vertices[6 * 4] = {};
    // Six vertices of four floats, in the order of the image's name table.
    const RenderArgument arguments[2] = {{1, &state}, {6, vertices}};
    gDevice.Device->BeginScene();
    ClearLog();
    EXPECT_EQ(RunRenderMethod(m, arguments, 2, 0, 0, false), 2u);
    gDevice.Device->EndScene();
    // Both passes draw the same six vertices: as a list they make 6 / 3 = 2 triangles, and as a
    // strip 6 - 2 = 4.
    EXPECT_TRUE(Logged("DrawPrimitive TRIANGLELIST start 0 count 2"));
    EXPECT_TRUE(Logged("SetProgram IDI_ZJGL_GOURAUD_FX"));
    EXPECT_TRUE(Logged("DrawPrimitive TRIANGLESTRIP start 0 count 4")) << Log();
    // Assignments are written into the caller's draw state and stay there after the run.
    EXPECT_EQ(state.AlphaRef, 90);

    // Counted just before unloading, so the difference of one is the vertex buffer that belonged
    // to the method.
    const uint32_t buffers = LayerVertexBufferCount();
    loader->Unload();
    EXPECT_EQ(FindRenderMethod("Shiny"), nullptr);
    EXPECT_EQ(LayerVertexBufferCount(), buffers - 1) << "its buffers went with it";
    EXPECT_NE(FindRenderMethod("Gouraud"), nullptr);
}

TEST_F(MethodImageTest, ImagesWhoseTablesLieOutsideThemMakeNoMethod)
{
    Start();
    ASSERT_TRUE(RegisterRenderMethodSymbols());
    struct Case
    {
        const char *Name;
        // Changes one thing in an otherwise good image. A target of word 100000 is byte 400000,
        // far past the section. A shader count of 1000 claims a table of 4000 words. Pointing the
        // techniques at the name table makes the address of a string be read as their count.
        void (*Damage)(ImageData *);
        const char *Printed;
    } cases[] = {
        {"no program", [](ImageData *d) { d->Unpoint(0); }, "no program"},
        {"program outside", [](ImageData *d) { d->Repoint(0, 100000); }, "no program"},
        {"shader count", [](ImageData *d) { d->Words[d->ShaderCountAt] = 1000; }, "shader table"},
        {"parameter name", [](ImageData *d) { d->Repoint(d->NamesAt, 100000); }, "parameter name"},
        {"technique passes", [](ImageData *d) { d->Repoint(2, d->NamesAt); }, "technique"},
    };
    for (const Case &c : cases)
    {
        // Built anew for each case, so that the damage of one does not carry over into the next.
        ImageData d = ShinyImage();
        c.Damage(&d);
        // Must exist before Load(), because the message is printed while the image is loading.
        PrintCapture print;
        Load(d.Build("Broken"));
        EXPECT_EQ(FindRenderMethod("Shiny"), nullptr) << c.Name;
        // The record's name and the symbol's name are both looked up, so a method registered under
        // either would be noticed.
        EXPECT_EQ(FindRenderMethod("Broken"), nullptr) << c.Name;
        EXPECT_EQ(PrintCapture::Count(c.Printed), 1) << c.Name << ": " << PrintCapture::Text();
    }
}
