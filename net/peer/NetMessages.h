#pragma once
// The catalogue of in-race peer messages. Every message is a bit-packed
// record that starts with its 8-bit id; the name's prefix tells the delivery
// (R reliable, U unreliable) and the direction (SC host to client, CS client
// to host, BI both ways).
#include <cstdint>

enum NetMessageType
{
    NET_R_SC_WELCOME = 0,
    NET_R_BI_CARDESCRIPTION = 1,
    NET_U_BI_CARSPAM = 2,
    NET_U_CS_CLOCKSYNC = 3,
    NET_U_SC_CARSPAMCLOCKSYNC = 4,
    NET_U_BI_SCORE = 5,
    NET_U_SC_SYNCANIMATION = 6,
    NET_R_BI_DRIVERFINISH = 7,
    NET_R_BI_KEEPALIVE = 8,
    NET_R_CS_CLIENTQUIT = 9,
    NET_R_SC_SERVERQUIT = 10,
    NET_R_SC_CLIENTLEFT = 11,
    NET_R_CS_CSTATECHANGE = 12,
    NET_R_SC_SSTATECHANGE = 13,
    NET_R_BI_DATACRC = 14,
    NET_R_SC_GETAWAYLEADER = 15,
    NET_R_SC_GETAWAYLOST = 16,
    NET_R_SC_RESTARTLOAD = 17,
    NET_MESSAGE_TYPES = 18,
};

enum
{
    // A message buffer: the largest record a message or a reassembled record holds.
    NET_MESSAGE_BYTES = 1024,
};

// The catalogue name of an id, "Unknown" for any other value.
const char *NetMessageName(int id);
