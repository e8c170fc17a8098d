#pragma once

// A VST3 bundle loaded as a host loads it: the shared object opened, ModuleEntry called with its handle, and
// the plug-in factory taken from GetPluginFactory.

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

class Vst3Module
{
  public:
    explicit Vst3Module(const std::string& bundle);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    // The class id of the bundle's first audio effect; false when it has none.
    bool audioEffectClass(Steinberg::TUID cid) const;

  private:
    void* library = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};

// SOLK.vst3 as built, loaded once for the whole test program.
inline Vst3Module& builtModule()
{
    static Vst3Module loaded(SOLK_VST3_PATH);
    return loaded;
}
