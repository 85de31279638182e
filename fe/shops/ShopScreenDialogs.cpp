/*
 * Wrappers that open the shop screens' dialogs and play their sounds. The notice and the question
 * fill in the buttons and answers, then go through ShowShopDialog, which turns the language label
 * into text before showing it.
 */
#include "fe/shops/ShopScreenDialogs.h"

#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"

void ShowShopDialog(const char *parent, const char *dialogPackage, int buttons, const uint32_t *labels,
                    const uint32_t *messages, uint32_t backMessage, bool backAllowed, uint32_t textLabel)
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, textLabel);
    FEShowDialogText(parent, dialogPackage, buttons, backAllowed, labels, messages, backMessage, 0, text);
}

void ShowShopNotice(const char *parent, uint32_t textLabel, uint32_t message)
{
    const uint32_t labels[1] = {FE_LABEL_OK};
    const uint32_t messages[1] = {message};
    // The message doubles as the back answer, so OK and back reach the parent alike.
    ShowShopDialog(parent, "GenericDialog_SMALL.fng", 1, labels, messages, message, true, textLabel);
}

void ShowShopQuestion(const char *parent, uint32_t textLabel, uint32_t yes, uint32_t no)
{
    const uint32_t labels[2] = {FE_LABEL_YES, FE_LABEL_NO};
    const uint32_t messages[2] = {yes, no};
    // Backing out sends `no`, so only an explicit yes can confirm.
    ShowShopDialog(parent, "GenericDialog_SMALL.fng", 2, labels, messages, no, true, textLabel);
}

void PlayShopScreenSound(int event, int scheme)
{
    FEPlaySoundId(FEngGetSoundId(event, scheme));
}
