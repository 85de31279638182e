// GLSL programs of the OpenGL backend: the frame around an effect's entry
// functions and the fixed-function program.

#include "platform/RenderGl.h"

#include <cstdio>
#include <cstring>
#include <string>

// Goes ahead of every vertex source, because #version has to come first in a shader. The explicit
// locations give each attribute the same index in every program, so vertex arrays can be set up
// without asking a program where its inputs are.
static const char kVertexPrelude[] = R"(#version 330 core
layout(location = 0) in vec4 vx_Position;
layout(location = 1) in vec3 vx_Normal;
layout(location = 2) in vec4 vx_Color;
layout(location = 3) in vec4 vx_Color1;
layout(location = 4) in vec4 vx_TexCoord0;
layout(location = 5) in vec4 vx_TexCoord1;
layout(location = 6) in vec4 vx_TexCoord2;
layout(location = 7) in vec4 vx_TexCoord3;
layout(location = 8) in vec4 vx_TexCoord4;
layout(location = 9) in vec4 vx_TexCoord5;
layout(location = 10) in vec4 vx_TexCoord6;
layout(location = 11) in vec4 vx_TexCoord7;
layout(location = 12) in vec4 vx_BlendWeight;
layout(location = 13) in vec4 vx_BlendIndices;
uniform vec2 vx_PixelOffset;
)";

// Direct3D clip space to OpenGL's: y flipped (row 0 of every target is its
// top), half a pixel right and down (pixel centres on whole coordinates),
// depth 0..w to -w..w.
static const char kVertexMain[] = R"(
void main()
{
    vec4 p = %s();
    p.y = -p.y;
    p.xy += vx_PixelOffset * p.w;
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
}
)";

static const char kFragmentPrelude[] = R"(#version 330 core
out vec4 vx_FragColor;
uniform sampler2D vx_Texture0;
uniform sampler2D vx_Texture1;
uniform sampler2D vx_Texture2;
uniform sampler2D vx_Texture3;
uniform sampler2D vx_Texture4;
uniform sampler2D vx_Texture5;
uniform sampler2D vx_Texture6;
uniform sampler2D vx_Texture7;
uniform samplerCube vx_Cube0;
uniform samplerCube vx_Cube1;
uniform samplerCube vx_Cube2;
uniform samplerCube vx_Cube3;
uniform samplerCube vx_Cube4;
uniform samplerCube vx_Cube5;
uniform samplerCube vx_Cube6;
uniform samplerCube vx_Cube7;
uniform int vx_AlphaFunc;
uniform int vx_AlphaRef;

// The alpha test compares the 8-bit alpha with the reference, as Direct3D does.
bool vx_AlphaPass(float alpha)
{
    int a = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));
    if (vx_AlphaFunc == 1) return false;
    if (vx_AlphaFunc == 2) return a < vx_AlphaRef;
    if (vx_AlphaFunc == 3) return a == vx_AlphaRef;
    if (vx_AlphaFunc == 4) return a <= vx_AlphaRef;
    if (vx_AlphaFunc == 5) return a > vx_AlphaRef;
    if (vx_AlphaFunc == 6) return a != vx_AlphaRef;
    if (vx_AlphaFunc == 7) return a >= vx_AlphaRef;
    return true;
}
)";

// The %s takes the entry's name. A discarded pixel writes neither colour nor depth, which is why
// the test comes before the output is set.
static const char kFragmentMain[] = R"(
void main()
{
    vec4 c = %s();
    if (!vx_AlphaPass(c.a)) discard;
    vx_FragColor = c;
}
)";

// The same without the alpha test, for draws whose test passes every pixel.
static const char kFragmentMainUntested[] = R"(
void main()
{
    vx_FragColor = %s();
}
)";

