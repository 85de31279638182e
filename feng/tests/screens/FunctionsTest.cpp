// The functions screens use on objects: hashing, bounded formatting, colours, showing groups,
// type-checked lookups and the geometry of images and justified strings.
#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngRender.h"
#include "feng/FEngine.h"
#include "base/MemoryPool.h"
#include "feng/text/LocalisedText.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Checks the helpers screens use on objects, mostly on single objects built by Made with a
// position, a size and z and depth of 1; a loaded package is used where lookups need a name.
// Changes are seen through the dirty flag, so tests clear the flags before the step they examine.
// Objects from Made belong to the test, which destroys them at its end. The text measure, the
// mouse, the screen links and the language are globals and are put back after use.
FEObject *Made(uint32_t type, float x, float y, float w, float h)
{
    FEObject *o = FECreateObject(type, 84);
    float *p = o->PropFloats(FE_PROP_POSITION, 3);
    p[0] = x, p[1] = y, p[2] = 1.0f;
    float *s = o->PropFloats(FE_PROP_SIZE, 3);
    s[0] = w, s[1] = h, s[2] = 1.0f;
    return o;
}

// Every String measures 100 x 20 before its Size scales it.
bool Measure(const FEObject *, float *w, float *h)
{
    *w = 100.0f;
    *h = 20.0f;
    return true;
}

