#pragma once

#include "services/DiskWrite.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace orbel::settings
{

// The options of the per-user settings file "settings.xml" of "Orbel DSP/SOLK".
juce::PropertiesFile::Options options();

// The settings file itself. On Linux it lives among the user's configuration (~/.config), not in a visible
// folder in the home folder as the framework's own rule for these options would have it.
juce::File settingsFile();

// The folder of the settings file; "Presets" and "logs" lie beside the file in it.
juce::File defaultFolder();

// The one settings object of this module, created on first use, never null, holding what other modules
// and processes have saved. Every change is written to disk before setValue returns, merged key by key
// with what the others wrote, unless another writer keeps the file's lock: the change is then shown at once
// and written by the object's own thread when the lock is free (the message thread never waits for it), and
// the user is told when that takes long. Any key and value a juce::String
// holds (always well-formed UTF-8) reads back byte for byte; a change that would take the file past what its
// reader takes (1000 values, 1 MiB) is not kept and is logged. A key that an older build wrote with escapes
// for bytes that are not UTF-8 is left out and logged; such bytes in a value read as U+FFFD. A file whose
// content cannot be read is moved aside before the first write replaces it; one that the user may not read
// (no permission) is left as it is, and the values live in memory only, without writing over it. A file that
// could not be opened or read for a passing reason (too many open files, a failed read) is tried again at
// the next read or change, and the changes made meanwhile wait. Only
// a file is ever replaced: a folder, FIFO, socket or device in its place stays, and writes say so. Keep no
// copy of the pointer beyond the current operation.
// When the settings folder cannot be named (the home folder's name is not UTF-8) the values live in memory
// only: nothing is read from or written to disk.
juce::PropertiesFile* get();

// Runs a read-modify-write change (such as adding an entry to a list) on the latest file content with every
// other writer locked out, and writes the result. While another writer keeps the lock the change runs on
// this module's view and again on the file's content once the lock is free, so it must own what it uses
// (capture by value). Says why when the change could not be written: it is shown meanwhile, and written with
// the next write that succeeds.
DiskWrite update(std::function<void(juce::PropertiesFile&)> change);

// Why a change of the settings was not written, as the end of a sentence ("The favourites could not be saved:
// ..."): the file at fault, the lock file too, and what is wrong with it.
juce::String whyNotSaved(const DiskWrite& why);

// Something the user should know of the settings while no call is there to answer it: changes that wait
// long for another program's lock. An editor registers a teller (its alert) for as long as it keeps the
// returned object; the newest teller alive is told, on the message thread.
using Teller = std::function<void(const juce::String& message)>;
std::shared_ptr<Teller> tellWhenChangesWait(Teller teller);

// Tells the newest teller alive, on the message thread; from any thread. No teller: the log alone knows.
void tellUser(const juce::String& message);

// Deletes the settings object (its pending changes are saved); the next get() opens the file again.
// Runs at the framework's shutdown.
struct Releaser : juce::DeletedAtShutdown
{
    ~Releaser() override;
};

} // namespace orbel::settings
