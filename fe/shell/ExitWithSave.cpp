#include "fe/shell/ExitWithSave.h"

#include "base/core/SysTrace.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/MemcardOperation.h"

void ReturnToMainMenuWithSave(const char *package)
{
    if (TheFEDatabase.Changed)
        StartMemcardOperation(package, EXIT_MAIN_MENU_PACKAGE, EXIT_SAVE_THEN_SWITCH, nullptr, nullptr, 0, 0);
    else
        FEngSwitchPackage(package, EXIT_MAIN_MENU_PACKAGE, nullptr);
    TheFEDatabase.Changed = 0;
}

void LeaveOptionsWithSave(const char *package)
{
    const uint8_t inUse = TheFEDatabase.Profiles[0].ProfileInUse();
    // The comparison frees the snapshot; a profile not in use is never saved.
    const bool changed = TheFEDatabase.IsChangedSinceSnapshot();
    const bool save = inUse != 0 && (changed || inUse != gFEOptionsEntry.ProfileInUse);
    TheFEDatabase.FreeSaveSnapshot();
    const char *back = gFEOptionsEntry.ReturnPackage;
    gFEOptionsEntry.ReturnPackage = nullptr;
    SysTracePrint(SYS_TRACE_FE, "OPTIONS: left%s\n", save ? " with a save" : "");
    if (back != nullptr)
    {
        if (save)
            StartMemcardOperation(package, back, EXIT_OPTIONS_SAVE_THEN_SWITCH, nullptr, nullptr, 0, 0);
        else
            FEngSwitchPackage(package, back, nullptr);
        return;
    }
    // Opened over the package to come back to: save where the options stand, then go.
    if (save)
        StartMemcardOperation(package, package, (EXIT_OPTIONS_SAVE_THEN_SWITCH & ~MEMCARD_FINISH_MASK) |
                                                    MEMCARD_FINISH_STAY, nullptr, nullptr, 0, 0);
    FEngPopPackage(package);
}
