# The front end and the screen overlays: textured quads coloured by their
# vertices, writing the colour channels the front end asks for.

float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4x4 WorldView : WORLDVIEW;
int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
int ColourWriteFlag : FECOLORWRITEFLAG = 15;
texture DiffuseMap : DiffuseMap;

technique Shaded < int shader = 1; >
{
    pass P0
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        ColorWriteEnable = ColourWriteFlag;
        Texture[0] = DiffuseMap;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = POINT;
        VertexShader = QuadVertex;
        PixelShader = TexturedPixel;
    }
}

technique Fixed < int shader = 0; >
{
    pass P0
    {
        AlphaTestEnable = BlendState[0];
        AlphaRef = BlendState[1];
        AlphaFunc = GREATER;
        AlphaBlendEnable = BlendState[2];
        SrcBlend = BlendState[3];
        DestBlend = BlendState[4];
        ColorWriteEnable = ColourWriteFlag;
        Texture[0] = DiffuseMap;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        MipFilter[0] = POINT;
        Lighting = FALSE;
        ColorOp[0] = MODULATE;
        ColorArg1[0] = TEXTURE;
        ColorArg2[0] = DIFFUSE;
        AlphaOp[0] = MODULATE;
        AlphaArg1[0] = TEXTURE;
        AlphaArg2[0] = DIFFUSE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
    }
}

glsl vertex
uniform mat4 WorldViewProj;
out vec4 v_Colour;
out vec2 v_Uv;

vec4 QuadVertex()
{
    v_Colour = vx_Color;
    v_Uv = vx_TexCoord0.xy;
    return WorldViewProj * vec4(vx_Position.xyz, 1.0);
}
endglsl
glsl fragment
in vec4 v_Colour;
in vec2 v_Uv;

vec4 TexturedPixel()
{
    return texture(vx_Texture0, v_Uv) * v_Colour;
}
endglsl
