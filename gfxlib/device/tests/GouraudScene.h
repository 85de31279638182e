// The arguments of the built-in "Gouraud" method for a scene of coloured
// triangles in pixel coordinates, shared by the layer's tests and its
// benchmark: one argument per parameter, in the method's order.
#pragma once

#include "gfxlib/device/DrawState.h"
#include "gfxlib/device/ImmediateBatcher.h"
#include "gfxlib/device/RenderPackets.h"

#include "base/bMatrix.h"

#include <cstdint>
#include <vector>

struct GouraudScene
{
    std::vector<ZJGL::BatchVertex> Vertices;
    std::vector<uint16_t> Indices;
    bMatrix4 Model, View, Projection, Product;
    ZJGL::DrawState State;
    float Parameters[28];
    ZJGL::RenderArgument Arguments[8];

    // The product maps pixels of a width x height target to clip space.
    GouraudScene(uint32_t width, uint32_t height)
    {
        bIdentity(&Model);
        bIdentity(&View);
        bIdentity(&Projection);
        Projection(0, 0) = 2.0f / (float)width;
        Projection(1, 1) = -2.0f / (float)height;
        Projection(3, 0) = -1.0f;
        Projection(3, 1) = 1.0f;
        bMatrix4Multiply(&Product, Model, View);
        bMatrix4Multiply(&Product, Product, Projection);
        ZJGL::DrawStateDefaults(&State);
        State.AlphaTest = 0;
        for (float &p : Parameters)
            p = 0.0f;
    }

    void Triangle(float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, float x2, float y2, uint32_t c2)
    {
        const uint16_t first = (uint16_t)Vertices.size();
        Vertices.push_back({x0, y0, 0.5f, c0});
        Vertices.push_back({x1, y1, 0.5f, c1});
        Vertices.push_back({x2, y2, 0.5f, c2});
        for (uint16_t i = 0; i < 3; i++)
            Indices.push_back((uint16_t)(first + i));
    }

    // A grid of count small triangles over the target, colours changing along it.
    void Grid(uint32_t count, uint32_t width, uint32_t height)
    {
        const uint32_t across = 40;
        const float w = (float)width / (float)across, h = (float)height / (float)((count + across - 1) / across);
        for (uint32_t i = 0; i < count; i++)
        {
            const float x = (float)(i % across) * w, y = (float)(i / across) * h;
            const uint32_t c = 0xFF000000u | (i * 0x00050301u & 0x00FFFFFFu);
            Triangle(x, y, c, x + w, y, c ^ 0x00FF0000u, x, y + h, c ^ 0x0000FF00u);
        }
    }

    // The arguments, pointing at the scene's current data.
    const ZJGL::RenderArgument *Build()
    {
        Arguments[0] = {28, Parameters};
        Arguments[1] = {1, &Model};
        Arguments[2] = {1, &View};
        Arguments[3] = {1, &Projection};
        Arguments[4] = {1, &Product};
        Arguments[5] = {1, &State};
        Arguments[6] = {(uint32_t)Vertices.size(), Vertices.data()};
        Arguments[7] = {(uint32_t)Indices.size(), Indices.data()};
        return Arguments;
    }
};
