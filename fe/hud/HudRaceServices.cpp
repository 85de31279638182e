/*
 * Keeps the shared HUD race counters and sends formatted HUD text to its print channel, which the
 * first print registers and switches on.
 */
#include "fe/hud/HudRaceServices.h"

#include <cstdarg>

#include "base/core/PrintChannels.h"

HudRaceServices TheHudRaceServices;

void HudPrint(const char *format, ...)
{
    static bool sRegistered;
    if (!sRegistered)
    {
        SysRegisterPrintChannel(HUD_PRINT_CHANNEL, "print_ch_hud");
        SysEnablePrintChannel(HUD_PRINT_CHANNEL, true);
        sRegistered = true;
    }
    va_list args;
    va_start(args, format);
    SysPrintChannel(HUD_PRINT_CHANNEL, format, args);
    va_end(args);
}
