// The effect-file reader: what a valid file yields, and the refusals of
// malformed ones with the line they name.

#include <gtest/gtest.h>

#include "platform/EffectFile.h"
#include "platform/RenderTypes.h"

#include <cstring>
#include <string>

namespace
{

const char kEffect[] = R"(# comment
shared float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4 Fog : FOGCOLOR = {0.5, 0.25, 0, 1};
int Blend[5] : BLENDSTATE = {0, 0, 1, 5, 6};
bool FogOn = true;
texture Map : DiffuseMap;  // trailing comment

technique First < int shader = 1; float weight = 0.5; >
{
    pass P0
    {
        ZEnable = TRUE;
        ColorWriteEnable = RED | GREEN | BLUE;
        AlphaBlendEnable = Blend[2];
        SrcBlend = Blend[3];
        MinFilter[1] = ANISOTROPIC;
        ColorOp[2] = MODULATE2X;
        Texture[1] = Map;
        FogStart = 2.5;
        WorldTransform[0] = WorldViewProj;
        VertexShader = Vs;
        PixelShader = Ps;
    }
    pass P1 { Lighting = FALSE; }
}

glsl vertex
uniform mat4 WorldViewProj;
vec4 Vs() { return WorldViewProj * vx_Position; }
endglsl
glsl fragment
  vec4 Ps()
  {
      return vec4(1.0);
  }
    endglsl
)";

// Defaults and assignment values are 32-bit words, with a float kept as its bit pattern. Copying
// the bytes gets the number back without reading the word through a pointer of another type; a
// plain cast would convert the integer instead.
float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(EffectFile, ReadsParametersTechniquesPassesAndCode)
{
    EffectFileData d;
    char error[256];
    // The text goes in by length, and the - 1 leaves out the closing zero of the array, which is
    // not part of the file.
    ASSERT_TRUE(EffectFileParse(kEffect, sizeof(kEffect) - 1, &d, error, sizeof(error))) << error;
    ASSERT_EQ(d.Parameters.size(), 5u);
    EXPECT_STREQ(d.Parameters[0].Name, "WorldViewProj");
    EXPECT_TRUE(d.Parameters[0].Shared);
    EXPECT_EQ(d.Parameters[0].Rows, 4);
    // Four rows of four columns, with no array, make 16 values.
    EXPECT_EQ(EffectParameterValueCount(d.Parameters[0]), 16u);
    EXPECT_STREQ(d.Parameters[1].Semantic, "FOGCOLOR");
    ASSERT_EQ(d.Parameters[1].DefaultCount, 4u);
    // All defaults share one array, and FirstDefault is where a parameter's own values begin.
    // Fog's are 0.5, 0.25, 0 and 1, so + 1 reaches 0.25.
    EXPECT_EQ(AsFloat(d.Defaults[d.Parameters[1].FirstDefault + 1]), 0.25f);
    EXPECT_EQ(d.Parameters[2].Elements, 5);
    // The last of {0, 0, 1, 5, 6}. Integer defaults are stored as plain numbers, so AsFloat is not
    // used here.
    EXPECT_EQ(d.Defaults[d.Parameters[2].FirstDefault + 4], 6u);
    EXPECT_EQ(d.Defaults[d.Parameters[3].FirstDefault], 1u);
    EXPECT_EQ(d.Parameters[4].Type, EFFECT_TYPE_TEXTURE);

    ASSERT_EQ(d.Techniques.size(), 1u);
    const EffectTechniqueDecl &t = d.Techniques[0];
    EXPECT_EQ(t.PassCount, 2u);
    ASSERT_EQ(t.AnnotationCount, 2u);
    EXPECT_EQ(d.Annotations[t.FirstAnnotation].IntValue, 1);
    // The second annotation is read through FloatValue and the first through IntValue, as each was
    // declared.
    EXPECT_EQ(d.Annotations[t.FirstAnnotation + 1].FloatValue, 0.5f);

    const EffectPassDecl &p = d.Passes[t.FirstPass];
    // P0 has eleven lines, but VertexShader and PixelShader become entry names instead of
    // assignments, which leaves nine. The indexes of a[] below follow the order of the lines in
    // the pass.
    ASSERT_EQ(p.AssignmentCount, 9u);
    const EffectAssignment *a = &d.Assignments[p.FirstAssignment];
    EXPECT_EQ(a[0].Class, EFFECT_STATE_RENDER);
    EXPECT_EQ(a[0].Id, RENDER_RS_ZENABLE);
    EXPECT_EQ(a[0].Value, 1u);
    // RED, GREEN and BLUE are the bits 1, 2 and 4, joined by "|" into 7.
    EXPECT_EQ(a[1].Value, 7u);
    // Blend[2] is not replaced by its default while parsing. The assignment keeps parameter 2 and
    // element 2, so its value can be taken from the parameter later.
    EXPECT_TRUE(a[2].FromParameter);
    EXPECT_EQ(a[2].Parameter, 2);
    EXPECT_EQ(a[2].Element, 2);
    EXPECT_EQ(a[4].Class, EFFECT_STATE_SAMPLER);
    // The number in brackets after MinFilter ends up in Index, apart from the state's own Id.
    EXPECT_EQ(a[4].Index, 1);
    EXPECT_EQ(a[4].Value, (uint32_t)RENDER_TEXF_ANISOTROPIC);
    EXPECT_EQ(a[5].Class, EFFECT_STATE_STAGE);
    EXPECT_EQ(a[5].Value, (uint32_t)RENDER_TOP_MODULATE2X);
    EXPECT_EQ(a[6].Class, EFFECT_STATE_TEXTURE);
    // A texture assignment points at its parameter, and Map is the fifth one declared, number 4.
    EXPECT_EQ(a[6].Parameter, 4);
    EXPECT_EQ(AsFloat(a[7].Value), 2.5f);
    EXPECT_EQ(a[8].Class, EFFECT_STATE_TRANSFORM);
    EXPECT_EQ(a[8].Id, RENDER_TS_WORLD);
    EXPECT_EQ(d.Entries[p.VertexEntry], "Vs");
    EXPECT_EQ(d.Entries[p.FragmentEntry], "Ps");
    EXPECT_EQ(d.Passes[t.FirstPass + 1].VertexEntry, -1) << "a pass without entries draws fixed-function";
    EXPECT_NE(d.VertexCode.find("vec4 Vs()"), std::string::npos);
    EXPECT_NE(d.FragmentCode.find("#line 32"), std::string::npos) << d.FragmentCode;
    // The closing word is indented in kEffect. It must still end the block and stay out of the
    // code.
    EXPECT_EQ(d.FragmentCode.find("endglsl"), std::string::npos);
}

