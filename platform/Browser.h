// Opens a web page in the user's default browser.
#pragma once

// Starts the desktop's opener ("xdg-open") on an http or https address,
// without a shell; false when the address is refused or nothing can start.
bool PlatformOpenWebPage(const char *address);
