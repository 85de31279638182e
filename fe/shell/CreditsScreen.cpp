#include "fe/shell/CreditsScreen.h"

#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngRender.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/FESounds.h"
#include "feng/text/LocalisedText.h"

CreditsScreen::CreditsScreen(const FEScreenCreateData *data) : MenuScreen(data) {}

CreditsScreen::~CreditsScreen()
{
    DeleteFinished();
    Text.Free();
}

void CreditsScreen::Start()
{
    BuildCreditsFileName(FileName, (int)sizeof(FileName), GetCurrentLanguage() < 0 ? 0 : GetCurrentLanguage(),
                         gShellScreenLinks.Territory(), gShellScreenLinks.SecondTerritory());
    if (Text.Load(FileName))
        Text.Wrap(CREDITS_WRAP_WIDTH);
    // The template must be a String: without one the line requests make nothing.
    Template = FEngFindString(PackageName, FEHashUpper("CreditsArea"));
    if (Template == nullptr)
        SysPrint(PRINT_CH_ALERT, "Credits: %s has no String \"CreditsArea\": nothing rolls\n", PackageName);
    Rolling = 1;
}

void CreditsScreen::RollNextLine(FEPackage *package)
{
    if (!Rolling || Template == nullptr || package == nullptr)
        return;
    const wchar16 *line = Text.Next();
    if (line == nullptr)
        line = Text.First();
    if (line == nullptr)
        return;
    FEObject *roll = FECloneObject(Template, true);
    if (roll == nullptr)
        return;
    CopyObjectData(roll, Template);
    roll->NameHash = Template->NameHash; // found as the template is, after it
    roll->GUID = Template->GUID;
    FEngSetObjectText(roll, line);
    FEngShowObject(roll);
    FEngSetObjectScript(roll, "RollCredit", true);
    FEAddObjectToPackage(package, roll);
    LinesRolled++;
}

void CreditsScreen::DeleteFinished()
{
    FEPackage *package = FEngFindPackage(PackageName);
    for (int i = 0; i < FinishedCount; i++)
    {
        FEObject *roll = Finished[i];
        // A roll that is no longer in the package went with it.
        if (package == nullptr || !FERemoveObjectFromPackage(package, roll))
            continue;
        if (gFEngine != nullptr)
            gFEngine->ForgetObject(roll);
        FEngReleaseRenderObject(roll);
        FEDestroyObject(roll);
    }
    FinishedCount = 0;
}

void CreditsScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *package)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        Start();
        break;
    case CREDITS_MESSAGE_LINE_REQUEST:
        RollNextLine(package != nullptr ? package : FEngFindPackage(PackageName));
        break;
    case CREDITS_MESSAGE_ROLL_FINISHED:
        if (object != nullptr && object != Template && FinishedCount < (int)CREDITS_FINISHED_ROLLS)
        {
            bool held = false;
            for (int i = 0; i < FinishedCount; i++)
                held = held || Finished[i] == object;
            if (!held)
                Finished[FinishedCount++] = object;
        }
        break;
    case FE_MESSAGE_TICK:
        DeleteFinished();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        Text.Free();
        Rolling = 0;
        DeleteFinished();
        break;
    case FE_PAD_BACK:
        FEngSwitchPackage(PackageName, CREDITS_RETURN_PACKAGE, nullptr);
        break;
    default:
        break;
    }
}

int CreditsScreen::GetSoundEvent(uint32_t message, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return message == FE_PAD_BACK ? suggested : FE_SOUND_NONE;
}

MenuScreen *CreateCreditsScreen(const FEScreenCreateData *data)
{
    return new CreditsScreen(data);
}
