#pragma once
// The demo race's render options pinned for the GL runs (shell/tests/data), written into the
// program's home with one of its switches set as a run asks.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Writes the pinned settings under base with the switch "name=1" set to on or off; false when the
// pinned file has no such switch on.
inline bool WriteDemoRaceRenderSettings(const std::string &base, const char *name, bool on)
{
    std::ifstream in(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini");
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
