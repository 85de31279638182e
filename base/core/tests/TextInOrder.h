#pragma once
// Checks that a run's printed text holds the given texts one after another.

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each text must appear after the end of the one before it.
inline void ExpectInOrder(const std::string &text, const std::vector<std::string> &texts)
{
    size_t at = 0;
    for (const std::string &t : texts)
    {
        const size_t found = text.find(t, at);
        EXPECT_NE(found, std::string::npos) << "missing in order: " << t << "\n" << text;
        if (found != std::string::npos) at = found + t.size();
    }
}
