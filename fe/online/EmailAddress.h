#pragma once
// The client's check of an e-mail address typed into the account forms (the server checks again):
// 7 to 50 characters, one "@" not first, no "." first, neither last, and a "." after the "@" but
// not right after it. Null is not an address.
bool IsEmailAddressValid(const char *address);
