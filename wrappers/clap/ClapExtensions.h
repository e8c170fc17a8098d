#pragma once

#include "wrappers/clap/ClapAbi.h"

namespace solkclap
{

// Fills the plug-in record's functions, which forward to the ClapPlugin in its pluginData.
void bindPluginRecord(clapabi::Plugin& record);

// Destroys the instance and releases its hold on the framework (ClapEntry.cpp, beside the create call).
void destroyPlugin(const clapabi::Plugin* plugin);

} // namespace solkclap
