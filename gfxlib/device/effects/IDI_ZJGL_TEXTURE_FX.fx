# The vertex shader of the "Texture" render method: the position through the
# product matrix in vertex registers 0-3, the texture of stage 0 modulated by
# the vertex colour.

technique Texture
{
    pass P0
    {
        VertexShader = TextureVertex;
        PixelShader = TexturePixel;
    }
}

glsl vertex
uniform vec4 vx_VertexConstants[4];
out vec4 v_Color;
out vec2 v_Uv;

vec4 TextureVertex()
{
    vec4 p = vec4(vx_Position.xyz, 1.0);
    v_Color = vx_Color;
    v_Uv = vx_TexCoord0.xy;
    return vec4(dot(p, vx_VertexConstants[0]), dot(p, vx_VertexConstants[1]), dot(p, vx_VertexConstants[2]),
                dot(p, vx_VertexConstants[3]));
}
endglsl

glsl fragment
in vec4 v_Color;
in vec2 v_Uv;

vec4 TexturePixel()
{
    return texture(vx_Texture0, v_Uv) * v_Color;
}
endglsl
