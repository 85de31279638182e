# The vertex shader of the "Gouraud" render method: the position through the
# product matrix the method puts in vertex registers 12-15 (one column of the
# row-vector matrix a register), the vertex colour passed on.

technique Gouraud
{
    pass P0
    {
        VertexShader = GouraudVertex;
        PixelShader = GouraudPixel;
    }
}

glsl vertex
uniform vec4 vx_VertexConstants[16];
out vec4 v_Color;

vec4 GouraudVertex()
{
    vec4 p = vec4(vx_Position.xyz, 1.0);
    v_Color = vx_Color;
    return vec4(dot(p, vx_VertexConstants[12]), dot(p, vx_VertexConstants[13]), dot(p, vx_VertexConstants[14]),
                dot(p, vx_VertexConstants[15]));
}
endglsl

glsl fragment
in vec4 v_Color;

vec4 GouraudPixel()
{
    return v_Color;
}
endglsl
