// A fresh folder under /tmp for a test, removed with everything in it when the
// test is done. Its name holds a tag, this process's id and a count, so tests
// running in parallel processes, and several folders of one test, never share
// one. Files are written through the data tools' file writer.
#pragma once

#include "platform/Process.h"
#include "tools/BundleWriter.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct TempFolder
{
    std::string Root;

    TempFolder() = default;
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder() { Remove(); }

    // Makes the folder, empty: a stale one of the same name (left by an
    // earlier process with this id) is cleared first.
    bool Make(const char *tag)
    {
        static std::atomic<int> sCount{0};
        Remove();
        Root = std::string("/tmp/vx") + tag + "-" + std::to_string(PlatformCurrentProcessId()) + "-" +
               std::to_string(sCount++);
        std::error_code error;
        std::filesystem::remove_all(Root, error);
        return std::filesystem::create_directories(Root, error);
    }

    // Removes the folder and everything in it.
    void Remove()
    {
        if (Root.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(Root, error);
        Root.clear();
    }

    std::string Path(const std::string &name) const { return Root + "/" + name; }

    // Writes a file at a path below the folder ('/' between folders), making its folders.
    bool Write(const std::string &name, const void *data, size_t size) const
    {
        return WriteBytesToFile(Path(name), data, size);
    }
    bool Write(const std::string &name, const std::vector<uint8_t> &bytes) const
    {
        return Write(name, bytes.data(), bytes.size());
    }

    // A file's bytes; empty when it cannot be read.
    std::vector<uint8_t> Read(const std::string &name) const
    {
        std::vector<uint8_t> bytes;
        FILE *file = std::fopen(Path(name).c_str(), "rb");
        if (file == nullptr)
            return bytes;
        int c;
        while ((c = std::fgetc(file)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(file);
        return bytes;
    }

    bool Exists(const std::string &name) const { return std::filesystem::exists(Path(name)); }
};
