# The minimal effect: full-screen colour quads, vertex colour only.

float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4x4 WorldView : WORLDVIEW;
int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};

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
        VertexShader = QuadVertex;
        PixelShader = ColourPixel;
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
        Lighting = FALSE;
        ColorOp[0] = SELECTARG1;
        ColorArg1[0] = DIFFUSE;
        AlphaOp[0] = SELECTARG1;
        AlphaArg1[0] = DIFFUSE;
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

vec4 ColourPixel()
{
    return v_Colour;
}
endglsl
