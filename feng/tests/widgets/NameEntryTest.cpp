// The profile screens' name entry: what opening it shows and starts (the language's text, or
// none in language 8, the fallback label), and the shared answer to its end.
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/tests/widgets/WidgetTestPackage.h"
#include "feng/widgets/NameEntry.h"
#include "feng/widgets/TextEntry.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Tests BeginNameEntry and NameEntryNotify, the two ends of a name entry that screens share. The
// fixture builds a package with the objects both functions touch, some found by name and some by a
// fixed hash, and keeps pointers to them. The first test opens an entry under different language
// tables and checks the objects, the owner's TextInput and the global gFETypedText. The second
// sends end messages straight to NameEntryNotify without opening an entry. Script starts are
// compared with a count taken just before, because the counts run on within a test.
const char *kPackage = "UI_NameEntryTest.fng";

class Owner : public MenuScreen
{
  public:
    using MenuScreen::MenuScreen;
    // Swallows what the entry sends to its owner, so the tests see only the work of the shared
    // functions.
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
};

struct NameEntry : ::testing::Test
{
    WidgetTestPackage Pkg{kPackage};
    FEScreenCreateData Data{kPackage, nullptr, 0, 0, nullptr};
    FEObject *Hint = nullptr, *Box = nullptr, *Field = nullptr, *Label = nullptr, *Button1 = nullptr,
             *Button2 = nullptr, *Name = nullptr, *Prompt = nullptr;

    // An object the game knows only by its hash.
    int ByHash(const char *name, uint32_t type, uint32_t hash)
    {
        const int index = Pkg.AddCentred(name, type, 0.0f, 0.0f, 200.0f, 20.0f);
        // The hash is replaced in the description, so this has to happen before Load builds the
        // objects from it.
        Pkg.Desc.Objects[index].NameHash = hash;
        return index;
    }
    void SetUp() override
    {
        const int hint = Pkg.String("HINT");
        const int box = Pkg.Image(NAME_ENTRY_GROUP);
        const int field = ByHash("FIELD", FE_OBJECT_STRING, NAME_ENTRY_STRING);
        const int label = ByHash("LABEL", FE_OBJECT_STRING, NAME_ENTRY_LABEL_OBJECT);
        const int button1 = ByHash("B1", FE_OBJECT_IMAGE, NAME_ENTRY_BUTTON1);
        const int button2 = ByHash("B2", FE_OBJECT_IMAGE, NAME_ENTRY_BUTTON2);
        const int name = Pkg.String("Player_Name");
        const int prompt = Pkg.String("PROMPT");
        ASSERT_NE(Pkg.Load(), nullptr);
        // The indexes are turned into pointers only now, since the objects come from the load.
        Hint = Pkg.At(hint);
        Box = Pkg.At(box);
        Field = Pkg.At(field);
        Label = Pkg.At(label);
        Button1 = Pkg.At(button1);
        Button2 = Pkg.At(button2);
        Name = Pkg.At(name);
        Prompt = Pkg.At(prompt);
    }
    void TearDown() override
    {
        // gFETypedText is global and would carry its text, active flag and target into the next
        // test.
        gFETypedText.Wipe();
        gFETypedText.Active = 0;
        gFETypedText.Target = nullptr;
    }
};