TEST(EffectFile, RefusesMalformedFilesNamingTheLine)
{
    // Each text has one defect, and the message must name it. In the first, the missing ";" after
    // x is noticed only at the next word, so the line named is 2, not 1. B[2] is one past the end
    // of int B[2], whose elements are 0 and 1. The long parameter name has 37 characters, against
    // a limit of 31.
    const struct
    {
        const char *Text;
        const char *Message;
    } kCases[] = {
        {"float x\ntechnique T { pass P { } }", "line 2: expected \";\""},
        {"technique T {\n pass P { ZEnabel = TRUE; } }", "line 2: unknown state \"ZEnabel\""},
        {"technique T { pass P { MinFilter = POINT; } }", "needs an index"},
        {"technique T { pass P { MinFilter[9] = POINT; } }", "index 9 out of range"},
        {"float4 Tint;\ntechnique T { pass P { Texture[0] = Tint; } }", "wrong type"},
        {"int B[2];\ntechnique T { pass P { AlphaRef = B[2]; } }", "out of range"},
        {"technique T { pass P { AlphaFunc = SOMETIMES; } }", "unknown value or parameter \"SOMETIMES\""},
        {"technique T { pass P { VertexShader = Vs; } }\nglsl vertex\nvec4 Vs() { return vec4(0); }\nendglsl\n",
         "names only one shader entry"},
        {"technique T { pass P { VertexShader = Vs; PixelShader = Ps; } }\nglsl vertex\nendglsl\nglsl fragment\n"
         "vec4 Ps() { return vec4(1); }\nendglsl\n",
         "vertex entry Vs is not in the vertex code"},
        {"technique T { pass P { } }\nglsl vertex\nvoid f() {}\n", "without \"endglsl\""},
        {"float a;\nfloat a;\ntechnique T { pass P { } }", "line 2: parameter a declared twice"},
        {"float aVeryLongParameterNameThatGoesOnAndOn;", "name longer than 31 characters"},
        {"float a;", "has no technique"},
        {"technique T { }", "technique T has no pass"},
        {"float2 a = {1, 2, 3};\ntechnique T { pass P { } }", "too many values for a"},
        {"int a = 1.5;\ntechnique T { pass P { } }", "expected an integer"},
        {"float a[0];\ntechnique T { pass P { } }", "bad array size"},
        {"double a;", "unknown type or keyword \"double\""},
        {"technique T { pass P { ZEnable = TRUE; ", "pass P is not closed"},
        {"technique T < string s = 1; > { pass P { } }", "annotations are int, float or bool"},
        {"technique T { pass P { ColorWriteEnable = RED | ; } }", "expected a value name after \"|\""},
    };
    for (const auto &c : kCases)
    {
        EffectFileData d;
        // Starts empty, so a refusal that wrote no message fails the comparison below instead of
        // reading unset bytes.
        char error[256] = "";
        EXPECT_FALSE(EffectFileParse(c.Text, std::strlen(c.Text), &d, error, sizeof(error))) << c.Text;
        EXPECT_NE(std::string(error).find(c.Message), std::string::npos) << "got \"" << error << "\" for " << c.Text;
    }
}


