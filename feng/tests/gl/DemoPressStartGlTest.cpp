// The demo's two-player press start drawn on the software rasteriser in each demo language, with
// the header the screen gives each player: the car select behind is dimmed, the panel shows its own
// colour inside an amber frame, and the header's two lines of text lie inside the panel, clear of
// its edges, with nothing drawn in the dim around it. With VX_WRITE_SCREENS set to a folder each
// frame is also written there as a PNG, to be looked at.
#include "feng/tests/gl/FEngGlFixture.h"

#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/screens/FEngFunctions.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/ImageFile.h"
#include "tools/LanguageWriter.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

const char kPackage[] = "2P_PressStart.fng";
const char kBehind[] = "PC_Loading.fng"; // its backdrop: 0xFF182848 times the button's grey

struct Box
{
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
    int Rows = 0; // the rows of text: runs of rows with ink
};

int Channel(uint32_t argb, int shift)
{
    return (int)((argb >> shift) & 0xFF);
}

// Text ink: light grey to white (the panel, frame and dim are darker or amber).
bool Ink(uint32_t argb)
{
    return Channel(argb, 16) > 150 && Channel(argb, 8) > 150 && Channel(argb, 0) > 150;
}

} // namespace

class DemoPressStartGlTest : public FEngGlFixture
{
protected:
    void SetUp() override
    {
        FEngGlFixture::SetUp();
        const uint32_t grey[16] = {0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0,
                                   0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0,
                                   0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0};
        RegisterTexture("FE_BUTTON", 4, 4, grey, 1);
        std::vector<TextureDesc> textures;
        std::vector<FEngFontDesc> fonts;
        CollectDemoFonts(&textures, &fonts);
        for (const TextureDesc &t : textures) RegisterTexture(t.Name, t.Width, t.Height, t.Texels.data(), 1);
        ChunkWriter w;
        for (const FEngFontDesc &f : fonts) AddFEngFontChunk(w, f);
        Files.Register(w);
        // A screen behind, blue all over, that the dim must darken.
        Files.Add(DemoFrontEndPackageDesc(kBehind));
        Files.Add(DemoFrontEndPackageDesc(kPackage));
    }

    // The package over the backdrop with the header of the label in the language, drawn.
    ImageData Show(const char *language, uint32_t header)
    {
        LanguageTableFixture table(DemoLanguage(language));
        EXPECT_TRUE(table.Loaded());
        EXPECT_TRUE(FEngPushPackage(kBehind, nullptr, 1, nullptr));
        EXPECT_TRUE(FEngPushPackageEx(4, kPackage, nullptr, 0xFF, nullptr)); // drawn over the other
        FEngSetStringLabelByName(kPackage, "Player_header_data", header);
        FrontEndTick();
        ImageData image = Draw();
        FEngPopPackage(kPackage);
        FEngPopPackage(kBehind);
        if (const char *out = std::getenv("VX_WRITE_SCREENS"))
        {
            std::string error;
            const std::string file = std::string(out) + "/press-start-" + language + "-" + std::to_string(header) + ".png";
            EXPECT_TRUE(WritePngFile(file.c_str(), image, &error)) << error;
        }
        return image;
    }
};

TEST_F(DemoPressStartGlTest, TheHeaderIsLegibleInsideThePanelInEachLanguage)
{
    // The panel (364 x 124) centred on the 640 x 480 screen, inside its 4-pixel frame.
    const int left = 320 - 182, right = 320 + 182, top = 240 - 62, bottom = 240 + 62;
    for (const char *language : {"ENGLISH", "GERMAN"})
        for (uint32_t header : {0xFC6731A6u, 0x5BC4BC1Eu})
        {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(header));
            const ImageData image = Show(language, header);
            ASSERT_EQ(image.Width, 640u);
            // The dim: the screen behind still shows, at under half its brightness.
            const uint32_t dim = RenderTestPixel(image, 20, 20);
            EXPECT_GT(Channel(dim, 0), 8);
            EXPECT_LT(Channel(dim, 0), 0x48 * 0.75 * 0.5);
            // The frame: amber (red over green over blue) between the panel and its outer edge.
            const uint32_t frame = RenderTestPixel(image, 320, (uint32_t)bottom + 2);
            EXPECT_GT(Channel(frame, 16), Channel(frame, 8));
            EXPECT_GT(Channel(frame, 8), Channel(frame, 0) + 40);
            // The panel: dark blue near its lower corner, where no text is.
            const uint32_t panel = RenderTestPixel(image, (uint32_t)left + 6, (uint32_t)bottom - 6);
            EXPECT_GT(Channel(panel, 0), Channel(panel, 16));
            EXPECT_LT(Channel(panel, 8), 80);
            // The ink: inside the panel, 8 pixels clear of its edges, in two lines (runs of rows
            // with ink, a gap of a few rows between; an umlaut's dots belong to their line),
            // none outside.
            Box ink;
            int inkOutside = 0, lastRow = -100;
            for (int y = 0; y < 480; y++)
            {
                bool row = false;
                for (int x = 0; x < 640; x++)
                {
                    if (!Ink(RenderTestPixel(image, (uint32_t)x, (uint32_t)y))) continue;
                    if (x < left || x >= right || y < top || y >= bottom)
                    {
                        inkOutside++;
                        continue;
                    }
                    row = true;
                    ink.Left = std::min(ink.Left, x), ink.Right = std::max(ink.Right, x + 1);
                    ink.Top = std::min(ink.Top, y), ink.Bottom = std::max(ink.Bottom, y + 1);
                }
                if (row && y - lastRow > 4) ink.Rows++;
                if (row) lastRow = y;
            }
            EXPECT_EQ(inkOutside, 0);
            ASSERT_GE(ink.Right, 0) << "no text drawn";
            EXPECT_EQ(ink.Rows, 2) << "the player and the request on lines of their own";
            EXPECT_GE(ink.Left, left + 8);
            EXPECT_LE(ink.Right, right - 8);
            EXPECT_GE(ink.Top, top + 8);
            EXPECT_LE(ink.Bottom, bottom - 8);
            EXPECT_GT(ink.Right - ink.Left, 120) << "the text is drawn at a readable size";
            EXPECT_NEAR((ink.Left + ink.Right) * 0.5, 320.0, 3.0) << "centred across";
        }
}
