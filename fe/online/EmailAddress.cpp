/*
 * Finds the at sign and the last dot in one pass over a typed address and judges the address by
 * their positions.
 */
#include "fe/online/EmailAddress.h"

#include <cstring>

bool IsEmailAddressValid(const char *address)
{
    if (address == nullptr)
        return false;
    const int length = (int)std::strlen(address);
    if (length < 7 || length > 50)
        return false;
    int at = -1, dot = -1;
    for (int i = 0; i < length; i++)
    {
        const char c = address[i];
        if (c == '@')
        {
            if (at >= 0 || i == 0 || i == length - 1)
                return false;
            at = i;
        }
        else if (c == '.')
        {
            if (i == 0 || i == length - 1)
                return false;
            dot = i;
        }
    }
    return at >= 0 && dot > at + 1;
}