// Two fragments a test's glsl blocks may include; "LOOP" includes another.
bool FindTestFragment(const char *name, const char **text, uint32_t *size)
{
    static const char kShade[] = "uniform vec4 Tint;\nvec4 Shade() { return Tint; }\n";
    // Without a line end of its own, this text would run into the #line directive that follows it,
    // so the reader has to add one.
    static const char kNoLineEnd[] = "float Half() { return 0.5; }";
    // The nested include is on the second line and indented, so a check of the first line or first
    // column alone would miss it.
    static const char kLoop[] = "float One() { return 1.0; }\n  #include \"SHADE\"\n";
    const struct
    {
        const char *Name;
        const char *Text;
        size_t Size;
    } kFragments[] = {{"SHADE", kShade, sizeof(kShade) - 1},
                      {"HALF", kNoLineEnd, sizeof(kNoLineEnd) - 1},
                      {"LOOP", kLoop, sizeof(kLoop) - 1}};
    for (const auto &f : kFragments)
    {
        // Names are compared exactly, letter case included.
        if (std::strcmp(f.Name, name) != 0) continue;
        *text = f.Text;
        *size = (uint32_t)f.Size;
        return true;
    }
    // The outputs stay unset on a miss. The reader turns this result into "no such fragment".
    return false;
}

TEST(EffectFile, IncludeLinesTakeTheFragmentsTextAndKeepTheLineNumbers)
{
    const char kText[] = "technique T { pass P { VertexShader = Vs; PixelShader = Shade; } }\n" // line 1
                         "glsl vertex\n"                                                     // 2
                         "  #include \"HALF\"  \n"                                           // 3
                         "vec4 Vs() { return vec4(Half()); }\n"                              // 4
                         "endglsl\n"                                                         // 5
                         "glsl fragment\n"                                                   // 6
                         "#includes are the shader's own\n"                                  // 7
                         "#include \"SHADE\"\n"                                              // 8
                         "vec4 After() { return Shade(); }\n"                                // 9
                         "endglsl\n";
    EffectFileData d;
    char error[256] = "";
    ASSERT_TRUE(EffectFileParse(kText, sizeof(kText) - 1, &d, error, sizeof(error), FindTestFragment)) << error;
    EXPECT_EQ(d.VertexCode, "#line 3\n#line 1 1\nfloat Half() { return 0.5; }\n#line 4 0\n"
                            "vec4 Vs() { return vec4(Half()); }\n");
    EXPECT_EQ(d.FragmentCode, "#line 7\n#includes are the shader's own\n#line 1 1\nuniform vec4 Tint;\n"
                              "vec4 Shade() { return Tint; }\n#line 9 0\nvec4 After() { return Shade(); }\n");
    // Shade is defined only in the SHADE text, so entries have to be looked up after the includes
    // are filled in.
    EXPECT_EQ(d.Entries[d.Passes[0].FragmentEntry], "Shade") << "an entry may live in the fragment";
}

TEST(EffectFile, RefusesIncludesItCannotResolve)
{
    // Messages are compared whole here. For "LOOP" the line named is that of the include in the
    // effect file, not the one inside the fragment. The long name has 70 characters, over the
    // limit of 63.
    const struct
    {
        const char *Line;
        bool WithFinder;
        const char *Message;
    } kCases[] = {
        {"#include \"SHADE\"", false, "line 3: #include \"SHADE\": this reader takes no includes"},
        {"#include \"FOG\"", true, "line 3: #include \"FOG\": no such fragment"},
        {"#include \"LOOP\"", true, "line 3: #include \"LOOP\" includes another fragment"},
        {"#include SHADE", true, "line 3: #include needs a name in quotes"},
        {"#include", true, "line 3: #include needs a name in quotes"},
        {"#include \"\"", true, "line 3: #include needs a name in quotes"},
        {"#include \"", true, "line 3: #include needs a name in quotes"},
        {"#include \"ANameLongerThanAnyFragmentsNameCouldEverBeInThisProgramsResourcesAtAll\"", true,
         "line 3: #include name longer than 63 characters"},
    };
    for (const auto &c : kCases)
    {
        std::string text = std::string("technique T { pass P { } }\nglsl fragment\n") + c.Line + "\nendglsl\n";
        EffectFileData d;
        char error[256] = "";
        EXPECT_FALSE(EffectFileParse(text.data(), text.size(), &d, error, sizeof(error),
                                     c.WithFinder ? FindTestFragment : nullptr))
            << c.Line;
        EXPECT_STREQ(error, c.Message) << c.Line;
    }
}

} // namespace