// The fixed-function vertex program: transforms with the device's matrices,
// lights with up to eight lights, makes the texture coordinates of each stage.
static const char kFixedVertex[] = R"(
uniform mat4 vx_World;
uniform mat4 vx_View;
uniform mat4 vx_Projection;
uniform mat4 vx_TexMatrix[8];
uniform ivec4 vx_TexCoordSetup[8]; // set | components << 8, generator, transform count, projected
uniform int vx_StageCount;         // stages before the first disabled one
uniform bool vx_Lighting;
uniform ivec4 vx_ColorSources;     // diffuse, specular, ambient, emissive: 0 material, 1 colour 0, 2 colour 1
uniform ivec2 vx_HasColor;
uniform bool vx_SpecularEnable;
uniform bool vx_NormalizeNormals;
uniform bool vx_LocalViewer;
uniform vec4 vx_AmbientLight;
uniform vec4 vx_Material[4];       // diffuse, ambient, specular, emissive
uniform float vx_MaterialPower;
uniform int vx_LightCount;
uniform vec4 vx_LightDiffuse[8];
uniform vec4 vx_LightSpecular[8];
uniform vec4 vx_LightAmbient[8];
uniform vec4 vx_LightPosition[8];  // w: type
uniform vec4 vx_LightDirection[8];
uniform vec4 vx_LightAttenuation[8]; // a0, a1, a2, range
out vec4 v_Diffuse;
out vec4 v_Specular;
out vec4 v_TexCoord[8];

vec4 vx_Source(int source, int slot)
{
    if (source == 1 && vx_HasColor.x != 0) return vx_Color;
    if (source == 2 && vx_HasColor.y != 0) return vx_Color1;
    return vx_Material[slot];
}

vec4 vx_InputCoord(int set)
{
    if (set == 0) return vx_TexCoord0;
    if (set == 1) return vx_TexCoord1;
    if (set == 2) return vx_TexCoord2;
    if (set == 3) return vx_TexCoord3;
    if (set == 4) return vx_TexCoord4;
    if (set == 5) return vx_TexCoord5;
    if (set == 6) return vx_TexCoord6;
    return vx_TexCoord7;
}

vec4 vx_FixedVertex()
{
    vec4 world = vx_World * vec4(vx_Position.xyz, 1.0);
    vec4 eye = vx_View * world;
    vec3 normal = (vx_View * (vx_World * vec4(vx_Normal, 0.0))).xyz;
    if (vx_NormalizeNormals || vx_Lighting) normal = length(normal) > 0.0 ? normalize(normal) : normal;

    if (vx_Lighting)
    {
        vec4 diffuseSource = vx_Source(vx_ColorSources.x, 0);
        vec4 specularSource = vx_Source(vx_ColorSources.y, 2);
        vec4 ambientSource = vx_Source(vx_ColorSources.z, 1);
        vec4 emissiveSource = vx_Source(vx_ColorSources.w, 3);
        vec3 diffuse = emissiveSource.rgb + vx_AmbientLight.rgb * ambientSource.rgb;
        vec3 specular = vec3(0.0);
        vec3 toViewer = vx_LocalViewer ? normalize(-eye.xyz) : vec3(0.0, 0.0, -1.0);
        for (int i = 0; i < vx_LightCount; i++)
        {
            vec3 toLight;
            float attenuation = 1.0;
            if (vx_LightPosition[i].w == 3.0)
            {
                toLight = -normalize((vx_View * vec4(vx_LightDirection[i].xyz, 0.0)).xyz);
            }
            else
            {
                vec3 offset = (vx_View * vec4(vx_LightPosition[i].xyz, 1.0)).xyz - eye.xyz;
                float d = length(offset);
                toLight = d > 0.0 ? offset / d : vec3(0.0, 0.0, 1.0);
                vec4 a = vx_LightAttenuation[i];
                attenuation = d > a.w ? 0.0 : 1.0 / max(a.x + a.y * d + a.z * d * d, 1e-6);
            }
            float lambert = max(dot(normal, toLight), 0.0);
            diffuse += attenuation * (vx_LightAmbient[i].rgb * ambientSource.rgb +
                                      lambert * vx_LightDiffuse[i].rgb * diffuseSource.rgb);
            if (vx_SpecularEnable && lambert > 0.0)
            {
                float highlight = max(dot(normal, normalize(toLight + toViewer)), 0.0);
                specular += attenuation * pow(highlight, vx_MaterialPower) * vx_LightSpecular[i].rgb *
                            specularSource.rgb;
            }
        }
        v_Diffuse = vec4(clamp(diffuse, 0.0, 1.0), diffuseSource.a);
        v_Specular = vec4(clamp(specular, 0.0, 1.0), 0.0);
    }
    else
    {
        v_Diffuse = vx_Color;
        v_Specular = vx_Color1;
    }

    for (int stage = 0; stage < 8; stage++)
    {
        if (stage >= vx_StageCount)
        {
            v_TexCoord[stage] = vec4(0.0);
            continue;
        }
        ivec4 setup = vx_TexCoordSetup[stage];
        int set = setup.x & 255;
        int components = setup.x >> 8;
        vec4 coord;
        if (setup.y == 1) coord = vec4(normal, 1.0);
        else if (setup.y == 2) coord = vec4(eye.xyz, 1.0);
        else if (setup.y == 3) coord = vec4(reflect(normalize(eye.xyz), normal), 1.0);
        else
        {
            // The set's components, then 1 and zeros, as Direct3D pads them
            // for the texture transform.
            vec4 given = vx_InputCoord(set);
            coord = vec4(0.0);
            for (int c = 0; c < 4; c++)
                coord[c] = c < components ? given[c] : (c == components ? 1.0 : 0.0);
        }
        if (setup.z > 0) coord = vx_TexMatrix[stage] * coord;
        v_TexCoord[stage] = coord;
    }
    return vx_Projection * eye;
}
)";

