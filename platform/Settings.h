// The settings store that stands in for the registry: one text file in the
// user's configuration folder ($XDG_CONFIG_HOME, else ~/.config, under
// "vexorun/settings.ini") holding keys of the local-machine and current-user
// roots as sections of "name=value" lines. Key and value names match without
// regard to case, as in the registry. The international keys of the current
// user ("Control Panel\International" and its "Geo" subkey) are answered from
// the POSIX locale (LC_ALL, else LANG) when the file does not hold them.
// The path may be as long as the system allows.
#pragma once

enum
{
    // A settings file larger than this is refused (it holds a few dozen short lines).
    PLATFORM_SETTINGS_MAX_BYTES = 256 * 1024,
    PLATFORM_SETTINGS_PATH_LENGTH = 4096,
};

enum PlatformSettingsRoot
{
    PLATFORM_SETTINGS_LOCAL_MACHINE = 0,
    PLATFORM_SETTINGS_CURRENT_USER = 1,
};

// True when the key holds at least one value (or is answered from the locale).
bool PlatformSettingsKeyExists(PlatformSettingsRoot root, const char *key);
// Copies a value as text; false when it is missing or does not fit.
bool PlatformSettingsRead(PlatformSettingsRoot root, const char *key, const char *value, char *out, int outSize);
// Whether the user's nation (the "Geo" key's "Nation": 244 or 39), else the
// locale ("00000409", "00001009" or "00000C0C"), is in America; false when
// neither says so (a "Geo" key without a readable nation decides alone).
bool PlatformSettingsUserInAmerica();
// Writes (or replaces) a value; false when the file cannot be written.
bool PlatformSettingsWrite(PlatformSettingsRoot root, const char *key, const char *value, const char *text);
// Removes a value; true when it is gone afterwards.
bool PlatformSettingsDelete(PlatformSettingsRoot root, const char *key, const char *value);
// The path of the settings file; false when no configuration folder is known.
bool PlatformSettingsPath(char *out, int outSize);

// The file is read whole, once, and read again only when it has changed on
// disk. A settings file that is not a regular file (a FIFO, a device, a link
// to one) or is larger than PLATFORM_SETTINGS_MAX_BYTES is refused: reads see
// no values (the defaults hold), writes fail and leave it as it is.
// The refusal not yet reported, as a sentence naming the file (null when none);
// each refusal is given once. A write that fails (a read-only or full folder) is
// reported the same way, once until a write goes through again.
const char *PlatformSettingsTakeWarning();
// How many times the file's contents have been read (a statistic for tests).
int PlatformSettingsFileReads();
