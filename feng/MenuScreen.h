#pragma once
// The game side of a front-end package: a screen object created when its
// package becomes active and deleted when the package goes.

#include <cstdint>

// Message hash of the per-frame tick that every active screen receives.
#define FE_MESSAGE_TICK 0xC98356BAu

class MenuScreen
{
public:
    explicit MenuScreen(const char *packageName) : PackageName(packageName) {}
    virtual ~MenuScreen() {}
    // Receives every front-end message meant for the game.
    virtual void NotificationMessage(uint32_t message, uint32_t parameter) = 0;

    const char *PackageName;
};
