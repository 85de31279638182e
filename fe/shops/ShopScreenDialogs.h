#pragma once
// The dialogs the shop screens open over their packages: the text is a language label, the
// buttons given by label and message (none to three), with or without a way back.
#include <cstdint>

enum : uint32_t
{
    SHOP_DIALOG_SMALL_BACK = 0x1FAB5998u, // the usual "no" and back answer
};

// A dialog over `parent` in `dialogPackage` ("" picks one by size).
void ShowShopDialog(const char *parent, const char *dialogPackage, int buttons, const uint32_t *labels,
                    const uint32_t *messages, uint32_t backMessage, bool backAllowed, uint32_t textLabel);
// The one-button OK dialog of "GenericDialog_SMALL.fng" that answers `message`, also on back.
void ShowShopNotice(const char *parent, uint32_t textLabel, uint32_t message);
// The yes / no dialog of "GenericDialog_SMALL.fng": yes answers `yes`, no and back `no`.
void ShowShopQuestion(const char *parent, uint32_t textLabel, uint32_t yes, uint32_t no);
// Plays an event of a sound scheme of the front end.
void PlayShopScreenSound(int event, int scheme);
