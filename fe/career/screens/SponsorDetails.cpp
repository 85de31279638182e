/*
 * Fills a sponsor's panel from its record and the language strings. Init must run first: it stores
 * the owning screen and sets up the scrolling description with its scroll bar. Show then builds
 * texture and label hashes from the sponsor's name and writes the fields. Without an owner or a
 * sponsor it leaves the panel untouched.
 */
#include "fe/career/screens/SponsorDetails.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/text/LocalisedText.h"
#include "render/packs/TextureInfo.h"

const char *GetSponsorName(const SponsorRecord *sponsor)
{
    const char *name = sponsor != nullptr ? GetCareerString(sponsor->NameOffset) : nullptr;
    // Callers put the name into format strings, so a missing sponsor or name becomes empty text
    // instead of null.
    return name != nullptr ? name : "";
}

int ConvertSponsorDetails(const char *text, wchar16 out[SPONSOR_DETAILS_MAX_CHARS + 1])
{
    out[0] = 0;
    // Null text gives an empty result and length 0, which clears an earlier description.
    if (text == nullptr)
        return 0;
    ConvertTextToFE(out, SPONSOR_DETAILS_MAX_CHARS + 1, text);
    int n = 0;
    // The bound keeps the count within the buffer even if no terminator is found.
    while (n < SPONSOR_DETAILS_MAX_CHARS && out[n] != 0)
        n++;
    return n;
}

void SponsorDetails::Init(MenuScreen *owner)
{
    Owner = owner;
    const char *package = owner->PackageName;
    FEObject *first = FEngFindStringByName(package, "TERMS_1");
    // The first line, TERMS_1, supplies the font and width for all the lines.
    const FEFont *font = first != nullptr ? FEngFindFont(first->ResourceHandle) : nullptr;
    Text.Init(owner, FEngGetStringBoxWidth(first), SPONSOR_DETAILS_LINES, "TERMS_%d", font);
    Text.ReserveBuffer(SPONSOR_DETAILS_BUFFER);
    ScrollBar.Init(package, "SideScroll", true, false, false);
    // Both are members of this object, so the pointer lives as long as the text that uses it.
    Text.ScrollBar = &ScrollBar;
}

// The panel of a sponsor: logo, name, description, the signing bonus, the stage's first ZEZ
// reward, the pay per sponsor race and the information line.
void SponsorDetails::Show(const SponsorRecord *sponsor)
{
    if (Owner == nullptr || sponsor == nullptr)
        return;
    const char *package = Owner->PackageName;
    const char *name = GetSponsorName(sponsor);
    FEngSetScriptHash(package, SPONSOR_OBJ_LOGO, bStringHash("SHOW"), true);
    const uint32_t logo = FEHashUpperFormat("DECAL_ICON_%s", name);
    // If the logo texture is not found, the image already set stays.
    if (eFindTextureInfo(logo, 0, 0) != nullptr)
        FEngSetImageTextureHash(package, SPONSOR_OBJ_LOGO, logo);
    FEngPrintf(package, SPONSOR_OBJ_NAME, "%s", GetLanguageString(FEHashFormat("SPONSOR_%s", name)));

    // Static, so the text remains valid after the return; each Show overwrites it, for every
    // panel.
    static wchar16 text[SPONSOR_DETAILS_MAX_CHARS + 1];
    ConvertSponsorDetails(FindLanguageString(FEHashFormat("SPONSOR_DETAILS_%s", name)), text);
    Text.SetText(text);

    FEngPrintf(package, SPONSOR_OBJ_BONUS, "%d", (int)sponsor->SigningBonus);
    // This comes from the current stage, so it is the same for each sponsor shown.
    FEngPrintf(package, SPONSOR_OBJ_ZEZ_REWARD, "%d", TheCareerSaveData.GetStageZEZReward(TheCareerSaveData.CurrentStage));
    FEngPrintf(package, SPONSOR_OBJ_RACE_PAY, "%d", (int)sponsor->RacePay);
    FEngSetStringLabel(package, SPONSOR_OBJ_INFO, FEHashFormat("SPONSOR_INFO_%s", name));
}
