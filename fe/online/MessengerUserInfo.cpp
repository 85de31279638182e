/*
 * Holds the shared selected user; a null name is stored as empty.
 */
#include "fe/online/MessengerUserInfo.h"

#include <cstdio>

MessengerUserInfo gSelectedUser = {};

void SetSelectedUserName(const char *name)
{
    std::snprintf(gSelectedUser.Name, sizeof(gSelectedUser.Name), "%s", name != nullptr ? name : "");
}
