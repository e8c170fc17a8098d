#pragma once

// One instance of a VST3 plug-in in the test host, made and taken apart in the order a DAW uses: the
// component and its edit controller joined through their connection points, and the editor in a top-level
// X window of the host's, whose frame hands the plug-in the run loop the host chose for that view.

#include "HostRunLoop.h"
#include "Vst3Module.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The host as the plug-in sees it at initialize().
class HostApplication : public Steinberg::Vst::IHostApplication
{
  public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// What the host learns from the plug-in's side: its edits, its requests to restart, and whether it marked the
// session modified. The plug-in may call from its own message thread while no view of it is open.
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler,
                                  public Steinberg::Vst::IComponentHandler2
{
  public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API startGroupEdit() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    bool anyEdit() const;
    // How many edits of that parameter the host heard of.
    int editsOf(Steinberg::Vst::ParamID id) const;
    // setDirty(true) calls, and restart requests that ask the host to reload something.
    int dirtyMarks() const { return dirty.load(); }
    int restartRequests() const { return restarts.load(); }

  private:
    mutable std::mutex editsLock;
    std::vector<std::pair<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>> edits;
    std::atomic<int> dirty{0};
    std::atomic<int> restarts{0};
};

// The frame around one view: it resizes the host's window and answers for the view's run loop.
class HostFrame : public Steinberg::IPlugFrame
{
  public:
    HostFrame(Display* display, Window window, HostRunLoop& runLoop)
        : display(display), window(window), runLoop(runLoop)
    {
    }
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* size) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

  private:
    Display* display;
    Window window;
    HostRunLoop& runLoop;
};

class HostedVst3
{
  public:
    // How the host takes an open editor down.
    enum class EditorClosing
    {
        removedThenFrameCleared, // Ardour 7
        frameClearedThenRemoved,
    };

    HostedVst3(Vst3Module& module, Steinberg::FUnknown* hostContext);
    ~HostedVst3();
    HostedVst3(const HostedVst3&) = delete;
    HostedVst3& operator=(const HostedVst3&) = delete;

    bool ok() const { return component != nullptr && controller != nullptr; }

    // The id of the parameter with that title; -1 when there is none.
    long long parameterTitled(const std::u16string& title) const;
    double parameter(Steinberg::Vst::ParamID id) const { return controller->getParamNormalized(id); }

    // How the host's window takes the view in.
    enum class Embedding
    {
        atItsSize,         // the window made at the view's size before the view is attached
        oneByOneThenSized, // Ardour 7: attached to a window of 1 x 1 that is sized once the view is inside
    };

    // The editor shown in a new top-level window on the display, with that run loop for its view.
    bool openEditor(Display* display, HostRunLoop& runLoop, Embedding embedding = Embedding::atItsSize);
    void closeEditor(EditorClosing order);

    // The editor window's top left corner on the screen.
    std::pair<int, int> screenPosition() const;
    // The host's window that holds the editor; 0 while none is open.
    Window hostWindow() const { return window; }
    // The editor's size as the host's window has it.
    std::pair<int, int> windowSize() const;
    // The host resizes the editor's window, as when the user drags its edge: the view is asked what size it
    // takes, then given it.
    bool resizeEditor(int width, int height);

    // The state as the host saves it with its session, and a saved state handed back as a host does:
    // to the component, then to the edit controller.
    std::vector<char> savedState();
    bool restoreState(const std::vector<char>& saved);

    // The audio side: processing set up and the component active; then blocks of stereo silence, each with
    // the parameter changes the host has for it (may be null); then inactive again.
    bool startAudio(double sampleRate, int blockSize);
    bool processBlock(Steinberg::Vst::IParameterChanges* changes);
    void stopAudio();

    // The component and its audio processor, for a test that drives them as one particular host does.
    Steinberg::Vst::IComponent* audioComponent() const { return component; }
    Steinberg::Vst::IAudioProcessor* audioProcessor();

    RecordingComponentHandler handler;

  private:
    Window pluginWindowShown();
    // Connects the component and its controller to each other, or disconnects them.
    void joinConnectionPoints(bool join);

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* audio = nullptr;
    std::vector<std::vector<float>> channels; // two for the main input, two sidechain, two outputs
    std::vector<float*> channelPointers;
    bool processing = false;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::IPlugView* view = nullptr;
    std::unique_ptr<HostFrame> frame;
    Display* display = nullptr;
    Window window = 0;
};