// An empty or null text leaves the hash at its start value, 0xFFFFFFFF. The formatting variants
// hash the finished text, so "PC_ZJM_Status_%d" with 3 equals the hash of the written-out name.
TEST(Functions, HashIgnoresCaseAndEmptyOrNullGiveTheStart)
{
    EXPECT_EQ(FEHashUpper("message_blurb"), FEHashUpper("MESSAGE_BLURB"));
    EXPECT_EQ(FEHashUpper("BUTTON_TEXT_1"), 0xDA473D2Fu);
    EXPECT_EQ(FEHashUpper(""), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpper(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpperFormat("PC_ZJM_Status_%d", 3), FEHashUpper("pc_zjm_status_3"));
    EXPECT_EQ(FEHashFormat("a%s", "B"), bStringHash("aB"));
}

TEST(Functions, FormattingStopsAtTheBuffersSize)
{
    char guard[16];
    std::memset(guard, '#', sizeof(guard));
    // With size 6 the buffer covers guard[4] to guard[9], so guard[3] and guard[10] are the
    // neighbours that must keep their '#'.
    char *buffer = guard + 4;
    // The full text "abcdef-12345" has 12 characters. Five fit before the terminating zero, and
    // the return value is those five, unlike snprintf, which would return 12.
    EXPECT_EQ(FEngSPrintf(buffer, 6, "%s-%d", "abcdef", 12345), 5);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(guard[3], '#');
    EXPECT_EQ(guard[10], '#') << "nothing written past the size";

    char name[8];
    // Both kinds of slash end a directory, and the extension is dropped.
    FEngStripFileName(name, sizeof(name), "FRONTEND\\PACKAGES/UI_Main.fng");
    EXPECT_STREQ(name, "UI_Main");
    FEngStripFileName(name, sizeof(name), "C:\\a\\LongerThanEight.tga");
    // The eight-byte buffer holds seven characters and the terminating zero.
    EXPECT_STREQ(name, "LongerT");
    FEngStripFileName(name, sizeof(name), "dir/noext");
    EXPECT_STREQ(name, "noext");
}

TEST(Functions, ColoursClampAndOnlyRealChangesDirty)
{
    FEColor c;
    // Each channel is clamped to 0..255 when packed: blue 300 becomes FF, green -5 becomes 00, red
    // 10 is 0A and alpha -1 becomes 00.
    c.b = 300, c.g = -5, c.r = 10, c.a = -1;
    EXPECT_EQ(c.ToARGB(), 0x000A00FFu);
    c.a = 400;
    EXPECT_EQ(c.ToARGB(), 0xFF0A00FFu);
    EXPECT_EQ(FEColor::FromARGB(0x80102030u).ToARGB(), 0x80102030u);

    FEObject *o = Made(FE_OBJECT_IMAGE, 0, 0, 10, 10);
    FEngSetObjectColor(o, 0xFF808080u);
    // Setting the first colour may mark the object dirty, so the flags are cleared to see the next
    // change alone.
    o->Flags = 0;
    FEngSetObjectColor(o, 0xFF808081u);
    EXPECT_FALSE(o->Flags & FE_OBJ_DIRTY) << "a change of 1 is not redrawn";
    EXPECT_EQ(FEngGetObjectARGB(o), 0xFF808081u) << "but it is written";
    // Blue goes from 81 to 83, a step of 2, which is enough to mark the object for redrawing.
    FEngSetObjectColor(o, 0xFF808083u);
    EXPECT_TRUE(o->Flags & FE_OBJ_DIRTY);
    FEColor none;
    // Starts away from zero to prove that a null object makes the call write zeros and not leave
    // the colour as it was.
    none.a = 7;
    FEngGetObjectColor(&none, nullptr);
    EXPECT_EQ(none.ToARGB(), 0u);
    FEDestroyObject(o);
}

TEST(Functions, HidingAGroupHidesItsChildrenAndShowingShowsThem)
{
    FEObject *group = Made(FE_OBJECT_GROUP, 0, 0, 1, 1);
    FEObject *a = Made(FE_OBJECT_IMAGE, 0, 0, 1, 1);
    FEObject *b = Made(FE_OBJECT_STRING, 0, 0, 1, 1);
    FEAddChild(group, a);
    FEAddChild(group, b);
    FEngHideObject(group);
    for (const FEObject *o : {group, a, b})
    {
        EXPECT_FALSE(FEngIsObjectVisible(o));
        EXPECT_TRUE(o->Flags & FE_OBJ_DIRTY);
    }
    // Hiding has just marked the three objects, so the mark is removed to show that hiding one
    // again does not set it.
    for (FEObject *o : {group, a, b})
        o->Flags &= ~FE_OBJ_DIRTY;
    FEngHideObject(a);
    EXPECT_FALSE(a->Flags & FE_OBJ_DIRTY) << "hiding a hidden object changes nothing";
    FEngShowObject(group);
    EXPECT_TRUE(FEngIsObjectVisible(a) && FEngIsObjectVisible(b));
    EXPECT_FALSE(FEngIsObjectVisible(nullptr));
    FEDestroyObject(group);
}

// Lookups by name ignore case but return null when the type is wrong or the package is not there.
// Enabling works on the package's buttons only, so the hash of a plain image changes neither the
// image nor the button.
TEST(Functions, LookupsCheckTheTypeAndButtonsEnableByHash)
{
    FEngLoadedPackage package("UI_Look.fng");
    const int picture = package.Image("PICTURE", 0, 0, 1, 1);
    // The last argument makes this image a button, the only one in the package.
    const int ok = package.Image("OK", 0, 0, 1, 1, true);
    ASSERT_NE(package.Load(), nullptr);
    FEObject *image = package.At(picture);
    FEObject *button = package.At(ok);
    ASSERT_EQ(package.Package()->ButtonCount, 1u);
    EXPECT_EQ(FEngFindImageByName("UI_Look.fng", "picture"), image);
    EXPECT_EQ(FEngFindStringByName("UI_Look.fng", "PICTURE"), nullptr) << "an Image is no String";
    EXPECT_EQ(FEngFindString("UI_Missing.fng", FEHashUpper("PICTURE")), nullptr);
    FEngSetButtonEnabled("UI_Look.fng", FEHashUpper("OK"), 0);
    EXPECT_TRUE(button->Flags & FE_OBJ_BUTTON_DISABLED);
    FEngSetButtonEnabled("UI_Look.fng", FEHashUpper("OK"), 1);
    EXPECT_FALSE(button->Flags & FE_OBJ_BUTTON_DISABLED);
    FEngSetButtonEnabled("UI_Look.fng", FEHashUpper("PICTURE"), 0);
    EXPECT_FALSE(image->Flags & FE_OBJ_BUTTON_DISABLED) << "only buttons are enabled and disabled";
    EXPECT_FALSE(button->Flags & FE_OBJ_BUTTON_DISABLED) << "a hash that names no button changes none";
}

TEST(Functions, ADatePrintsMonthFirstIntoItsString)
{
    FEObject *string = Made(FE_OBJECT_STRING, 0, 0, 1, 1);
    FEngDateRecord date;
    date.String = string;
    // The arguments are day, month, year, while the text puts the month first: 24, 12, 2026 prints
    // as 12/24/2026.
    FEngSetStringDate(&date, 24, 12, 2026);
    EXPECT_EQ(date.Day, 24);
    EXPECT_EQ(date.Month, 12);
    EXPECT_EQ(date.Year, 2026);
    const char *expected = "12/24/2026";
    ASSERT_NE(string->WideText, nullptr);
    // Runs up to and including strlen, so the terminating zero of the wide text is compared too.
    for (int i = 0; i <= (int)std::strlen(expected); i++)
        EXPECT_EQ(string->WideText[i], (uint16_t)expected[i]) << i;
    FEngSetStringDate(nullptr, 1, 2, 3); // refused quietly
    FEDestroyObject(string);
}

// The pool and the renderer exist only between InitFrontEndEngine and ShutdownFrontEndEngine;
// before and after, the getters tested give null.
TEST(Functions, TheFrontEndOwnsItsPoolAndRendererWhileCreated)
{
    EXPECT_EQ(FEngMemoryPool(), nullptr);
    InitFrontEndEngine();
    ASSERT_NE(FEngMemoryPool(), nullptr);
    EXPECT_EQ(FEngMemoryPool(), bGetMemoryPool(FENG_MEMORY_POOL));
    // Start-up may already have taken something from the pool, so the free amount is checked
    // between half and the whole size.
    EXPECT_GT(bCountFreeMemory(FENG_MEMORY_POOL), FENG_MEMORY_POOL_SIZE / 2);
    EXPECT_LE(bCountFreeMemory(FENG_MEMORY_POOL), FENG_MEMORY_POOL_SIZE);
    EXPECT_NE(FEngGetRenderer(), nullptr);
    ShutdownFrontEndEngine();
    EXPECT_EQ(FEngMemoryPool(), nullptr);
    EXPECT_EQ(bGetMemoryPool(FENG_MEMORY_POOL), nullptr);
    EXPECT_EQ(FEngGetRenderer(), nullptr);
}

TEST(Functions, ImagesAndJustifiedStringsPlaceByTheirBoxes)
{
    // The measure is a global function pointer; it is replaced by the fixed 100 x 20 one for the
    // strings and restored before the images.
    const FEngStringMeasure saved = gFEngStringMeasure;
    gFEngStringMeasure = Measure;
    // Bit 0x1 centres across and 0x2 aligns right, while 0x4 centres down and 0x8 aligns to the
    // bottom; with none, the anchor is the top-left. For 0x2 | 0x8 a 100 x 20 text at the origin
    // therefore spans -100 to 0 and -20 to 0.
    struct Case
    {
        uint32_t Justification;
        float Left, Top, Right, Bottom;
    } cases[] = {
        {0x1, -50, 0, 50, 20},   // centred: a 100-wide text at x 0 spans -50 to 50
        {0x0, 0, 0, 100, 20},
        {0x2 | 0x8, -100, -20, 0, 0},
        {0x1 | 0x4, -50, -10, 50, 10},
    };
    for (const Case &c : cases)
    {
        FEObject *s = Made(FE_OBJECT_STRING, 0, 0, 1, 1);
        s->Justification = c.Justification;
        float l, t, r, b;
        FEngGetObjectTopLeft(s, &l, &t);
        FEngGetObjectBottomRight(s, &r, &b);
        EXPECT_EQ(l, c.Left) << c.Justification;
        EXPECT_EQ(t, c.Top) << c.Justification;
        EXPECT_EQ(r, c.Right) << c.Justification;
        EXPECT_EQ(b, c.Bottom) << c.Justification;
        // Placing the top-left moves the anchor by the justification offsets.
        FEngSetObjectTopLeft(s, 10, 10);
        FEngGetObjectTopLeft(s, &l, &t);
        EXPECT_EQ(l, 10.0f);
        EXPECT_EQ(t, 10.0f);
        FEDestroyObject(s);
    }
    gFEngStringMeasure = saved;

    FEObject *image = Made(FE_OBJECT_IMAGE, 100, 50, 40, 20);
    float l, t, w, h;
    // An image is placed by its centre: 100 - 40 / 2 = 80 and 50 - 20 / 2 = 40.
    FEngGetObjectTopLeft(image, &l, &t);
    EXPECT_EQ(l, 80.0f);
    EXPECT_EQ(t, 40.0f);
    image->Flags = 0;
    FEngSetObjectCenter(image, 100, 50);
    EXPECT_FALSE(image->Flags & FE_OBJ_DIRTY) << "the same place is no change";
    // Moves the centre to half the size, 20 across, while the depth stays as it was.
    FEngSetObjectTopLeft(image, 0, 0);
    EXPECT_TRUE(image->Flags & FE_OBJ_DIRTY);
    EXPECT_EQ(image->PropFloats(FE_PROP_POSITION, 3)[0], 20.0f);
    EXPECT_EQ(image->PropFloats(FE_PROP_POSITION, 3)[2], 1.0f) << "z is kept";
    // Widening keeps the centre at x 20, so the image now spans -10 to 50, which is why x -10
    // still counts as inside below.
    FEngSetObjectWidth(image, 60);
    FEngGetObjectSize(image, &w, &h);
    EXPECT_EQ(w, 60.0f);
    EXPECT_EQ(h, 20.0f);
    EXPECT_TRUE(FEngIsPointInObject(-10, 0, image)) << "bounds included";
    EXPECT_FALSE(FEngIsPointInObject(-10.5f, 0, image));
    FEDestroyObject(image);
}

TEST(Functions, TheMouseIsReadInScreenCentredCoordinates)
{
    FEObject *image = Made(FE_OBJECT_IMAGE, 0, 0, 20, 20);
    gFEngMouse = FEngMouseState();
    // The origin moves to the middle of a 640 x 480 screen: 325 - 320 = 5 and 235 - 240 = -5.
    gFEngMouse.X = 325, gFEngMouse.Y = 235;
    float x, y;
    FEngGetMousePos(&x, &y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, -5.0f);
    // The pointer is over the image, which spans -10 to 10, but without a click the answer is no.
    EXPECT_FALSE(FEngIsMouseClickOver(image));
    gFEngMouse.Clicked[0] = 1;
    EXPECT_TRUE(FEngIsMouseClickOver(image));
    // The click is still set, but 400 - 320 = 80 lies outside the image: both conditions must
    // hold.
    gFEngMouse.X = 400;
    EXPECT_FALSE(FEngIsMouseClickOver(image));
    gFEngMouse = FEngMouseState();
    FEDestroyObject(image);
}

} // namespace

