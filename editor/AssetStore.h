#pragma once

#include <juce_core/juce_core.h>

// The process-wide store of the embedded images and film strips.
class AssetStore
{
  public:
    static AssetStore& instance();

    // Empties the scaled-image, film-strip frame and decoded-image caches; later requests rebuild them.
    void clearCaches();

  private:
    AssetStore() = default;
    std::mutex decodedMutex;
};
