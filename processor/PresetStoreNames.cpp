/*
 * Maps preset names to ".solk" files in the "Presets" folder and decides which names are legal.
 * legalPresetName turns typed text into a usable name. refusalOfName is the one test shared by
 * userPresetFile and presetNameRefusal, so a name either gets a file directly inside the folder or
 * an empty File. isUserPresetFile and presetFileTarget work from a file back to that same rule.
 * They compare paths both as text and through the file system, so two spellings of the same folder
 * or file count as one.
 */
#include "processor/PresetStoreNames.h"

#include "services/FileNameBytes.h"
#include "services/Settings.h"

#include <filesystem>

namespace marqen
{
namespace
{
const juce::String presetExtension{".solk"};

bool isControlCharacter(juce::juce_wchar c)
{
    // Covers the characters below space and DEL. Every other character passes, non-ASCII letters
    // included.
    return c < 0x20 || c == 0x7F;
}

bool hasControlCharacters(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (isControlCharacter(*p))
            return true;
    return false;
}

juce::String withoutControlCharacters(const juce::String& text)
{
    juce::String result;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (!isControlCharacter(*p))
            result += *p;
    return result;
}

bool isReservedDeviceName(const juce::String& name)
{
    static const juce::StringArray reserved{"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                            "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                            "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    // The comparison ignores case, so "con" and "Com1" are refused too.
    return reserved.contains(name, true);
}
bool isSameFileOnDisk(const juce::File& a, const juce::File& b)
{
    std::error_code error;
    // When the file system cannot compare the two paths, error is set and the result is false.
    // Callers therefore fall back on plain path equality.
    return std::filesystem::equivalent(a.getFullPathName().toStdString(), b.getFullPathName().toStdString(),
                                       error) &&
           !error;
}

juce::String refusalOfName(const juce::String& name, const juce::File& folder)
{
    // The checks run in order and only the first failing one is reported. For example, "../x" is
    // reported for its slash, not for its leading dot.
    if (name.isEmpty())
        return "its name is empty";
    if (name.containsChar('/'))
        return "its name holds a slash";
    if (name.containsChar('\\'))
        return "its name holds a backslash";
    if (name.startsWithChar('~'))
        return "its name starts with ~";
    if (name.startsWithChar('.'))
        return "its name starts with a dot";
    if (hasControlCharacters(name))
        return "its name holds a control character";
    // This catches any other name that path resolution would move out of the folder, after the
    // checks above have passed.
    if (folder.getChildFile(name + presetExtension).getParentDirectory() != folder)
        return "its name leads out of the presets folder";
    return {};
}

bool isInPresetsFolder(const juce::File& file)
{
    const auto parent = file.getParentDirectory();
    const auto folder = presetsFolder();
    // Compares the paths first, then asks the file system, so a differently spelled path to the
    // same folder still counts as the presets folder.
    return parent == folder || isSameFileOnDisk(parent, folder);
}
} // namespace

juce::File presetsFolder()
{
    return orbel::settings::defaultFolder().getChildFile("Presets");
}

juce::String legalPresetName(const juce::String& typed)
{
    // The order is: trim, strip control characters, remove the characters a file name cannot hold,
    // then trim again. Example: " ~.Mix. " trims to "~.Mix.", the loop below strips "~" and ".",
    // and the trailing-dot loop leaves "Mix".
    auto name = juce::File::createLegalFileName(withoutControlCharacters(typed.trim())).trim();
    // The framework reads a path that starts with "~" as a home folder, and a file name that starts with a
    // dot is a hidden file that file browsers leave out.
    while (name.startsWithChar('~') || name.startsWithChar('.'))
        name = name.substring(1).trimStart();
    // The byte budget leaves room for the five bytes of ".solk". The cut falls between whole
    // characters.
    name =
        orbel::cutToUtf8Bytes(name, orbel::maxFileNameBytes - presetExtension.getNumBytesAsUTF8()).trimEnd();
    // Trailing dots are removed after the cut, so a cut that happens to end on a dot still loses
    // it.
    while (name.endsWithChar('.'))
        name = name.dropLastCharacters(1).trimEnd();
    // Only the whole name is compared with the device names, so "CON" gives an empty name but "CON
    // 2" is kept.
    return isReservedDeviceName(name) ? juce::String() : name;
}

juce::File userPresetFile(const juce::String& name)
{
    const auto folder = presetsFolder();
    // Callers get an empty File for a refused name and must check for it before they read or
    // write.
    return refusalOfName(name, folder).isEmpty() ? folder.getChildFile(name + presetExtension) : juce::File();
}

juce::String presetNameRefusal(const juce::String& name)
{
    return refusalOfName(name, presetsFolder());
}

bool isUserPresetFile(const juce::File& file)
{
    // The extension test ignores case, so "Mix.SOLK" goes on to the next check.
    if (!file.hasFileExtension(presetExtension)) // without regard to case
        return false;
    // Letter case counts only as far as the file system ignores it: a name that differs in case from the
    // preset's own file must be that very file, or saving the preset would overwrite another one.
    const auto own = userPresetFile(file.getFileNameWithoutExtension());
    // The expected file is rebuilt from the file's bare name. So ".hidden.solk" fails, because
    // ".hidden" is refused, and so does a file of a legal name that lies in another folder.
    return own != juce::File() && (own == file || isSameFileOnDisk(own, file));
}

juce::File presetFileTarget(const juce::File& chosen)
{
    const auto withExtension = chosen.hasFileExtension(presetExtension)
                                   ? chosen
                                   : juce::File(chosen.getFullPathName() + presetExtension);
    // Outside the presets folder, the chosen file is used as it is, and its name is not made
    // legal.
    if (!isInPresetsFolder(withExtension))
        return withExtension;
    // Inside the folder, choosing "~Drums.solk" gives "Drums.solk". A name with no legal form
    // gives an empty File.
    return userPresetFile(legalPresetName(withExtension.getFileNameWithoutExtension()));
}

} // namespace marqen
