#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Hands web addresses, folders and documents to the desktop's opener (xdg-open). The opener is started
// directly, never through a shell: the address or path is its one argument, byte for byte. The child is
// spawned without running any of the host's code, and its exit status is collected on a background
// thread, so that no zombie is left behind.
namespace orbel::desktop
{
// Called once, later, on the message thread: true when the opener ran and exited with status 0 (or its
// status was taken by the host, which reaps children itself), false when the target was refused, the
// opener could not be started or it reported a failure.
using LaunchDone = std::function<void(bool opened)>;

// A secure web address ("https://", any case, followed by something). Returns false, and starts nothing,
// for anything else or when the opener cannot be started.
bool openWebAddress(const juce::String& address, LaunchDone onDone = {});

// An existing folder, shown in the file manager.
bool openFolder(const juce::File& folder, LaunchDone onDone = {});

// A regular file whose name ends in ".pdf", shown by the desktop's viewer; never run, even when it is
// executable.
bool openPdfDocument(const juce::File& document, LaunchDone onDone = {});

// The rules the three calls apply before anything is started.
bool isSecureWebAddress(const juce::String& address);
bool isOpenableFolder(const juce::File& folder);
bool isOpenablePdf(const juce::File& document);
} // namespace orbel::desktop
