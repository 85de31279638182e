// The settings store that stands in for the registry: one text file in the
// user's configuration folder ($XDG_CONFIG_HOME, else ~/.config, under
// "vexorun/settings.ini") holding keys of the local-machine and current-user
// roots as sections of "name=value" lines. Key and value names match without
// regard to case, as in the registry. The international keys of the current
// user ("Control Panel\International" and its "Geo" subkey) are answered from
// the POSIX locale (LC_ALL, else LANG) when the file does not hold them.
#pragma once

enum PlatformSettingsRoot
{
    PLATFORM_SETTINGS_LOCAL_MACHINE = 0,
    PLATFORM_SETTINGS_CURRENT_USER = 1,
};

// True when the key holds at least one value (or is answered from the locale).
bool PlatformSettingsKeyExists(PlatformSettingsRoot root, const char *key);
// Copies a value as text; false when it is missing or does not fit.
bool PlatformSettingsRead(PlatformSettingsRoot root, const char *key, const char *value, char *out, int outSize);
// Writes (or replaces) a value; false when the file cannot be written.
bool PlatformSettingsWrite(PlatformSettingsRoot root, const char *key, const char *value, const char *text);
// Removes a value; true when it is gone afterwards.
bool PlatformSettingsDelete(PlatformSettingsRoot root, const char *key, const char *value);
// The path of the settings file; false when no configuration folder is known.
bool PlatformSettingsPath(char *out, int outSize);