// The fixed-function fragment program: the texture stages of the device,
// written out for one stage setup (GlFixedFragmentKey) with its ops and
// arguments as constants. A rasteriser that shades many pixels at once runs
// every branch some pixel takes; with the setup fixed there is none to run.
static const char kFixedFragmentHead[] = R"(
in vec4 v_Diffuse;
in vec4 v_Specular;
in vec4 v_TexCoord[8];
uniform vec4 vx_TextureFactor;
)";

// An argument's value: the register, then its complement, then its alpha in
// all four channels.
static std::string FixedArgument(uint8_t arg)
{
    // The low four bits choose the register. Number 1 and any number not listed below fall back to
    // the running colour.
    const char *source = "current";
    switch (arg & 15)
    {
    case 0: source = "v_Diffuse"; break;
    case 2: source = "tex"; break;
    case 3:
    case 6: source = "vx_TextureFactor"; break;
    case 4: source = "v_Specular"; break;
    case 5: source = "temp"; break;
    default: break;
    }
    std::string value = source;
    // The order matters, since each step wraps the text made so far. Argument 50 is 2 + 16 + 32,
    // and gives vec4((vec4(1.0) - tex).a): the texture is complemented first, then its alpha is
    // spread over all channels.
    if ((arg & 16) != 0) value = "(vec4(1.0) - " + value + ")";
    if ((arg & 32) != 0) value = "vec4(" + value + ".a)";
    return value;
}

