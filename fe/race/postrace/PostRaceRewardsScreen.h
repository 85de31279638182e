#pragma once
// The rewards screen of "UI_PostRaceReward.fng": two of the career's values and the first player's
// name; accept walks on to the next post-race package, back goes one package back.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

#define POSTRACE_REWARD_PACKAGE "UI_PostRaceReward.fng"

struct CareerRewardValues;

enum
{
    REWARD_TEXT_OBJECTS = 3,
    REWARD_TEXT_BYTES = 40,
};

// The text objects, in the order of their texts: the two values, then the name.
extern const char *const gRewardTextObjects[REWARD_TEXT_OBJECTS];

// The three texts: the first value to the nearest integer (0 when it is no number or beyond an
// integer), the second as it is, the name ("" for none, at most 32 characters).
void PostRaceRewardTexts(const CareerRewardValues &values, const char *name,
                         char out[REWARD_TEXT_OBJECTS][REWARD_TEXT_BYTES]);

class PostRaceRewardsScreen : public MenuScreen
{
  public:
    explicit PostRaceRewardsScreen(const FEScreenCreateData *data);
    ~PostRaceRewardsScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

MenuScreen *CreatePostRaceRewardsScreen(const FEScreenCreateData *data);
