// The names of the in-race peer messages, used by the traffic statistics.
#include "net/peer/NetMessages.h"

// Turns a message id into its text by position, so the names must stay in the order of
// NetMessageType: entry 2 belongs to id 2.
static const char *const kNetMessageNames[NET_MESSAGE_TYPES] = {
    "R_SC_WELCOME",      "R_BI_CARDESCRIPTION", "U_BI_CARSPAM",      "U_CS_CLOCKSYNC",     "U_SC_CARSPAMCLOCKSYNC",
    "U_BI_SCORE",        "U_SC_SYNCANIMATION",  "R_BI_DRIVERFINISH", "R_BI_KEEPALIVE",     "R_CS_CLIENTQUIT",
    "R_SC_SERVERQUIT",   "R_SC_CLIENTLEFT",     "R_CS_CSTATECHANGE", "R_SC_SSTATECHANGE",  "R_BI_DATACRC",
    "R_SC_GETAWAYLEADER", "R_SC_GETAWAYLOST",   "R_SC_RESTARTLOAD",
};

const char *NetMessageName(int id)
{
    // The range is tested before indexing, so -1 and 18 give "Unknown".
    return id >= 0 && id < NET_MESSAGE_TYPES ? kNetMessageNames[id] : "Unknown";
}
