#pragma once
// The demo's car chunks (BuildDemoCarChunks) loaded in one pool block through the chunk loaders
// the program has installed, for the tests and tools that read the demo's car data. The block is
// released by Unload or, at the latest, by the destructor.
#include <cstdint>

class LoadedDemoCars
{
  public:
    LoadedDemoCars() = default;
    ~LoadedDemoCars();
    LoadedDemoCars(const LoadedDemoCars &) = delete;
    LoadedDemoCars &operator=(const LoadedDemoCars &) = delete;

    // False when the block could not be had or a chunk found no owner (the block stays loaded for
    // Unload either way).
    bool Load();
    // Unloads and frees the block; true when nothing was loaded or every chunk was released.
    bool Unload();

  private:
    uint8_t *Buffer = nullptr;
    int Size = 0;
};
