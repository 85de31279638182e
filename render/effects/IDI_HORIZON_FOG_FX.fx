# The horizon fog: a grid over the screen whose vertices carry the fog's
# colour and thickness, blended over the player view.

int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
float4x4 WorldViewProj : WORLDVIEWPROJECTION;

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
        ZWriteEnable = FALSE;
        VertexShader = GridVertex;
        PixelShader = GridPixel;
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
        ZWriteEnable = FALSE;
        Lighting = FALSE;
        ColorOp[0] = SELECTARG1;
        ColorArg1[0] = DIFFUSE;
        AlphaOp[0] = SELECTARG1;
        AlphaArg1[0] = DIFFUSE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
        VertexShader = GridVertex;
        PixelShader = GridPixel;
    }
}

glsl vertex
out vec4 v_Colour;

vec4 GridVertex()
{
    v_Colour = vx_Color;
    return vec4(vx_Position.xyz, 1.0);
}
endglsl
glsl fragment
in vec4 v_Colour;

vec4 GridPixel()
{
    return v_Colour;
}
endglsl
