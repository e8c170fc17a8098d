#pragma once

// One instance of a VST3 plug-in in the test host, made and taken apart in the order a DAW uses: the
// component and its edit controller joined through their connection points, and the editor in a top-level
// X window of the host's, whose frame hands the plug-in the run loop the host chose for that view.

#include "HostRunLoop.h"
#include "Vst3Module.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <X11/Xlib.h>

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

// What the host learns of edits from the plug-in's side.
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler
{
  public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override
    {
        edits.emplace_back(id, value);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<std::pair<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>> edits;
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

    // The editor shown in a new top-level window on the display, with that run loop for its view.
    bool openEditor(Display* display, HostRunLoop& runLoop);
    void closeEditor(EditorClosing order);

    // The editor window's top left corner on the screen.
    std::pair<int, int> screenPosition() const;

    RecordingComponentHandler handler;

  private:
    // Connects the component and its controller to each other, or disconnects them.
    void joinConnectionPoints(bool join);

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::IPlugView* view = nullptr;
    std::unique_ptr<HostFrame> frame;
    Display* display = nullptr;
    Window window = 0;
};
