# The vertex shader of the render device's constant tests: the position goes
# through the matrix in vertex registers 0-3 (one column of the row-vector
# matrix a register) and the colour is fragment register 0.

technique Constants
{
    pass P0
    {
        VertexShader = ConstantVertex;
        PixelShader = ConstantPixel;
    }
}

glsl vertex
uniform vec4 vx_VertexConstants[4];

vec4 ConstantVertex()
{
    vec4 p = vec4(vx_Position.xyz, 1.0);
    return vec4(dot(p, vx_VertexConstants[0]), dot(p, vx_VertexConstants[1]), dot(p, vx_VertexConstants[2]),
                dot(p, vx_VertexConstants[3]));
}
endglsl

glsl fragment
uniform vec4 vx_PixelConstants[1];

vec4 ConstantPixel()
{
    return vx_PixelConstants[0];
}
endglsl
