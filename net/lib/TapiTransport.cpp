#include "net/lib/CommTransport.h"

// The modem kind places and answers calls through a telephony service that
// this system does not carry, so there is never a modem to offer: the
// connection utility leaves the kind out when its constructor answers null.
CommTransport *TapiTransportCreate(int, int, int)
{
    return nullptr;
}
