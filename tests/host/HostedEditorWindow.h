#pragma once

#include "host/HostNativeWindow.h"
#include "host/HostedPlugin.h"
#include "support/EditorKeyboardFlows.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The host's window around the plug-in's view: a plain top-level window that follows the view's size.
struct HostWindow : juce::Component
{
    // With a main window, the host's window is a tool window of it (standAsToolOf).
    explicit HostWindow(juce::AudioProcessorEditor* hosted, juce::Component* mainWindow = nullptr)
        : editor(hosted)
    {
        addAndMakeVisible(*editor);
        setBounds(editor->getBounds().withPosition(0, 0));
        addToDesktop(0);
        if (mainWindow != nullptr)
            standAsToolOf(*this, *mainWindow);
        setVisible(true);
        // As a host does, give the keyboard to the plug-in's view: its window then has the X focus, so the
        // plug-in counts as the active application (keys and tooltips).
        toFront(true);
        for (auto* child : editor->getChildren())
            child->grabKeyboardFocus();
    }
    // As a DAW's window: the host's own components never take the keyboard (the framework's embedding would
    // move the X focus to a window of the host's whenever its component gets it), and the X focus is left to
    // the window manager and the plug-in.
    void leaveKeyboardToPlugIn()
    {
        std::function<void(juce::Component&)> refuseFocus = [&](juce::Component& c)
        {
            c.setWantsKeyboardFocus(false);
            for (auto* child : c.getChildren())
                refuseFocus(*child);
        };
        refuseFocus(*editor);
        juce::Component::unfocusAllComponents();
    }

    // The framework's X embedding posts a call that holds a raw pointer for each configure event of the
    // plug-in's window; let those run before the embedding goes, or a later message loop calls into freed
    // memory.
    ~HostWindow() override { HostedPlugin::pumpMessages(300); }

    void childBoundsChanged(juce::Component*) override { setSize(editor->getWidth(), editor->getHeight()); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Counts the keys that reach the host's own components it listens to (its main window, the window around the
// plug-in's view), as a DAW's window takes the keys it gets: Ardour's main window starts its transport on
// Space.
struct KeysInHost : juce::KeyListener
{
    bool keyPressed(const juce::KeyPress&, juce::Component*) override
    {
        ++received;
        return true;
    }
    int received = 0;
};

// Runs the host's loop until the window manager has made the host's window active and the plug-in's view has
// taken the keyboard in it, as a user finds it before pointing at it (at most ten seconds); whether it did.
inline bool activeWithThePlugInsView(const HostWindow& window)
{
    return editorflows::plugInTakesTheKeyboard(
        (unsigned long)(juce::pointer_sized_uint)window.getWindowHandle(),
        [](int ms) { HostedPlugin::pumpMessages(ms); });
}