TEST_F(NameEntry, OpeningShowsTheBoxAndBeginsANameOfSevenCharacters)
{
    struct Case
    {
        bool LanguageHasTexts;
        int Language;
        const char *Initial;
        // In the last row the table holds only the fallback text, so the starting name becomes "?"
        // and the label takes the fallback hash. Language 8 starts empty although its table has
        // "DRIVER".
        uint32_t Label;
    } cases[] = {
        {true, 0, "DRIVER", NAME_ENTRY_LABEL_TEXT},
        {true, 8, "", NAME_ENTRY_LABEL_TEXT},
        {false, 2, "?", NAME_ENTRY_FALLBACK_TEXT},
    };
    for (const Case &c : cases)
    {
        LanguageDesc language;
        language.Strings = {{NAME_ENTRY_FALLBACK_TEXT, "?"}};
        if (c.LanguageHasTexts)
            language.Strings.insert(language.Strings.end(),
                                    {{NAME_ENTRY_INITIAL_TEXT, "DRIVER"}, {NAME_ENTRY_LABEL_TEXT, "ENTER NAME"}});
        LanguageTableFixture table(language);
        ASSERT_TRUE(table.Loaded());
        // The pass before left the hint hidden; without showing it again the check below would
        // hold even if nothing hid it.
        FEngShowObject(Hint);
        Owner owner(&Data);
        // The fades of both buttons are added up, so opening the entry has to raise the sum by 2.
        const int shown = Pkg.Starts(Box, "Show"), faded = Pkg.Starts(Button1, "FadeOut") + Pkg.Starts(Button2, "FadeOut");

        BeginNameEntry(&owner, Hint, c.Language);

        EXPECT_FALSE(FEngIsObjectVisible(Hint)) << "language " << c.Language;
        EXPECT_EQ(Pkg.Starts(Box, "Show"), shown + 1);
        EXPECT_EQ(Pkg.Starts(Button1, "FadeOut") + Pkg.Starts(Button2, "FadeOut"), faded + 2);
        EXPECT_EQ(Label->LabelHash, c.Label) << "language " << c.Language;
        ASSERT_NE(owner.TextInput, nullptr);
        EXPECT_EQ(owner.TextInput->String, Field);
        EXPECT_EQ(gFETypedText.Mode, FE_TEXT_MODE_NAME);
        EXPECT_EQ(gFETypedText.MaxLength, NAME_ENTRY_MAX_LENGTH);
        EXPECT_STREQ(gFETypedText.TypedText, c.Initial) << "language " << c.Language;
        // Ends the entry while the owner and the language table still exist, so that the next pass
        // begins a fresh one.
        owner.EndTextInput();
    }
}

TEST_F(NameEntry, EitherEndOfTheEntryPutsTheScreenBackAndNothingElseDoes)
{
    Owner owner(&Data);
    for (uint32_t message : {FE_MESSAGE_TEXT_ENTRY_DONE, FE_MESSAGE_TEXT_ENTRY_CANCEL})
    {
        // Both results are undone before each message, so the second message has to restore the
        // screen by itself and cannot pass on what the first one left.
        FEngHideObject(Name);
        Prompt->LabelHash = 0;
        const int hidden = Pkg.Starts(Box, "Hide");
        EXPECT_TRUE(NameEntryNotify(&owner, message, Name, Prompt));
        EXPECT_TRUE(FEngIsObjectVisible(Name));
        EXPECT_EQ(Pkg.Starts(Box, "Hide"), hidden + 1);
        EXPECT_EQ(Prompt->LabelHash, NAME_ENTRY_PROMPT_LABEL);
    }
    FEngHideObject(Name);
    Prompt->LabelHash = 0;
    const int hidden = Pkg.Starts(Box, "Hide");
    // A message that ends no entry returns false, which leaves it to the caller; the name stays
    // hidden, the prompt label stays 0 and the box starts no script "Hide".
    EXPECT_FALSE(NameEntryNotify(&owner, FE_MESSAGE_TICK, Name, Prompt));
    EXPECT_FALSE(FEngIsObjectVisible(Name));
    EXPECT_EQ(Pkg.Starts(Box, "Hide"), hidden);
    EXPECT_EQ(Prompt->LabelHash, 0u);
    // The name and prompt objects are optional: with both null the end of the entry is still
    // answered with true.
    EXPECT_TRUE(NameEntryNotify(&owner, FE_MESSAGE_TEXT_ENTRY_DONE, nullptr, nullptr)) << "a screen without the objects";
}

} // namespace
