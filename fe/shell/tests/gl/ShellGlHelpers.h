#pragma once
// What the shell's drawn-screen tests share: the button textures in white and the demo's fonts,
// front-end frames of 1/100 s, a frame written as a PNG (into VX_SHOT_DIR, else the temporary
// folder) for a look, and the mean colour of a rectangle.
#include "feng/tests/gl/FEngGlFixture.h"

#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "tools/RenderTestContext.h"
#include "runstate/FrameClock.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoFonts.h"
#include "tools/ImageFile.h"
#include "tools/LanguageWriter.h"
#include "feng/text/LocalisedText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace shellgl
{

class ShellGlFixture : public FEngGlFixture
{
protected:
    // The packages' button and highlight textures in white, and the demo's three fonts: their
    // glyph textures registered and their chunks added to the writer.
    void AddButtonsAndFonts(ChunkWriter &w)
    {
        const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
        RegisterTexture("FE_BUTTON", 4, 4, white.data());
        RegisterTexture("FE_HIGHLIGHT", 4, 4, white.data());
        for (DemoFontId id : {DEMO_FONT_BODY, DEMO_FONT_TITLE, DEMO_FONT_SMALL})
        {
            TrueTypeFont font;
            std::string error;
            ASSERT_TRUE(BuildDemoFont(id, &font, &error)) << error;
            RegisterTexture(font.Texture.Name, font.Texture.Width, font.Texture.Height, font.Texture.Texels.data(), 1);
            AddFEngFontChunk(w, font.Font);
        }
    }
    // The plain images' white texture, drawn by its alpha (the global pack holds it in the game).
    void RegisterWhiteTexture()
    {
        const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
        RegisterTexture("FE_WHITE", 4, 4, white.data(), 1);
    }
    // The demo language of the name made the loaded one, and the front end's language the id.
    void UseLanguage(const char *name, int id)
    {
        Language.reset();
        Language.reset(new LanguageTableFixture(DemoLanguage(name)));
        ASSERT_TRUE(Language->Loaded());
        SetCurrentLanguage(id);
    }
    std::unique_ptr<LanguageTableFixture> Language;
};

inline void Frames(int n)
{
    for (int i = 0; i < n; i++)
    {
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
}

inline void Shot(const ImageData &image, const char *name)
{
    const char *dir = std::getenv("VX_SHOT_DIR");
    const std::string folder = dir != nullptr ? dir : std::filesystem::temp_directory_path().string();
    std::string error;
    EXPECT_TRUE(WritePngFile((folder + "/" + name + ".png").c_str(), image, &error)) << error;
}

// The mean colour of a rectangle as 0xRRGGBB.
inline uint32_t MeanIn(const ImageData &image, int x0, int y0, int x1, int y1)
{
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++, n++)
        {
            const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
            r += p >> 16 & 0xFF, g += p >> 8 & 0xFF, b += p & 0xFF;
        }
    return (uint32_t)(r / n) << 16 | (uint32_t)(g / n) << 8 | (uint32_t)(b / n);
}

// Light pixels (text, a highlighted row's too) in a rectangle of the frame.
inline int BrightIn(const ImageData &image, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
            n += (int)(p >> 16 & 0xFF) + (int)(p >> 8 & 0xFF) + (int)(p & 0xFF) > 450 ? 1 : 0;
        }
    return n;
}

// The pixels of a colour (0xRRGGBB, each channel within 12) in a rectangle.
inline int ColourIn(const ImageData &image, uint32_t colour, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs((int)(p >> shift & 0xFF) - (int)(colour >> shift & 0xFF)) <= 12;
            n += near ? 1 : 0;
        }
    return n;
}

} // namespace shellgl
