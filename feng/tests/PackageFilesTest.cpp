// Package files: registration and look-up by name, building packages from their trees (header,
// libraries, resources, objects), compressed packages, fonts and movie records.
#include "base/StringHash.h"
#include "base/core/tests/AlertCapture.h"
#include "feng/FEFileFormat.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEScript.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/tests/FEngTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Runs each test on a fresh front-end engine with package files made in memory. A test describes a
// package, Files turns the description into a registered chunk tree, and the engine makes an
// FEPackage from it, either through Build or through a push on the stack. A package from Build or
// FEBuildPackage belongs to the test, which deletes it, while pushed ones are popped at the latest
// in TearDown. The refusal tests spoil one thing at a time, in the description or in the finished
// bytes, and expect a null package.
class PackageFiles : public ::testing::Test
{
protected:
    void SetUp() override { InitFrontEndEngine(); }
    // The order matters: packages are popped while the engine and their files still exist, then
    // the files go, and the engine last.
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        ShutdownFrontEndEngine();
    }
    // Gives null both for a name that finds no file and for a tree that is refused, so a test
    // expecting null must have registered a tree that can be found. The caller owns the package.
    FEPackage *Build(const char *name)
    {
        const void *tree = FEPackageList::GetPackageFile(name);
        return tree != nullptr ? gFEngine->BuildPackage(tree, false) : nullptr;
    }
    FEngTestFiles Files;
};

TEST_F(PackageFiles, FindsAnEntryAfterABackslashButNotAfterASlash)
{
    Files.Add(FEngTestPackage("UI_Main.fng"));
    ASSERT_NE(FEPackageList::FindByName("UI_Main.fng"), nullptr);
    // Only the part after the backslash is matched against the entry's name. With a forward slash
    // the whole string counts as the name, so nothing matches. The last check shows that case is
    // ignored.
    EXPECT_NE(FEPackageList::FindByName("DIR\\UI_Main.fng"), nullptr);
    EXPECT_EQ(FEPackageList::FindByName("DIR/UI_Main.fng"), nullptr);
    EXPECT_NE(FEPackageList::FindByName("ui_main.FNG"), nullptr);
}

TEST_F(PackageFiles, AnOldVersionHasNoNameAndDoesNotBuild)
{
    FEngPackageDesc p = FEngTestPackage("UI_Old.fng");
    // All else in the description is that of a sound test package, so the version alone causes the
    // refusal.
    p.Version = 0x1FFFF;
    const std::vector<uint8_t> tree = BuildFEngTree(p);
    // A hash of 0 stands for a tree without a usable name. That is why the look-up below still
    // finds nothing after the same package has been registered.
    EXPECT_EQ(FEPackageTreeHash(tree.data(), (uint32_t)tree.size()), 0u);
    EXPECT_EQ(FEBuildPackage(tree.data(), (uint32_t)tree.size(), gFEngine, false), nullptr);
    Files.Add(p);
    EXPECT_EQ(FEPackageList::FindByName("UI_Old.fng"), nullptr);
}