namespace
{

int sTerritory;
int Territory()
{
    return sTerritory;
}

TEST(Functions, TheTerritoryTestNamesItsTerritories)
{
    gFEScreenLinks.Territory = Territory;
    const int language = GetCurrentLanguage();
    // Territories 4 and 12 pass with language 0, but 5 does so only with language 2. Territory 3
    // fails with that same language, so the language alone is not enough.
    struct Case
    {
        int Territory, Language;
        bool Expected;
    } cases[] = {{4, 0, true}, {12, 0, true}, {5, 0, false}, {5, 2, true}, {2, 2, true}, {3, 2, false}};
    for (const Case &c : cases)
    {
        sTerritory = c.Territory;
        SetCurrentLanguage(c.Language);
        EXPECT_EQ(FEngTerritoryTest(), c.Expected) << c.Territory << " " << c.Language;
    }
    SetCurrentLanguage(language);
    ResetFEScreenLinks();
    // After the reset the links no longer name this file's territory function, and the test then
    // answers false.
    EXPECT_FALSE(FEngTerritoryTest());
    // A writable array, because the function is given the buffer and its size and not a constant
    // text.
    char path[16] = "NO\\SUCH.BIN";
    EXPECT_FALSE(FEngFileFindOnInstallDrive(path, sizeof(path)));
    EXPECT_STREQ(path, "NO\\SUCH.BIN") << "a path that opens nowhere stays";
}

} // namespace
