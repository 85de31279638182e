#pragma once
// The name record of a profile: 32 characters of name and the byte that says it was set. An
// empty name takes the player's default name in the current language.
#include <cstdint>

struct FEPlayerSettings;

const uint32_t PROFILE_NAME_DEFAULT_FIRST = 0xD87133BCu;
const uint32_t PROFILE_NAME_DEFAULT_SECOND = 0xD87133BDu;

class ProfileName
{
  public:
    explicit ProfileName(FEPlayerSettings &player);

    // A non-empty name is copied (at most 32 characters); an empty or missing one becomes the
    // language text of the first player's or the second player's default name (the fallback
    // text when the language has none). The name is marked set either way.
    void Set(const char *name, int firstPlayer);
    bool IsSet() const;

  private:
    FEPlayerSettings &Player;
};
