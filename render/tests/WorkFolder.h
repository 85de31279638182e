#pragma once
// A fresh folder made the working directory for one test (files the renderer
// writes there, such as screenshots, go with it), and whole-file reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

struct WorkFolder
{
    char Folder[64] = "/tmp/vx-render-XXXXXX";
    char Previous[4096] = {};

    void Enter()
    {
        ASSERT_NE(getcwd(Previous, sizeof(Previous)), nullptr);
        ASSERT_NE(mkdtemp(Folder), nullptr);
        ASSERT_EQ(chdir(Folder), 0);
    }

    void Leave()
    {
        EXPECT_EQ(chdir(Previous), 0);
        EXPECT_EQ(std::system((std::string("rm -rf ") + Folder).c_str()), 0);
    }

    // The file's bytes; empty when it cannot be read.
    static std::vector<uint8_t> Read(const char *name)
    {
        std::vector<uint8_t> bytes;
        FILE *f = std::fopen(name, "rb");
        if (f == nullptr) return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
        std::fclose(f);
        return bytes;
    }
};
