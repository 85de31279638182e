/*
 * Writes a given name or a default text into the player settings it refers to, which must outlive
 * this object.
 */
#include "feng/ProfileName.h"

#include "feng/FEDatabase.h"
#include "feng/text/LocalisedText.h"

#include <cstring>

static_assert(sizeof(FEPlayerSettings::Name) == 33, "32 characters and a terminator");

ProfileName::ProfileName(FEPlayerSettings &player) : Player(player) {}

void ProfileName::Set(const char *name, int firstPlayer)
{
    if (name != nullptr && name[0] != 0)
    {
        std::strncpy(Player.Name, name, sizeof(Player.Name) - 1);
        // strncpy adds no terminator when the name fills all 32 bytes: of 40 characters the first
        // 32 stay and this ends them.
        Player.Name[sizeof(Player.Name) - 1] = 0;
    }
    else
    {
        CopyLanguageString(Player.Name, (int)sizeof(Player.Name),
                           firstPlayer != 0 ? PROFILE_NAME_DEFAULT_FIRST : PROFILE_NAME_DEFAULT_SECOND);
    }
    Player.NameSet = 1;
}

bool ProfileName::IsSet() const
{
    return Player.NameSet != 0;
}
