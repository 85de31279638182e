/*
 * Serialises the collected functions, classes and variables into one "CSI1" table: header, entries
 * in that order, then the names. Entries refer to names by offset from the table's start, so the
 * offsets are worked out before any name is written.
 */
#include "tools/InterfaceTableWriter.h"

#include "medialib/sound/Csis.h"

ByteWriter InterfaceTableWriter::Build() const
{
    ByteWriter out;
    out.WriteBytes("CSI1", 4);
    out.WriteFill(0, 6);
    out.WriteU16((uint16_t)mFunctions.size());
    out.WriteU16((uint16_t)mClasses.size());
    out.WriteU16((uint16_t)mVariables.size());
    out.WriteU16(mTableId);
    out.WriteU16(0);
    out.WriteFill(0, 20);  // array pointers and table links: the registry keeps its own

    const size_t entries = mFunctions.size() * CSIS_FUNCTION_ENTRY_SIZE + mClasses.size() * CSIS_CLASS_ENTRY_SIZE +
                           mVariables.size() * CSIS_VARIABLE_ENTRY_SIZE;
    // The names begin right after the last entry, so the size constants must equal the bytes
    // written for the header and each entry.
    uint32_t nameOffset = (uint32_t)(CSIS_TABLE_HEADER_SIZE + entries);
    std::vector<const std::string *> names;
    auto writeEntry = [&](const std::string &name) {
        out.WriteU32(0);
        out.WriteU32(nameOffset);
        out.WriteU16(CsisNameHash(name.c_str()));
        out.WriteU16(0);
        // The extra byte is the terminator: after "ab" the next name starts 3 bytes later.
        nameOffset += (uint32_t)name.size() + 1;
        names.push_back(&name);
    };
    for (const std::string &name : mFunctions)
        writeEntry(name);
    for (const std::string &name : mClasses)
        writeEntry(name);
    for (const Variable &v : mVariables)
    {
        out.WriteU32(0);
        out.WriteI32(v.Value);
        out.WriteU32(nameOffset);
        out.WriteU16(CsisNameHash(v.Name.c_str()));
        out.WriteU16(0);
        nameOffset += (uint32_t)v.Name.size() + 1;
        names.push_back(&v.Name);
    }
    // Must keep the order in which the entries took their offsets.
    for (const std::string *name : names)
        out.WriteBytes(name->c_str(), name->size() + 1);
    out.AlignTo(4);
    return out;
}
