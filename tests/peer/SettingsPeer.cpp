// A process that uses the settings file as a plug-in module does: the framework runs, the settings object is
// opened on first use and deleted at the framework's shutdown. The tests of several processes start it with
// one step:
//   set KEY VALUE      setValue; KEY and VALUE are the hex digits of their bytes
//   favourite NAME     marks the user preset NAME (hex) a favourite, as the browser's star does
//   many COUNT         sets COUNT keys "many0", "many1", ... in one change
//   large BYTES        sets the key "large" to a value of BYTES letters
//   dump               prints every key and value, the hex digits of each on one line
// and prints "done" once the framework has shut down, so that a crash shows as its absence.
#include "processor/PresetStoreLists.h"
#include "services/Settings.h"
#include "services/Utf8Bytes.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
juce::String fromHex(const juce::String& hex)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString(hex);
    return juce::String::fromUTF8(static_cast<const char*>(bytes.getData()),
                                  static_cast<int>(bytes.getSize()));
}

juce::String hexOf(const juce::String& text)
{
    const auto bytes = orbel::utf8BytesOf(text);
    return juce::String::toHexString(bytes.data(), static_cast<int>(bytes.size()), 0);
}

bool run(const juce::StringArray& step)
{
    const auto& command = step[0];
    if (command == "set" && step.size() == 3)
        orbel::settings::get()->setValue(fromHex(step[1]), fromHex(step[2]));
    else if (command == "favourite" && step.size() == 2)
        marqen::setFavourite(marqen::presetKey(true, fromHex(step[1])), true);
    else if (command == "many" && step.size() == 2)
        orbel::settings::update(
            [count = step[1].getIntValue()](juce::PropertiesFile& file)
            {
                for (int i = 0; i < count; ++i)
                    file.setValue("many" + juce::String(i), i);
            });
    else if (command == "large" && step.size() == 2)
        orbel::settings::get()->setValue("large", juce::String::repeatedString("a", step[1].getIntValue()));
    else if (command == "dump" && step.size() == 1)
    {
        const auto& values = orbel::settings::get()->getAllProperties();
        for (int i = 0; i < values.size(); ++i)
            std::cout << hexOf(values.getAllKeys()[i]) << " " << hexOf(values.getAllValues()[i]) << "\n";
    }
    else
        return false;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray step;
    for (int i = 1; i < argc; ++i)
        step.add(argv[i]);
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        if (step.isEmpty() || !run(step))
        {
            std::cerr << "unknown step\n";
            return 2;
        }
    }
    std::cout << "done" << std::endl;
    return 0;
}
