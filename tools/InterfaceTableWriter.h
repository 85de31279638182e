// Writes interface tables (".csi"): the named functions, classes and variables
// that the registry of named audio interfaces registers as one table.
#pragma once

#include "tools/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class InterfaceTableWriter
{
public:
    explicit InterfaceTableWriter(uint16_t tableId) : mTableId(tableId) {}

    void AddFunction(const char *name) { mFunctions.push_back(name); }
    void AddClass(const char *name) { mClasses.push_back(name); }
    void AddVariable(const char *name, int32_t initialValue) { mVariables.push_back({name, initialValue}); }

    // The table: the header, the function, class and variable entries with
    // their name hashes, and the names after them, each given by its offset
    // from the table's start.
    ByteWriter Build() const;

private:
    struct Variable
    {
        std::string Name;
        int32_t Value;
    };
    uint16_t mTableId;
    std::vector<std::string> mFunctions;
    std::vector<std::string> mClasses;
    std::vector<Variable> mVariables;
};
