#include "editor/AssetStore.h"

AssetStore& AssetStore::instance()
{
    static AssetStore store;
    return store;
}

void AssetStore::clearCaches()
{
    const std::lock_guard<std::mutex> lock(decodedMutex);
}