TEST_F(PackageFiles, LibrariesNeedTheirReferences)
{
    FEngPackageDesc lib = FEngTestPackage("UI_Lib.fng");
    lib.Objects.push_back(FEngTestImage(7, "SHARED", 10, 20, 1, 32, 32));
    Files.Add(lib);

    FEngPackageDesc user = FEngTestPackage("UI_User.fng");
    user.Libraries = {"UI_Lib.fng"};
    // One reference is three words: the GUID of the placeholder in this package (100), the hash of
    // the library's name, and the GUID of the object to copy there (7, the SHARED image).
    user.LibraryRefs = {100, FEHashUpper("UI_Lib.fng"), 7};
    // The placeholder is given no scripts of its own, so a current script on the built copy can
    // only have come from the library's object.
    FEngObjectDesc ref;
    ref.Type = 1;
    ref.GUID = 100;
    ref.Name = "COPY";
    ref.Flags = FE_OBJ_LIBRARY_REF;
    user.Objects.push_back(ref);
    Files.Add(user);
    FEPackage *built = Build("UI_User.fng");
    ASSERT_NE(built, nullptr);
    FEObject *copy = FEFindObject(built, FEHashUpper("COPY"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GUID, 100u);
    ASSERT_NE(copy->CurrentScript, nullptr) << "the copy shares the library object's Init";
    FEPackage *library = gFEngine->FindLibraryPackage(FEHashUpper("UI_Lib.fng"));
    ASSERT_NE(library, nullptr);
    // For a library package StackIndex holds the number of users, not a place on the stack.
    EXPECT_EQ(library->StackIndex, 1) << "one reference";
    FEDeletePackage(built);

    // Copied from the package that just built, with only the name and the reference chunk changed,
    // so the missing LibR is what makes the build fail.
    FEngPackageDesc noRefs = user;
    noRefs.Name = "UI_NoRefs.fng";
    noRefs.WriteLibraryRefs = false;
    Files.Add(noRefs);
    EXPECT_EQ(Build("UI_NoRefs.fng"), nullptr) << "LibL without LibR";

    FEngPackageDesc noLibs = FEngTestPackage("UI_NoLibs.fng");
    Files.Add(noLibs);
    FEPackage *plain = Build("UI_NoLibs.fng");
    EXPECT_NE(plain, nullptr) << "no LibL needs no LibR";
    FEDeletePackage(plain);
}

TEST_F(PackageFiles, BadOffsetsAndIndexesFailTheLoad)
{
    // A resource index beyond the requests.
    FEngPackageDesc p = FEngTestPackage("UI_BadIndex.fng");
    p.Objects.push_back(FEngTestImage(1, "IMG", 0, 0, 1, 8, 8));
    // Set after the helper made the image, as the index is the one value that should be wrong
    // here.
    p.Objects.back().ResourceIndex = 3;
    Files.Add(p);
    EXPECT_EQ(Build("UI_BadIndex.fng"), nullptr);

    // A button beyond the Butn count.
    FEngPackageDesc b = FEngTestPackage("UI_BadButton.fng");
    // One button is declared but both images below carry the button flag, so the second has no
    // slot in the button table.
    b.Buttons = 1;
    for (uint32_t guid : {1u, 2u})
    {
        b.Objects.push_back(FEngTestImage(guid, "BTN", 0, 0, 1, 8, 8));
        b.Objects.back().Flags = FE_OBJ_BUTTON;
    }
    Files.Add(b);
    EXPECT_EQ(Build("UI_BadButton.fng"), nullptr);
    b.Name = "UI_TwoButtons.fng";
    // The same objects with a matching count build, which proves that the count was the reason for
    // the refusal above. Slots are filled in object order, so the image with GUID 2 sits in slot
    // 1.
    b.Buttons = 2;
    Files.Add(b);
    FEPackage *ok = Build("UI_TwoButtons.fng");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Buttons[1]->GUID, 2u);
    FEDeletePackage(ok);

    // A library name offset past the LibL chunk, and a source name offset past the header.
    FEngPackageDesc lib = FEngTestPackage("UI_BadLib.fng");
    lib.Libraries = {"UI_Nowhere.fng"};
    std::vector<uint8_t> tree = BuildFEngTree(lib);
    const uint8_t libl[4] = {'L', 'i', 'b', 'L'};
    // Looks for the chunk by its four-letter name. The name lies at i, the size at i + 4 and the
    // payload at i + 8, so i + 12 is the payload's second word, which holds the library name's
    // offset.
    for (size_t i = 0; i + 12 < tree.size(); i++)
        if (std::memcmp(&tree[i], libl, 4) == 0)
        {
            const uint32_t far = 0x7000;
            std::memcpy(&tree[i + 12], &far, 4);
        }
    EXPECT_EQ(FEBuildPackage(tree.data(), (uint32_t)tree.size(), gFEngine, false), nullptr);

    // A child chunk that runs past its parent.
    std::vector<uint8_t> cut = BuildFEngTree(FEngTestPackage("UI_Cut.fng"));
    const uint32_t longer = (uint32_t)cut.size();
    // The outer chunk's header takes 8 bytes, and the child's size follows its own 4-byte name,
    // hence 8 + 4. The child starts inside the tree, so a size equal to the whole tree must reach
    // past the end.
    std::memcpy(&cut[8 + 4], &longer, 4); // the PkHd size
    EXPECT_EQ(FEBuildPackage(cut.data(), (uint32_t)cut.size(), gFEngine, false), nullptr);
}

