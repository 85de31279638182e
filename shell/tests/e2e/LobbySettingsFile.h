#pragma once
// The settings file that sends a copy of the game to a lobby server program on this machine:
// "*localhost" (TLS) at the redirector, one above the port setting, trusting the authority file
// named (a path the game resolves from its data folder, or a full path).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/InstallSettings.h"

inline void WriteLobbySettings(const std::string &base, uint16_t redirector, const std::string &authority)
{
    std::filesystem::create_directories(base + "/config/vexorun");
    std::ofstream(base + "/config/vexorun/settings.ini", std::ios::trunc)
        << "[HKEY_LOCAL_MACHINE\\" << InstallSettingsKey << "]\n"
        << "LobbyHost=*localhost\n"
        << "LobbyPort=" << (int)redirector - 1 << "\n"
        << "LobbyCA=" << authority << "\n";
}
