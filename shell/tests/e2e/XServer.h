#pragma once
// A virtual X display (Xvfb) for the end-to-end tests of a person playing in
// the game's window, and the X client (xdotool) that presses keys in it. Both
// programs come with scripts/setup.sh.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/Process.h"

// The full path of a program found on PATH; empty when it is not there.
inline std::string FindOnPath(const char *program)
{
    const char *path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= folders.size())
    {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(at, end - at) + "/" + program;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0) return candidate;
        at = end + 1;
    }
    return "";
}

// Runs a program to its end (bounded) with its output into outputPath; its exit code, -1 when it
// did not start or end.
inline int RunToolToEnd(const std::string &program, const std::vector<std::string> &args, const std::string &outputPath,
                        int boundMs = 20000)
{
    std::vector<std::string> words = {program};
    for (const std::string &a : args) words.push_back(a);
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    PlatformProcessId pid = -1;
    if (!PlatformSpawnProcess(program.c_str(), argv.data(), nullptr, outputPath.c_str(), nullptr, &pid)) return -1;
    int code = -1;
    if (!PlatformWaitProcess(pid, boundMs, &code))
    {
        PlatformSignalProcess(pid, true);
        PlatformWaitProcess(pid, 2000, &code);
        return -1;
    }
    return code;
}

// An Xvfb server on a free display number, stopped when the object goes. While it runs this
// process's DISPLAY names it (so the programs this test starts draw there) and SDL_VIDEODRIVER
// and WAYLAND_DISPLAY are unset; the old values come back when it goes.
class XServer
{
  public:
    // Starts the server and waits until it takes clients; false (with the reason) when it cannot.
    bool Start(const std::string &logFolder, std::string *why)
    {
        Xvfb = FindOnPath("Xvfb");
        Xdotool = FindOnPath("xdotool");
        if (Xvfb.empty() || Xdotool.empty())
        {
            *why = "Xvfb or xdotool is not installed (bash scripts/setup.sh installs them)";
            return false;
        }
        Log = logFolder + "/xvfb.txt";
        for (int number = 90; number < 130 && Pid <= 0; number++)
        {
            struct stat info;
            if (stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &info) == 0) continue;
            const std::string display = ":" + std::to_string(number);
            std::vector<std::string> words = {Xvfb, display, "-screen", "0", "800x600x24", "-nolisten", "tcp",
                                              "-noreset"};
            std::vector<char *> argv;
            for (std::string &w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            PlatformProcessId pid = -1;
            if (!PlatformSpawnProcess(Xvfb.c_str(), argv.data(), nullptr, Log.c_str(), nullptr, &pid)) continue;
            Remember("DISPLAY", display.c_str());
            Remember("SDL_VIDEODRIVER", nullptr);
            Remember("WAYLAND_DISPLAY", nullptr);
            // Ready once a client can ask it its size; an Xvfb that ended (the number taken) is passed over.
            for (int i = 0; i < 100; i++)
            {
                int code = -1;
                if (PlatformWaitProcess(pid, 0, &code)) break;
                if (RunToolToEnd(Xdotool, {"getdisplaygeometry"}, logFolder + "/xprobe.txt", 5000) == 0)
                {
                    Pid = pid;
                    Display = display;
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            PlatformSignalProcess(pid, true);
            PlatformWaitProcess(pid, 2000, nullptr);
            Restore();
        }
        *why = "no Xvfb display could be started";
        return false;
    }

    ~XServer()
    {
        if (Pid > 0)
        {
            PlatformSignalProcess(Pid, false);
            if (!PlatformWaitProcess(Pid, 5000, nullptr))
            {
                PlatformSignalProcess(Pid, true);
                PlatformWaitProcess(Pid, 2000, nullptr);
            }
        }
        Restore();
    }

    // Runs xdotool with the words; its exit code (-1: did not run or end).
    int Xdo(const std::vector<std::string> &args, std::string *out = nullptr) const
    {
        const std::string path = Log + ".xdotool";
        const int code = RunToolToEnd(Xdotool, args, path);
        if (out != nullptr)
        {
            out->clear();
            if (FILE *f = std::fopen(path.c_str(), "rb"))
            {
                char buffer[512];
                size_t n;
                while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out->append(buffer, n);
                std::fclose(f);
            }
        }
        return code;
    }

    std::string Display;

  private:
    struct Saved
    {
        std::string Name;
        bool Had;
        std::string Value;
    };

    void Remember(const char *name, const char *value)
    {
        const char *old = std::getenv(name);
        SavedValues.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    void Restore()
    {
        for (auto it = SavedValues.rbegin(); it != SavedValues.rend(); ++it)
        {
            if (it->Had)
                setenv(it->Name.c_str(), it->Value.c_str(), 1);
            else
                unsetenv(it->Name.c_str());
        }
        SavedValues.clear();
    }

    std::string Xvfb, Xdotool, Log;
    PlatformProcessId Pid = -1;
    std::vector<Saved> SavedValues;
};