// An operation on the arguments a1, a2 and a0; an unknown one keeps the current colour.
static const char *FixedOperation(uint8_t op)
{
    // The returned text uses names that exist only inside the generated code: a0, a1 and a2 from
    // AppendFixedOperation, tex and current from FixedFragment. The results are not clamped here;
    // FixedFragment does that when it stores them.
    switch (op)
    {
    case 2: return "a1";
    case 3: return "a2";
    case 4: return "a1 * a2";
    case 5: return "a1 * a2 * 2.0";
    case 6: return "a1 * a2 * 4.0";
    case 7: return "a1 + a2";
    case 8: return "a1 + a2 - 0.5";
    case 9: return "(a1 + a2 - 0.5) * 2.0";
    case 10: return "a1 - a2";
    case 11: return "a1 + a2 - a1 * a2";
    // mix(a2, a1, t) is a2 * (1 - t) + a1 * t, so a blend factor of 1 gives the first argument and
    // 0 the second.
    case 12: return "mix(a2, a1, v_Diffuse.a)";
    case 13: return "mix(a2, a1, tex.a)";
    case 14: return "mix(a2, a1, vx_TextureFactor.a)";
    case 15: return "a1 + a2 * (1.0 - tex.a)";
    case 16: return "mix(a2, a1, current.a)";
    // This is the alpha from before the stage, as current is written only at the stage's end.
    case 17: return "a1";
    case 18: return "a1 + a1.a * a2";
    case 19: return "a1 * a2 + a1.a";
    case 20: return "(1.0 - a1.a) * a2 + a1";
    case 21: return "(vec4(1.0) - a1) * a2 + a1.a";
    // Treats both colours as packed vectors. Taking off 0.5 and multiplying the dot product by 4
    // is the same as widening each from 0..1 to -1..1: for (0.5, 0.5, 1.0) with itself the product
    // is 0.25, and the result 1.0. The single number goes to all four channels.
    case 24: return "vec4(clamp(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5), 0.0, 1.0))";
    case 25: return "a0 + a1 * a2";
    // This operation and the next are the only ones that read a0.
    case 26: return "a0 * a1 + (vec4(1.0) - a0) * a2";
    default: return "current";
    }
}

// One operation with its three arguments, as a block that leaves its result in `result`.
static void AppendFixedOperation(std::string &out, const char *result, uint8_t op, uint8_t arg1, uint8_t arg2,
                                 uint8_t arg0)
{
    // The braces give the block its own scope, so the colour and alpha operations of one stage can
    // both declare a0, a1 and a2. The variable named by the result must already be declared
    // outside the block. All three arguments are written out even where the operation uses fewer.
    out += "        {\n            vec4 a1 = " + FixedArgument(arg1) + ";\n            vec4 a2 = " +
           FixedArgument(arg2) + ";\n            vec4 a0 = " + FixedArgument(arg0) + ";\n            " + result +
           " = " + FixedOperation(op) + ";\n        }\n";
}

// The fragment entry vx_FixedFragment for the stage setup.
static std::string FixedFragment(const GlFixedFragmentKey &key)
{
    // The first stage finds the interpolated diffuse colour in current, and with no stages that
    // colour is the result. The temporary register starts at zero, so a stage may read it before
    // another has written it.
    std::string out = "\nvec4 vx_FixedFragment()\n{\n    vec4 current = v_Diffuse;\n    vec4 temp = vec4(0.0);\n";
    // Capped at 8, the size of v_TexCoord and the number of samplers in the prelude.
    const int stages = key.StageCount < 8 ? key.StageCount : 8;
    for (int i = 0; i < stages; i++)
    {
        const GlFixedFragmentKey::Stage &s = key.Stages[i];
        // Holds one short piece at a time; the longer operation text is appended as strings and
        // never passes through it.
        char text[256];
        std::snprintf(text, sizeof(text), "    {\n        vec4 coord = v_TexCoord[%d];\n", i);
        out += text;
        // Divides by the last coordinate that counts. A count of 3 uses coord[2], so (2, 4, 2)
        // becomes (1, 2, 1). The generated code leaves the coordinates alone when the divisor is
        // zero.
        if (s.ProjectCount > 0)
        {
            std::snprintf(text, sizeof(text),
                          "        float q = coord[%d];\n        coord.xyz = q != 0.0 ? coord.xyz / q : coord.xyz;\n",
                          s.ProjectCount - 1);
            out += text;
        }
        // The sampler's number is the stage's own. With neither kind of texture, tex is opaque
        // white, so multiplying by it changes nothing.
        if (s.TextureKind == 1)
            std::snprintf(text, sizeof(text), "        vec4 tex = texture(vx_Texture%d, coord.xy);\n", i);
        else if (s.TextureKind == 2)
            std::snprintf(text, sizeof(text), "        vec4 tex = texture(vx_Cube%d, coord.xyz);\n", i);
        else
            std::snprintf(text, sizeof(text), "        vec4 tex = vec4(1.0);\n");
        out += text;
        out += "        vec4 colour;\n";
        AppendFixedOperation(out, "colour", s.ColorOp, s.ColorArg1, s.ColorArg2, s.ColorArg0);
        // The new colour waits in rgb instead of going into current at once, because the alpha
        // operation below may still read current and must see the value from before this stage.
        out += "        vec3 rgb = clamp(colour.rgb, 0.0, 1.0);\n        float a = current.a;\n";
        // Alpha operation 1 writes no code: a keeps the alpha of current that it was declared
        // with.
        if (s.AlphaOp != 1)
        {
            out += "        vec4 alpha;\n";
            AppendFixedOperation(out, "alpha", s.AlphaOp, s.AlphaArg1, s.AlphaArg2, s.AlphaArg0);
            out += "        a = clamp(alpha.a, 0.0, 1.0);\n";
        }
        // A stage writes one register and leaves the other as it was. After a write to temp, a
        // later stage can fetch the result with argument 5 while current still holds the older
        // colour.
        out += s.ToTemp ? "        temp = vec4(rgb, a);\n    }\n" : "        current = vec4(rgb, a);\n    }\n";
    }
    // The specular colour is added once, after the last stage, and the alpha is left alone.
    if (key.Specular) out += "    current.rgb = clamp(current.rgb + v_Specular.rgb, 0.0, 1.0);\n";
    out += "    return current;\n}\n";
    return out;
}

