#pragma once
// The OpenGL side of the render device (inside platform/ only): programs and
// their uniforms. The backend draws with OpenGL 3.3 core so that callers see
// Direct3D 9's conventions: every vertex program ends by flipping y (targets
// and textures keep row 0 at the top), moving depth from 0..1 to OpenGL's
// -1..1 and shifting by half a pixel (Direct3D 9 pixel centres); every
// fragment program ends with the alpha test.

#include "platform/RenderBackend.h"

#include <epoxy/gl.h>

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

// Vertex attribute locations by declaration use.
enum
{
    GL_ATTRIB_POSITION = 0,
    GL_ATTRIB_NORMAL = 1,
    GL_ATTRIB_COLOR0 = 2,
    GL_ATTRIB_COLOR1 = 3,
    GL_ATTRIB_TEXCOORD0 = 4,  // 4..11
    GL_ATTRIB_BLENDWEIGHT = 12,
    GL_ATTRIB_BLENDINDICES = 13,
    GL_ATTRIB_COUNT = 14,
    GL_CUBE_UNIT_BASE = 8,    // cube textures of stage n are bound to unit 8 + n
};

// Locations of the uniforms the backend sets itself (-1 when the program
// does not use them).
struct GlBuiltinUniforms
{
    GLint PixelOffset;
    GLint AlphaFunc;
    GLint AlphaRef;
    GLint World;
    GLint View;
    GLint Projection;
    GLint TextureFactor;
    // The fixed-function program's.
    GLint TexMatrix;
    GLint TexCoordSetup;
    GLint StageCount;
    GLint Lighting;
    GLint ColorSources;
    GLint HasColor;
    GLint SpecularEnable;
    GLint NormalizeNormals;
    GLint LocalViewer;
    GLint AmbientLight;
    GLint Material;
    GLint MaterialPower;
    GLint LightCount;
    GLint LightDiffuse;
    GLint LightSpecular;
    GLint LightAmbient;
    GLint LightPosition;
    GLint LightDirection;
    GLint LightAttenuation;
    // The shader constants, with the registers each array holds.
    GLint VertexConstants;
    GLint VertexConstantCount;
    GLint PixelConstants;
    GLint PixelConstantCount;
};

struct RenderProgram
{
    GLuint Program = 0;
    std::string Name;
    bool FixedFunction = false;
    GlBuiltinUniforms Builtins = {};
    uint32_t UploadedVersion = 0;    // the backend's state version last sent
    uint32_t UploadedTransforms = 0; // its transform version last sent
    uint32_t UploadedConstants = 0;  // its constants version last sent
    std::vector<std::vector<uint8_t>> Values; // the bytes last sent to each uniform slot
    // The same program without the alpha test, drawn with while the test cannot
    // drop a pixel: a fragment program that never discards is shorter, and lets
    // the rasteriser test depth before shading. It takes every value the
    // program is given (null for the untested program itself).
    RenderProgram *Untested = nullptr;
    std::vector<GLint> UntestedSlots; // its location of each uniform slot (-2: not looked up yet)
};

// Builds a program from an effect's GLSL blocks and entry names; null with
// the compiler's messages in errors when it does not build.
RenderProgram *GlBuildProgram(const char *name, const char *vertexCode, const char *vertexEntry,
                              const char *fragmentCode, const char *fragmentEntry, char *errors, size_t errorsSize);
// The texture stage setup a fixed-function fragment program is built for: the
// stages before the first disabled one, each with its operations and
// arguments as the stage states give them, the kind of texture bound (0 none,
// 1 2-D, 2 cube), whether its result goes to the temporary register and the
// component its coordinates are divided by (0: not projected); and whether
// the specular colour is added at the end.
struct GlFixedFragmentKey
{
    struct Stage
    {
        uint8_t ColorOp = 0, ColorArg1 = 0, ColorArg2 = 0, ColorArg0 = 0;
        uint8_t AlphaOp = 0, AlphaArg1 = 0, AlphaArg2 = 0, AlphaArg0 = 0;
        uint8_t TextureKind = 0, ToTemp = 0, ProjectCount = 0;
        auto operator<=>(const Stage &) const = default;
    };
    uint8_t StageCount = 0;
    uint8_t Specular = 0;
    Stage Stages[8] = {};
    auto operator<=>(const GlFixedFragmentKey &) const = default;
};

// The program that does the fixed-function transform and lighting from the
// device state, and the texture stages of the setup.
RenderProgram *GlBuildFixedFunctionProgram(const GlFixedFragmentKey &key, char *errors, size_t errorsSize);
void GlDestroyProgram(RenderProgram *program);

// True for the renderer names of software rasterisers (llvmpipe, softpipe,
// SwiftShader and the like) and for a missing name.
bool GlIsSoftwareRenderer(const char *renderer);
