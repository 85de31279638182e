/*
 * Opens and closes the manager's named snapshot block without putting values in it.
 */
#include "race/StyleManagers.h"

#include "base/SnapshotStream.h"

void MiscStyleManager::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("MiscStyleManager");
    stream->EndBlock();
}