// A null buffer or a zero size means the caller wants no text. Longer text is cut to fit and still
// ends in a zero.
static void CopyError(char *errors, size_t size, const char *text)
{
    if (errors && size) std::snprintf(errors, size, "%s", text);
}

// Returns a shader the caller must delete, or 0 after copying the driver's log to errors. A failed
// shader is deleted here, so nothing is left to free in that case.
static GLuint CompileShader(GLenum type, const std::string &source, char *errors, size_t errorsSize)
{
    GLuint shader = glCreateShader(type);
    const char *text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = "";
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        CopyError(errors, errorsSize, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The number of elements of an active uniform array (0 when the program has none).
static GLint UniformArraySize(GLuint program, const char *name)
{
    // Drivers report an array as its name followed by [0], so a match may end at the bracket as
    // well as at the end of the text. Checking that next character keeps a longer name out:
    // vx_MaterialPower begins with vx_Material but is not it.
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    size_t length = std::strlen(name);
    for (GLint i = 0; i < count; i++)
    {
        char found[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, (GLuint)i, sizeof(found), nullptr, &size, &type, found);
        if (std::strncmp(found, name, length) == 0 && (found[length] == '\0' || found[length] == '['))
            return size;
    }
    return 0;
}

// Locations belong to one linked program, so Link runs this for each program, twins included. A
// uniform that is not active gets -1, which the glUniform calls ignore; that lets one list serve
// both effect programs and fixed-function ones.
static void FindBuiltins(RenderProgram *p)
{
    GlBuiltinUniforms &b = p->Builtins;
    GLuint g = p->Program;
    b.PixelOffset = glGetUniformLocation(g, "vx_PixelOffset");
    b.AlphaFunc = glGetUniformLocation(g, "vx_AlphaFunc");
    b.AlphaRef = glGetUniformLocation(g, "vx_AlphaRef");
    b.World = glGetUniformLocation(g, "vx_World");
    b.View = glGetUniformLocation(g, "vx_View");
    b.Projection = glGetUniformLocation(g, "vx_Projection");
    b.TextureFactor = glGetUniformLocation(g, "vx_TextureFactor");
    b.TexMatrix = glGetUniformLocation(g, "vx_TexMatrix");
    b.TexCoordSetup = glGetUniformLocation(g, "vx_TexCoordSetup");
    b.StageCount = glGetUniformLocation(g, "vx_StageCount");
    b.Lighting = glGetUniformLocation(g, "vx_Lighting");
    b.ColorSources = glGetUniformLocation(g, "vx_ColorSources");
    b.HasColor = glGetUniformLocation(g, "vx_HasColor");
    b.SpecularEnable = glGetUniformLocation(g, "vx_SpecularEnable");
    b.NormalizeNormals = glGetUniformLocation(g, "vx_NormalizeNormals");
    b.LocalViewer = glGetUniformLocation(g, "vx_LocalViewer");
    b.AmbientLight = glGetUniformLocation(g, "vx_AmbientLight");
    b.Material = glGetUniformLocation(g, "vx_Material");
    b.MaterialPower = glGetUniformLocation(g, "vx_MaterialPower");
    b.LightCount = glGetUniformLocation(g, "vx_LightCount");
    b.LightDiffuse = glGetUniformLocation(g, "vx_LightDiffuse");
    b.LightSpecular = glGetUniformLocation(g, "vx_LightSpecular");
    b.LightAmbient = glGetUniformLocation(g, "vx_LightAmbient");
    b.LightPosition = glGetUniformLocation(g, "vx_LightPosition");
    b.LightDirection = glGetUniformLocation(g, "vx_LightDirection");
    b.LightAttenuation = glGetUniformLocation(g, "vx_LightAttenuation");
    b.VertexConstants = glGetUniformLocation(g, "vx_VertexConstants");
    // This is the size the linker reports, which can be below the declared one when the last
    // elements are not used. Writing by the declared size could then go past the active elements.
    b.VertexConstantCount = UniformArraySize(g, "vx_VertexConstants");
    b.PixelConstants = glGetUniformLocation(g, "vx_PixelConstants");
    b.PixelConstantCount = UniformArraySize(g, "vx_PixelConstants");
}

// Links the two stages and points the texture samplers at their units.
static RenderProgram *Link(const char *name, const std::string &vertex, const std::string &fragment, char *errors,
                           size_t errorsSize)
{
    // Vertex first, then fragment: whichever fails first fills errors, and the later steps are not
    // reached.
    GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, errors, errorsSize);
    if (!vs) return nullptr;
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, errors, errorsSize);
    if (!fs)
    {
        glDeleteShader(vs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; it goes when the program does. Doing it before
    // the link check covers success and failure alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = "";
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        CopyError(errors, errorsSize, log);
        glDeleteProgram(program);
        return nullptr;
    }
    // Made only once linking has succeeded, so the failure paths above have just OpenGL objects to
    // release. The caller owns it and frees it with GlDestroyProgram.
    RenderProgram *p = new RenderProgram();
    p->Program = program;
    p->Name = name;
    // glUniform1i writes to the program in use, so this one has to be bound for the sampler
    // set-up. The earlier binding is put back afterwards, so that building a program in the middle
    // of other work does not change which one is current.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    for (int i = 0; i < 8; i++)
    {
        char sampler[24];
        std::snprintf(sampler, sizeof(sampler), "vx_Texture%d", i);
        GLint location = glGetUniformLocation(program, sampler);
        if (location >= 0) glUniform1i(location, i);
        // Cube samplers get units of their own, because OpenGL refuses a draw in which samplers of
        // different types point at one unit. Slot 3 reads unit 3 as a 2D texture and
        // GL_CUBE_UNIT_BASE + 3 as a cube.
        std::snprintf(sampler, sizeof(sampler), "vx_Cube%d", i);
        location = glGetUniformLocation(program, sampler);
        if (location >= 0) glUniform1i(location, GL_CUBE_UNIT_BASE + i);
    }
    glUseProgram((GLuint)previous);
    FindBuiltins(p);
    return p;
}

static std::string WithEntry(const char *frame, const char *entry)
{
    // The frame is itself the format string, so it must hold exactly one %s and no other percent
    // sign. The buffer has room for the frames above with an entry name of up to 64 characters,
    // the limit IsIdentifier sets.
    char text[512];
    std::snprintf(text, sizeof(text), frame, entry);
    return text;
}

// Links the program and its untested twin (see RenderProgram::Untested) from
// the fragment source before its main, which has the entry's name.
static RenderProgram *LinkWithTwin(const char *name, const std::string &vertex, const std::string &fragmentHead,
                                   const char *fragmentEntry, char *errors, size_t errorsSize)
{
    // Both programs are built from the same vertex source and the same fragment head; only the
    // main differs. Each has its own uniform values, so a value set in one is not seen by the
    // other.
    RenderProgram *p = Link(name, vertex, fragmentHead + WithEntry(kFragmentMain, fragmentEntry), errors, errorsSize);
    if (!p) return nullptr;
    p->Untested = Link(name, vertex, fragmentHead + WithEntry(kFragmentMainUntested, fragmentEntry), errors,
                       errorsSize);
    if (!p->Untested)
    {
        // Untested is null here, so this frees the first program alone. Callers get both programs
        // or none.
        GlDestroyProgram(p);
        return nullptr;
    }
    return p;
}

static bool IsIdentifier(const char *text)
{
    // The name is pasted into the shader source as a function call, so only letters, underscores
    // and digits after the first character are let through: _main2 passes, 2main does not. Null,
    // empty and overlong names are refused.
    if (!text || !text[0] || std::strlen(text) > 64) return false;
    for (const char *c = text; *c; c++)
    {
        bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || *c == '_';
        if (!letter && !(c != text && *c >= '0' && *c <= '9')) return false;
    }
    return true;
}

// Each entry must be a function without parameters that returns a vec4, defined in the code passed
// with it. The code must not carry its own #version, as the prelude has it. Returns null with a
// message in errors on failure.
RenderProgram *GlBuildProgram(const char *name, const char *vertexCode, const char *vertexEntry,
                              const char *fragmentCode, const char *fragmentEntry, char *errors, size_t errorsSize)
{
    if (!IsIdentifier(vertexEntry) || !IsIdentifier(fragmentEntry))
    {
        CopyError(errors, errorsSize, "shader entries must be plain names");
        return nullptr;
    }
    // The added main calls the entry and converts its position. With w at 1, depth 0 becomes -1
    // and depth 1 stays 1. The pixel offset is multiplied by w so that the later division by w
    // leaves the same shift at every distance.
    std::string vertex = std::string(kVertexPrelude) + vertexCode + WithEntry(kVertexMain, vertexEntry);
    return LinkWithTwin(name, vertex, std::string(kFragmentPrelude) + fragmentCode, fragmentEntry, errors,
                        errorsSize);
}

RenderProgram *GlBuildFixedFunctionProgram(const GlFixedFragmentKey &key, char *errors, size_t errorsSize)
{
    // The vertex source is the same for every key, since it takes its set-up from uniforms; only
    // the fragment stages are generated. In the vertex code a texture set with two components
    // reaches the texture matrix as (u, v, 1, 0), so a translation in the third column works on 2D
    // coordinates.
    std::string vertex = std::string(kVertexPrelude) + kFixedVertex + WithEntry(kVertexMain, "vx_FixedVertex");
    std::string fragment = std::string(kFragmentPrelude) + kFixedFragmentHead + FixedFragment(key);
    RenderProgram *p = LinkWithTwin("fixed-function", vertex, fragment, "vx_FixedFragment", errors, errorsSize);
    // Both twins are marked, so the flag reads the same whichever of them a draw uses.
    if (p) p->FixedFunction = p->Untested->FixedFunction = true;
    return p;
}

// Accepting null ends the recursion, as a twin has no twin of its own. The OpenGL context must be
// current, and a pointer to the twin is no longer valid after this either.
void GlDestroyProgram(RenderProgram *program)
{
    if (!program) return;
    GlDestroyProgram(program->Untested);
    glDeleteProgram(program->Program);
    delete program;
}
