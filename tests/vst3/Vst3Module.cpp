/*
 * Loads a VST3 bundle's shared object, enters the module and takes its plug-in factory, then
 * undoes those steps in reverse in the destructor: the factory is released, ModuleExit runs only
 * if ModuleEntry succeeded, and the library is closed last. audioEffectClass walks the factory's
 * classes for the first audio effect.
 */
#include "Vst3Module.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstring>
#include <filesystem>

#include <dlfcn.h>

using namespace Steinberg;

namespace
{
std::string sharedObjectOf(const std::string& bundle)
{
    const std::filesystem::path path(bundle);
    // For a bundle "/x/SOLK.vst3" this gives "/x/SOLK.vst3/Contents/x86_64-linux/SOLK.so".
    return (path / "Contents" / "x86_64-linux" / path.stem().concat(".so")).string();
}
} // namespace

Vst3Module::Vst3Module(const std::string& bundle)
{
    library = ::dlopen(sharedObjectOf(bundle).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return;
    using Entry = bool (*)(void*);
    using GetFactory = IPluginFactory* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(library, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactory>(::dlsym(library, "GetPluginFactory"));
    // The factory is taken only once ModuleEntry has returned true, so a failed entry leaves
    // factory() null.
    entered = entry != nullptr && entry(library);
    if (entered && getFactory != nullptr)
        pluginFactory = getFactory();
}

Vst3Module::~Vst3Module()
{
    if (pluginFactory != nullptr)
        pluginFactory->release();
    // ModuleExit is looked up before dlclose, since the symbol lives in the library being closed.
    if (entered)
        if (const auto exit = reinterpret_cast<bool (*)()>(::dlsym(library, "ModuleExit")))
            exit();
    if (library != nullptr)
        ::dlclose(library);
}

bool Vst3Module::audioEffectClass(TUID cid) const
{
    if (pluginFactory == nullptr)
        return false;
    for (int32 i = 0; i < pluginFactory->countClasses(); ++i)
    {
        PClassInfo info;
        if (pluginFactory->getClassInfo(i, &info) == kResultOk &&
            std::strcmp(info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy(cid, info.cid, sizeof(TUID));
            return true;
        }
    }
    return false;
}