// A package whose counts, offsets or sizes disagree with its bytes is refused by its name with the
// part that disagrees; pushed on the stack, the engine keeps the name of the package it could not
// build (the game then stops, saying which), while a sound package leaves no name.
TEST_F(PackageFiles, ADamagedPackageIsRefusedByNameAndTheEngineKeepsItsName)
{
    FEngPackageDesc desc = FEngTestPackage("UI_Damaged.fng");
    desc.Buttons = 1;
    desc.Objects.push_back(FEngTestImage(1, "IMG", 0, 0, 1, 8, 8));
    desc.Libraries = {"UI_Nowhere.fng"};
    // All three trees carry the same package name, so one expected message prefix serves every
    // case. This one has no library, button or object added to it.
    const std::vector<uint8_t> good = BuildFEngTree(FEngTestPackage("UI_Damaged.fng"));
    const std::vector<uint8_t> withLibrary = BuildFEngTree(desc);
    // Clearing the libraries before the next tree keeps the unresolved library from being the
    // cause of refusal in the cases that damage the button count or the object.
    desc.Libraries.clear();
    const std::vector<uint8_t> withButton = BuildFEngTree(desc);
    // The payload of the first chunk with that name (a container's last byte is 0xCC).
    const auto payload = [](const std::vector<uint8_t> &tree, const char *name) {
        // Skips the 4-byte name and 4-byte size of the chunk found. A hit is therefore at least 8,
        // which leaves 0 free to mean that the chunk is not there.
        for (size_t i = 0; i + 8 <= tree.size(); i++)
            if (std::memcmp(&tree[i], name, 4) == 0)
                return i + 8;
        return (size_t)0;
    };
    // One damaged word: the four bytes at offset At of the named chunk are replaced by Word in a
    // copy of Tree, and Said is the reason the alert must then give.
    struct Case
    {
        const char *What;
        const std::vector<uint8_t> *Tree;
        const char *Chunk;
        int At; // in the chunk's payload; -4 is its size
        uint32_t Word;
        const char *Said;
    };
    // Each word contradicts only its own part. For instance, the ObjD case writes 7 at payload
    // byte 8 + 4 + 12 = 24, a resource index the request list does not reach, and the last case
    // claims an object list of 0x100000 bytes, far more than the tree holds.
    const Case cases[] = {
        {"a request count past its chunk", &good, "RsRq", 0, 1000, "its resource list disagrees with its bytes"},
        {"a button count past the limit", &withButton, "Butn", 0, 5000, "its object list disagrees with its bytes"},
        {"a resource index past the requests", &withButton, "ObjD", 8 + 4 + 12, 7,
         "its object 1 disagrees with its bytes"},
        {"a library name offset past its chunk", &withLibrary, "LibL", 4, 0x7000,
         "its libraries cannot be read or loaded"},
        {"an object list longer than the package", &good, "Obj\xCC", -4, 0x100000,
         "its chunks run past their container"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        // A copy, because several cases start from the same tree and must not see each other's
        // damage.
        std::vector<uint8_t> tree = *c.Tree;
        const size_t at = payload(tree, c.Chunk);
        ASSERT_NE(at, 0u);
        // At may be -4. Added to the unsigned position it wraps round to at - 4, which stays
        // inside the tree because a found payload starts at 8 or later.
        std::memcpy(&tree[at + c.At], &c.Word, 4);
        // A new capture for each case, so that an alert from an earlier case cannot satisfy the
        // search.
        AlertCapture alerts;
        EXPECT_EQ(FEBuildPackage(tree.data(), (uint32_t)tree.size(), gFEngine, false), nullptr);
        EXPECT_NE(alerts.Get().find(std::string("the front-end package \"UI_Damaged.fng\" is refused: ") + c.Said),
                  std::string::npos)
            << alerts.Get();
    }

    // Files.Add makes its tree from a description, so the damaged bytes are wrapped in a chunk by
    // hand and registered next to a sound package.
    ChunkWriter w;
    std::vector<uint8_t> bad = good;
    const uint32_t many = 1000;
    std::memcpy(&bad[payload(bad, "RsRq")], &many, 4);
    w.AddChunk(0x30203u, bad.data(), bad.size());
    Files.Register(w);
    Files.Add(FEngTestPackage("UI_Sound.fng"));
    AlertCapture alerts;
    // The sound package goes first: the failed name has to be still null after a successful build
    // for the later name to mean anything.
    ASSERT_TRUE(FEngPushPackage("UI_Sound.fng", nullptr, 1, nullptr));
    EXPECT_EQ(FEngFailedPackage(), nullptr);
    FEngPushPackage("UI_Damaged.fng", nullptr, 1, nullptr);
    ASSERT_NE(FEngFailedPackage(), nullptr);
    EXPECT_STREQ(FEngFailedPackage(), "UI_Damaged.fng");
    InitFrontEndEngine();
    EXPECT_EQ(FEngFailedPackage(), nullptr) << "a new engine starts without a failure";
}

TEST_F(PackageFiles, StartValuesAreCutToThePropertyBlock)
{
    FEngPackageDesc p = FEngTestPackage("UI_Long.fng");
    // Objects of type 1 get a block of 16 bytes, just enough for the four colour integers, while
    // the image below is described with a position and size as well.
    p.TypeSizes = {{1, 16}}; // only the colour
    p.Objects.push_back(FEngTestImage(1, "IMG", 5, 6, 1, 8, 8, 0x80402010));
    Files.Add(p);
    FEPackage *built = Build("UI_Long.fng");
    ASSERT_NE(built, nullptr);
    FEObject *o = FEFindObject(built, FEHashUpper("IMG"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->PropSize, 16u);
    // Entry 2 is bits 16 to 23 of 0x80402010, that is 0x40: the part of the start values that fits
    // is kept unchanged.
    EXPECT_EQ(o->PropInts(FE_PROP_COLOR, 4)[2], 0x40);
    // The position would lie beyond the 16 bytes, so the accessor answers null instead of pointing
    // outside the block. Callers have to check for it.
    EXPECT_EQ(o->PropFloats(FE_PROP_POSITION, 3), nullptr);
    FEDeletePackage(built);
}

TEST_F(PackageFiles, ACompressedPackageIsExpandedOnceWhileHeld)
{
    FEngPackageDesc p = FEngTestPackage("UI_Packed.fng");
    p.Objects.push_back(FEngTestImage(1, "IMG", 5, 6, 1, 8, 8));
    // The second argument stores the package compressed. The test after this compares pointers,
    // since a second expansion would give another tree.
    Files.Add(p, true);
    const uint8_t *first = FEPackageList::GetPackageFile("UI_Packed.fng");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FEPackageList::GetPackageFile("UI_Packed.fng"), first) << "the held tree is reused";
    FEPackage *built = Build("UI_Packed.fng");
    ASSERT_NE(built, nullptr);
    EXPECT_NE(FEFindObject(built, FEHashUpper("IMG")), nullptr);
    FEDeletePackage(built);
    // Letting go of the entry drops the expanded tree but leaves the entry registered, so the name
    // is still found while its Tree is null.
    FEPackageList::FindByName("UI_Packed.fng")->Deactivate();
    EXPECT_EQ(FEPackageList::FindByName("UI_Packed.fng")->Tree, nullptr);
}

TEST_F(PackageFiles, FontsDropTheirLanguageAndHaveAnAlias)
{
    ChunkWriter w;
    // The font is registered under the name without its language ending: Body finds it and
    // Body_FRENCH does not. Fallback has no such ending and keeps its whole name.
    AddFEngFontChunk(w, FEngAsciiFont("Body_FRENCH", "FONT_BODY", 16));
    AddFEngFontChunk(w, FEngAsciiFont("Fallback", "FONT_FALLBACK", 16));
    Files.Register(w);
    FEFont *font = FEngFindFont(FEHashUpper("Body"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->TextureHash, bStringHash("FONT_BODY"));
    EXPECT_FLOAT_EQ(font->LineHeight, 16.0f);
    EXPECT_EQ(FEngFindFont(FEHashUpper("Body_FRENCH")), nullptr);
    EXPECT_EQ(FEngFindFont(0x9583AA1Au), nullptr) << "no font has the alias yet";
    // The first chunk is the Body font, as it was written first. Unloading it leaves Fallback,
    // which the rest of the test needs.
    ASSERT_EQ(UnloadFontChunk(Files.Chunks()[0]), 1);
    EXPECT_EQ(FEngFindFont(FEHashUpper("Body")), nullptr) << "unloaded by the base name's hash";

    // A font whose hash is 0x5B9D88B9 answers for 0x9583AA1A.
    FEFont *fallback = FEngFindFont(FEHashUpper("Fallback"));
    ASSERT_NE(fallback, nullptr);
    // The hash is overwritten in the loaded font itself. The alias works straight away, so the
    // look-up compares the fonts' current hashes.
    fallback->Hash = 0x5B9D88B9u;
    EXPECT_EQ(FEngFindFont(0x9583AA1Au), fallback);
}

TEST_F(PackageFiles, MovieRecordsLieOnSixteenByteBoundaries)
{
    ChunkWriter w;
    // Two records in a row: the second one is found, and its volume is right, only if the step
    // from the first record is right. The look-ups below also differ in case from the names stored
    // here.
    AddFEngMovieRecordChunk(w, "attract", 90);
    AddFEngMovieRecordChunk(w, "ZJLOGO", -5);
    Files.Register(w);
    EXPECT_EQ(FindMovieRecord("Attract"), 0);
    EXPECT_EQ(FindMovieRecord("zjlogo"), 1);
    EXPECT_EQ(FindMovieRecord("none"), -1);
    EXPECT_EQ(GetMovieRecordVolume(0), 90);
    EXPECT_EQ(GetMovieRecordVolume(1), -5);
    // There are two records, so index 2 is out of range and gives 255 instead of reading past
    // them. The record before it shows that a negative volume comes back with its sign.
    EXPECT_EQ(GetMovieRecordVolume(2), 255);
}

TEST_F(PackageFiles, TheChecksumSumsTheLoadedPackagesNames)
{
    Files.Add(FEngTestPackage("UI_A.fng"));
    Files.Add(FEngTestPackage("UI_B.fng"));
    // Both files are registered, yet the sum is 0: only packages that are loaded count, not files.
    EXPECT_EQ(FEngPackageChecksum(), 0u);
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(FEngPushPackage("UI_B.fng", nullptr, 1, nullptr));
    // A plain sum, so the order of the pushes makes no difference, and popping a package takes
    // exactly its own term out again.
    EXPECT_EQ(FEngPackageChecksum(), bStringHash("UI_A.fng") + bStringHash("UI_B.fng"));
    FEngPopPackage("UI_A.fng");
    EXPECT_EQ(FEngPackageChecksum(), bStringHash("UI_B.fng"));
}

TEST_F(PackageFiles, TheObjectSearchLooksThroughEveryLoadedPackage)
{
    FEngPackageDesc a = FEngTestPackage("UI_A.fng");
    a.Objects.push_back(FEngTestImage(1, "FIRST", 0, 0, 1, 8, 8));
    FEngPackageDesc b = FEngTestPackage("UI_B.fng");
    b.Objects.push_back(FEngTestGroup(10, "GROUP"));
    FEngObjectDesc inner = FEngTestImage(11, "INNER", 0, 0, 1, 8, 8);
    // The parent is named by GUID, here the group's 10, so INNER is a child of GROUP and a search
    // of the top level alone would miss it.
    inner.Parent = 10;
    b.Objects.push_back(inner);
    Files.Add(a);
    Files.Add(b);
    EXPECT_EQ(FEngFindObjectAnywhere(FEHashUpper("INNER")), nullptr) << "not loaded yet";
    ASSERT_TRUE(FEngPushPackage("UI_A.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(FEngPushPackage("UI_B.fng", nullptr, 1, nullptr));
    const FEObject *first = FEngFindObjectAnywhere(FEHashUpper("FIRST"));
    ASSERT_NE(first, nullptr);
    // The same pointer as a search in that one package gives, so the result is the live object and
    // is valid only while its package stays loaded.
    EXPECT_EQ(first, FEFindObject(gFEngine->FindActive("UI_A.fng"), FEHashUpper("FIRST")));
    const FEObject *found = FEngFindObjectAnywhere(FEHashUpper("INNER"));
    ASSERT_NE(found, nullptr) << "inside a group of another package";
    EXPECT_EQ(found, FEFindObject(gFEngine->FindActive("UI_B.fng"), FEHashUpper("INNER")));
    EXPECT_EQ(FEngFindObjectAnywhere(FEHashUpper("NONE")), nullptr);
    FEngPopPackage("UI_B.fng");
    EXPECT_EQ(FEngFindObjectAnywhere(FEHashUpper("INNER")), nullptr) << "gone with its package";
}

TEST_F(PackageFiles, PlacedObjectsLoadWhereTheyWereDescribedWithTheirButtonsInOrder)
{
    FEngPackageDesc p = FEngTestPackage("UI_Placed.fng");
    p.Objects.push_back(FEngPlacedObject(FE_OBJECT_IMAGE, 1, "PICTURE", 10, 20, 30, 40, {"Init", "Highlight"}));
    p.Objects.push_back(FEngPlacedObject(FE_OBJECT_STRING, 2, "LABEL", 10, 20, 30, 40, {"Init"}, true));
    p.Objects.push_back(FEngPlacedObject(FE_OBJECT_IMAGE, 3, "OK", 0, 0, 8, 8, {}, true));
    // Counts the objects made as buttons, here LABEL and OK, so that the declared number agrees
    // with the flags. A package whose count is too small is refused.
    FEngCountButtons(p);
    EXPECT_EQ(p.Buttons, 2);
    Files.Add(p);
    ASSERT_TRUE(FEngPushPackage("UI_Placed.fng", nullptr, 1, nullptr));
    const FEPackage *package = gFEngine->FindActive("UI_Placed.fng");
    ASSERT_NE(package, nullptr);
    FEObject *picture = FEFindObject(package, FEHashUpper("PICTURE"));
    FEObject *label = FEFindObject(package, FEHashUpper("LABEL"));
    FEObject *ok = FEFindObject(package, FEHashUpper("OK"));
    ASSERT_TRUE(picture != nullptr && label != nullptr && ok != nullptr);

    // An image is placed by its centre, a String by its top-left.
    const float *at = picture->PropFloats(FE_PROP_POSITION, 3);
    // The rectangle was given as left 10, top 20, width 30 and height 40, so the centre is 10 + 30
    // / 2 = 25 and 20 + 40 / 2 = 40.
    EXPECT_EQ(at[0], 25.0f);
    EXPECT_EQ(at[1], 40.0f);
    at = label->PropFloats(FE_PROP_POSITION, 3);
    EXPECT_EQ(at[0], 10.0f);
    EXPECT_EQ(at[1], 20.0f);
    EXPECT_EQ(label->PropFloats(FE_PROP_SIZE, 3)[1], 40.0f);

    const FEScript *highlight = FEFindScript(picture, FEHashUpper("Highlight"));
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->Length, 100u);
    // Init is the script that runs after loading, even though the object has a Highlight script
    // too.
    EXPECT_EQ(picture->CurrentScript, FEFindScript(picture, FE_SCRIPT_INIT));
    EXPECT_EQ(ok->CurrentScript, nullptr) << "no scripts given, none made";

    // PICTURE comes first in the package but is no button, so it takes no slot: LABEL gets 0 and
    // OK gets 1.
    ASSERT_EQ(package->ButtonCount, 2u);
    EXPECT_EQ(package->Buttons[0], label);
    EXPECT_EQ(package->Buttons[1], ok);
    EXPECT_EQ(picture->Flags & FE_OBJ_BUTTON, 0u);
}

TEST_F(PackageFiles, ALibraryBuiltDuringALoadGetsNoScreenAndKeepsItsCount)
{
    FEngPackageDesc lib = FEngTestPackage("UI_Lib2.fng");
    lib.Objects.push_back(FEngTestImage(7, "SHARED", 10, 20, 1, 32, 32));
    Files.Add(lib);
    FEngPackageDesc user = FEngTestPackage("UI_User2.fng");
    // The library is named without any object that refers to it. Being listed is enough to have it
    // loaded and counted.
    user.Libraries = {"UI_Lib2.fng"};
    Files.Add(user);
    // Pushed rather than built directly, because it is the engine's own load that could give the
    // library a screen or overwrite its count with a stack position.
    ASSERT_TRUE(FEngPushPackage("UI_User2.fng", nullptr, 1, nullptr));
    FEPackage *library = gFEngine->FindLibraryPackage(FEHashUpper("UI_Lib2.fng"));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->StackIndex, 1);
    EXPECT_EQ(library->Data, nullptr);
}

} // namespace
