// The world's fog, the part worked out per pixel (included by the fragment code
// of the fogged world effects, whose vertex code includes WORLD_FOG_VERTEX).
in float v_Fog;
flat in vec4 v_FogColour;

// The per-draw part of the fog is worked out at the vertices; a pixel clamps its share and mixes
// (a share of 0 leaves the colour as it is).
vec3 ApplyFog(vec3 colour)
{
    return mix(colour, v_FogColour.rgb, clamp(v_Fog, 0.0, 1.0) * v_FogColour.a);
}
