#pragma once
// Starts the built program the way a player would: from a generated demo data
// folder as its working directory, with its settings and saves kept in a
// temporary home instead of the real one.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/core/tests/TempFolder.h"
#include "platform/Process.h"
#include "tools/DemoData.h"

// How many times longer a run of the program may take in a sanitizer build,
// whose address and undefined-behaviour checks slow the game several times over.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kSanitizerSlowdown = 5;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif

inline std::string ReadProgramOutput(const std::string &path);

struct ProgramRunner
{
    TempFolder Folder; // removed with everything below when the runner goes
    std::string Base;  // the temporary folder holding everything below
    std::string Data;  // the demo data set, the program's working directory

    // Writes the demo data set under a fresh temporary folder (into the given
    // folder below it); false when it cannot.
    bool Prepare(const char *tag, const std::string &dataFolder = "data")
    {
        if (!Folder.Make(tag)) return false;
        Base = Folder.Root;
        Data = Base + "/" + dataFolder;
        return WriteDemoData(Data.c_str()) > 0;
    }

    // Starts the program in the data folder with extra environment entries (no
    // other VX_ entry passes, and VX_TRACE=all unless given); its standard
    // output and error go to outputPath.
    // The process id, or -1 when it could not be started.
    PlatformProcessId Start(const std::vector<std::string> &extraEnv, const std::string &outputPath) const
    {
        return StartProgram(VX_PROGRAM_PATH, Base, Data, extraEnv, outputPath);
    }

    // Runs the program to its end with the environment entries; its output
    // goes to Base/<tag>.txt and comes back in *out. False when it did not end
    // within the bound and was killed: the bound only keeps a program that
    // never ends from hanging a test (boundMs, 4 minutes unless given).
    bool RunToEnd(const std::vector<std::string> &env, const char *tag, int *code, std::string *out,
                  int boundMs = 240000) const
    {
        return RunProgramToEnd(VX_PROGRAM_PATH, env, tag, code, out, boundMs);
    }

    // The same for another program built for the tests (the program's code with its own main).
    bool RunProgramToEnd(const std::string &program, const std::vector<std::string> &env, const char *tag, int *code,
                         std::string *out, int boundMs = 240000) const
    {
        const std::string path = Base + "/" + tag + ".txt";
        const PlatformProcessId pid = StartProgram(program, Base, Data, env, path);
        *code = -1;
        out->clear();
        if (pid <= 0) return false;
        if (!PlatformWaitProcess(pid, boundMs * kSanitizerSlowdown, code))
        {
            PlatformSignalProcess(pid, true);
            PlatformWaitProcess(pid, 2000, code);
            return false;
        }
        *out = ReadProgramOutput(path);
        return true;
    }

    // The same for a program at another path (a copy of the program): its
    // settings and saves under base, data as its working directory. With a
    // launcher (a program and its words, such as "setpriv" and its options) the
    // launcher starts the program. The arguments follow the program's name.
    static PlatformProcessId StartProgram(const std::string &path, const std::string &base, const std::string &data,
                                          const std::vector<std::string> &extraEnv, const std::string &outputPath,
                                          const std::vector<std::string> &launcher = {},
                                          const std::vector<std::string> &arguments = {})
    {
        std::vector<std::string> env;
        for (char *const *e = PlatformProcessEnvironment(); *e != nullptr; e++)
        {
            if (std::strncmp(*e, "VX_", 3) == 0 || std::strncmp(*e, "XDG_CONFIG_HOME=", 16) == 0 ||
                std::strncmp(*e, "XDG_DATA_HOME=", 14) == 0)
                continue;
            env.emplace_back(*e);
        }
        env.push_back("XDG_CONFIG_HOME=" + base + "/config");
        env.push_back("XDG_DATA_HOME=" + base + "/home");
        // The tests read what the program traces (the HUD's texts, the screens' steps, the game
        // flow and its loads), which a run prints only when asked; an entry of their own wins.
        bool traceGiven = false;
        for (const std::string &e : extraEnv) traceGiven = traceGiven || e.rfind("VX_TRACE=", 0) == 0;
        if (!traceGiven) env.push_back("VX_TRACE=all");
        for (const std::string &e : extraEnv) env.push_back(e);
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        std::vector<std::string> words = launcher;
        words.push_back(launcher.empty() ? path.substr(path.rfind('/') + 1) : path);
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        for (std::string &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const std::string program = launcher.empty() ? path : launcher[0];
        PlatformProcessId pid = -1;
        PlatformSpawnProcess(program.c_str(), argv.data(), envp.data(), outputPath.c_str(), data.c_str(), &pid);
        return pid;
    }
};

inline std::string ReadProgramOutput(const std::string &path)
{
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}
