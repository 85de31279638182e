#pragma once
// The messages of the online screens: the status dialog's buttons, the answers of the failure
// messages and the front end's own ones that the online screens react to.
#include <cstdint>

enum : uint32_t
{
    OL_WAIT_CANCEL = 0xCA4C311Bu,   // CANCEL of the wait dialog: ask the quit question
    OL_WAIT_RESUME = 0xCA4C3140u,   // NO or back of the quit question: the wait dialog again
    OL_ABANDON = 0x2C0E485Au,       // leave online play (each screen's own way)
    OL_RETRY = 0x73C044ECu,         // RETRY of a failure message: the status object restarts
    OL_RESTART = 0x6E57AA10u,       // back to the online main menu: restart, answered
    OL_STATUS_STOP = 0xCEA5EA10u,   // the connection is lost: the status object stops
    OL_LOGIN_FAILED = 0x904ACA43u,  // OK of a login failure: back to the login page
    OL_PERSONA_FAILED = 0xAA54BF29u,
    OL_PATCH_SITE = 0xA8DE4CD2u,    // OK of the newer-version message
    FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG = 0xD15C04ECu,
    FEMSG_DISCONNECT_DIALOG_DIMISSED_RECONNECTING = 0xD15504ECu,
    // The account form's own messages (the upper-case hashes of their names).
    OL_ACCOUNT_CONFIRM = 0x0C018F73u,  // OK of the account confirmation
    OL_ACCOUNT_ERROR_OK = 0x55A28428u,
    OL_ACCOUNT_CREATED = 0x125B9BFDu,
    OL_ACCOUNT_CONFIRM_CANCEL = 0xB4623F67u, // ignored
    OL_PERSONA_DELETE_ASK = 0x347820BAu,
    OL_JOIN_WITH_PASSWORD = 0x08905384u,
    FE_TEXT_ENTRY_DONE = 0xDA5B8712u,
    FE_TEXT_ENTRY_CANCEL = 0xC9D30688u,
    FE_REBUILD_ROWS = 0xAF0BBD92u,
    FE_REFRESH_ROWS = 0x92B703B5u,
    FE_DIALOG_OK = 0x34DC1BECu,
    FE_DATE_CLOSED = 0xDA52AF6Bu,
};

// Language texts of the status dialog.
enum : uint32_t
{
    OL_TEXT_WAIT = 0x0023E142u,
    OL_TEXT_QUIT_QUESTION = 0xD857CE14u,
    OL_TEXT_CONNECT_FAILED = 0x5A6F817Fu,
    OL_TEXT_AUX_INFO_FAILED = 0x82159A60u,
    OL_TEXT_RETRY_QUESTION = 0xA3F55E1Fu,
    OL_TEXT_PERSONA_FAILED = 0xC04643B0u,
    OL_TEXT_LOGIN_OTHER = 0x106AE8C8u,
    OL_LABEL_RETRY = 0x039DF715u,
    OL_TEXT_REQUIRED = 0xBB298A80u,
    OL_TEXT_LOGGING_IN = 0x144849C1u,
};
