#pragma once
// The internet-connection page, first page of the login flow: it opens the network library and
// moves the flow on to the login page once; while the sequence is back at its first step it
// shows the kind of connection the network library reports.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

// Texts of the page's header.
enum : uint32_t
{
    OL_TEXT_ISP_CONNECTING = 0xD5344356u,
    OL_TEXT_ISP_BROADBAND = 0x69A8BC54u, // connection type 16
    OL_TEXT_ISP_OTHER = 0x1DB81DB6u,
};

class UIISPConnect : public MenuScreen
{
  public:
    explicit UIISPConnect(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    void Tick();

    int32_t ConnectionType = 1;
    uint8_t Leaving = 0;
};

MenuScreen *CreateUIISPConnect(const FEScreenCreateData *data);
