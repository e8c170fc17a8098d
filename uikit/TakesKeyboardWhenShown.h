#pragma once

#include "uikit/KeepsFocus.h"
#include "uikit/WindowKeyboard.h"
#include "uikit/WindowsAround.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// Hosts and window managers leave the X input focus on the host's own window around a plug-in's window, so
// the plug-in gets no keys until the user clicks into it, and some hosts move it there again just after such
// a click. For a while after the component's window comes on screen, after the window around it becomes the
// active one again, after a click in the window and after a dialog of the component's closes, this gives the
// window the keyboard whenever the host's own window around it (or the host's focus proxy in there) has it;
// once the window has kept it for a moment the host's own controls may take it as usual; after a dialog it
// takes it from any of the host's own windows (its main window too). The keyboard is never taken from another
// program's window, from a control of the host's or from another plug-in's window, and a
// click's watch takes it only while the pointer stays over the window. Between those moments it asks the X
// server nothing: it hears of them from the windows' events.
class TakesKeyboardWhenShown : private juce::Timer,
                               private juce::FocusChangeListener,
                               private juce::MouseListener,
                               private juce::ComponentListener,
                               private keptfocus::DialogClosedListener
{
  public:
    explicit TakesKeyboardWhenShown(juce::Component& owner);
    ~TakesKeyboardWhenShown() override;

  private:
    enum class Watch
    {
        none,
        shown,
        activated,
        clicked,
        dialogClosed,
    };

    void timerCallback() override;
    void globalFocusChanged(juce::Component* focused) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void componentParentHierarchyChanged(juce::Component& component) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void keyboardHandedBackTo(juce::Component& component) override;

    void followWindow();
    void windowMappingChanged();
    void focusCameIntoHostWindow();
    bool isOnScreen() const;
    void startWatch(Watch why);
    void endWatch();
    void follow(juce::ComponentPeer& peer, windowkeyboard::Place place);

    juce::Component& owner;
    WindowsAround windowsAround;
    bool wasOnScreen = false;
    Watch watch = Watch::none;
    int ticksLeft = 0;
    int ticksHeld = 0;
};
} // namespace orbel
