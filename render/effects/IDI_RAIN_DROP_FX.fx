# Rain drops running over the screen: inside a drop the screen copy is read
# through the drop's refraction map.

float4x4 WorldViewProj : WORLDVIEWPROJECTION;
int BlendState[5] : BLENDSTATE = {0, 0, 0, 5, 6};
texture DiffuseMap : DiffuseMap;
texture DropMap : DISPLACEMAP;
float4 DropOffset : RAINDROPOFFSET = {0, 0, 0, 0};
float DropAlpha : RAINDROPALPHA = 0;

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
        Texture[0] = DiffuseMap;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = DropMap;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        VertexShader = DropVertex;
        PixelShader = DropPixel;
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
        Texture[0] = DiffuseMap;
        MinFilter[0] = LINEAR;
        MagFilter[0] = LINEAR;
        AddressU[0] = CLAMP;
        AddressV[0] = CLAMP;
        Texture[1] = DropMap;
        MinFilter[1] = LINEAR;
        MagFilter[1] = LINEAR;
        AddressU[1] = CLAMP;
        AddressV[1] = CLAMP;
        ZEnable = FALSE;
        ZWriteEnable = FALSE;
        Lighting = FALSE;
        ColorOp[0] = SELECTARG1;
        ColorArg1[0] = TEXTURE;
        AlphaOp[0] = SELECTARG1;
        AlphaArg1[0] = TEXTURE;
        ColorOp[1] = DISABLE;
        AlphaOp[1] = DISABLE;
    }
}

glsl vertex
out vec2 v_Uv;
out vec2 v_Screen;

vec4 DropVertex()
{
    v_Uv = vx_TexCoord0.xy;
    v_Screen = vec2(vx_Position.x * 0.5 + 0.5, 0.5 - vx_Position.y * 0.5);
    return vec4(vx_Position.xyz, 1.0);
}
endglsl
glsl fragment
uniform vec4 DropOffset;
uniform float DropAlpha;
in vec2 v_Uv;
in vec2 v_Screen;

vec4 DropPixel()
{
    vec4 drop = texture(vx_Texture1, v_Uv);
    vec2 bent = v_Screen + (drop.rg * 2.0 - 1.0) * DropOffset.z * 0.25;
    vec4 through = texture(vx_Texture0, bent);
    vec4 behind = texture(vx_Texture0, v_Screen);
    return vec4(mix(behind.rgb, through.rgb, clamp(drop.a * DropAlpha, 0.0, 1.0)), 1.0);
}
endglsl
