// The world's fog, the part worked out at the vertices (included by the vertex
// code of the fogged world effects; each vertex entry calls SetFog with its
// distance from the eye).
uniform int FogOn;
uniform vec4 FogValue;
uniform int FogColour;
// The fog's share before its clamp, 1 - (FogValue.x - distance) * FogValue.y: a linear function
// of the distance, so that interpolated across a triangle it is what the pixel would work out
// from its own distance. 0 when the fog is off.
out float v_Fog;
// The fog's colour (0..1) and its largest share (FogValue.z; 0 when the fog is off), the same at
// every vertex.
flat out vec4 v_FogColour;

void SetFog(float distance)
{
    bool on = FogOn != 0;
    v_Fog = on ? 1.0 - (FogValue.x - distance) * FogValue.y : 0.0;
    vec3 fog = vec3(float((FogColour >> 16) & 255), float((FogColour >> 8) & 255), float(FogColour & 255)) / 255.0;
    v_FogColour = vec4(fog, on ? FogValue.z : 0.0);
}
