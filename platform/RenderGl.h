#pragma once
// The OpenGL side of the render device (inside platform/ only): programs and
// their uniforms. The backend draws with OpenGL 3.3 core so that callers see
// Direct3D 9's conventions: every vertex program ends by flipping y (targets
// and textures keep row 0 at the top), moving depth from 0..1 to OpenGL's
// -1..1 and shifting by half a pixel (Direct3D 9 pixel centres); every
// fragment program ends with the alpha test.

#include "platform/RenderBackend.h"

#include <epoxy/gl.h>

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
    GLint StageOps;
    GLint StageArgs;
    GLint StageTexture;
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
// The program that does the fixed-function transform, lighting and texture
// stages from the device state.
RenderProgram *GlBuildFixedFunctionProgram(char *errors, size_t errorsSize);
void GlDestroyProgram(RenderProgram *program);

// True for the renderer names of software rasterisers (llvmpipe, softpipe,
// SwiftShader and the like) and for a missing name.
bool GlIsSoftwareRenderer(const char *renderer);
