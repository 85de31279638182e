#pragma once
// The render options pinned for the GL runs (shell/tests/data), written into the program's home with
// one of its switches set as a run asks: the demo race's file (options chosen for the references of
// the race's scenery) and the default level's (the options a first run on the reference machine
// saves: level 2, its processor of 2.1 GHz timed and no adapter the table knows).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Writes the pinned settings file (a name in the test data) under base with the switch "name=1" set
// to on or off; false when the pinned file has no such switch on.
inline bool WritePinnedRenderSettings(const std::string &base, const char *file, const char *name, bool on)
{
    std::ifstream in(std::string(VX_SHELL_TEST_DATA) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string set = std::string(name) + "=1";
    const size_t at = s.find(set);
    if (at == std::string::npos) return false;
    if (!on) s.replace(at, set.size(), std::string(name) + "=0");
    std::filesystem::create_directories(base + "/config/vexorun");
    std::ofstream(base + "/config/vexorun/settings.ini", std::ios::trunc) << s;
    return true;
}

// Writes the pinned settings file under base with the option "name" set to a value; false when the
// pinned file has no such option.
inline bool WritePinnedRenderSetting(const std::string &base, const char *file, const char *name, int value)
{
    std::ifstream in(std::string(VX_SHELL_TEST_DATA) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = "\n" + text.str();
    const std::string key = "\n" + std::string(name) + "=";
    const size_t at = s.find(key);
    if (at == std::string::npos) return false;
    const size_t from = at + key.size(), end = s.find('\n', from);
    s.replace(from, (end == std::string::npos ? s.size() : end) - from, std::to_string(value));
    std::filesystem::create_directories(base + "/config/vexorun");
    std::ofstream(base + "/config/vexorun/settings.ini", std::ios::trunc) << s.substr(1);
    return true;
}

// The demo race's pinned settings.
inline bool WriteDemoRaceRenderSettings(const std::string &base, const char *name, bool on)
{
    return WritePinnedRenderSettings(base, "demorace-render-settings.ini", name, on);
}

// The default level's pinned settings.
inline bool WriteDefaultLevelRenderSettings(const std::string &base, const char *name, bool on)
{
    return WritePinnedRenderSettings(base, "defaultlevel-render-settings.ini", name, on);
}

inline bool WriteDefaultLevelRenderSetting(const std::string &base, const char *name, int value)
{
    return WritePinnedRenderSetting(base, "defaultlevel-render-settings.ini", name, value);
}
