#include "HostedVst3.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace Steinberg;

namespace
{
template <typename Interface> Interface* queried(FUnknown* object)
{
    Interface* found = nullptr;
    if (object == nullptr ||
        object->queryInterface(Interface::iid, reinterpret_cast<void**>(&found)) != kResultOk)
        return nullptr;
    return found;
}

template <typename Interface> tresult answerFor(Interface* self, const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual(iid, Interface::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *object = self;
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}
} // namespace

tresult PLUGIN_API HostApplication::getName(Vst::String128 name)
{
    const std::u16string ours = u"SOLK test host";
    std::copy(ours.begin(), ours.end(), name);
    name[ours.size()] = 0;
    return kResultOk;
}

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** object)
{
    return answerFor<Vst::IHostApplication>(this, iid, object);
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID iid, void** object)
{
    return answerFor<Vst::IComponentHandler>(this, iid, object);
}

tresult PLUGIN_API HostFrame::resizeView(IPlugView* view, ViewRect* size)
{
    if (view == nullptr || size == nullptr)
        return kInvalidArgument;
    XResizeWindow(display, window, static_cast<unsigned>(size->getWidth()),
                  static_cast<unsigned>(size->getHeight()));
    XSync(display, False);
    return view->onSize(size);
}

tresult PLUGIN_API HostFrame::queryInterface(const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        return runLoop.queryInterface(iid, object);
    return answerFor<IPlugFrame>(this, iid, object);
}

HostedVst3::HostedVst3(Vst3Module& module, FUnknown* hostContext)
{
    TUID effect{};
    if (module.factory() == nullptr || !module.audioEffectClass(effect))
        return;
    if (module.factory()->createInstance(effect, Vst::IComponent::iid,
                                         reinterpret_cast<void**>(&component)) != kResultOk ||
        component->initialize(hostContext) != kResultOk)
        return;
    TUID controllerClass{};
    if (component->getControllerClassId(controllerClass) != kResultOk ||
        module.factory()->createInstance(controllerClass, Vst::IEditController::iid,
                                         reinterpret_cast<void**>(&controller)) != kResultOk)
        return;
    if (controller->initialize(hostContext) != kResultOk)
    {
        controller->release();
        controller = nullptr;
        return;
    }
    joinConnectionPoints(true);
    controller->setComponentHandler(&handler);
}

void HostedVst3::joinConnectionPoints(bool join)
{
    auto* componentPoint = queried<Vst::IConnectionPoint>(component);
    auto* controllerPoint = queried<Vst::IConnectionPoint>(controller);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        const auto step = join ? &Vst::IConnectionPoint::connect : &Vst::IConnectionPoint::disconnect;
        (componentPoint->*step)(controllerPoint);
        (controllerPoint->*step)(componentPoint);
    }
    for (auto* point : {componentPoint, controllerPoint})
        if (point != nullptr)
            point->release();
}

HostedVst3::~HostedVst3()
{
    closeEditor(EditorClosing::removedThenFrameCleared);
    if (controller != nullptr)
    {
        controller->setComponentHandler(nullptr);
        joinConnectionPoints(false);
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

long long HostedVst3::parameterTitled(const std::u16string& title) const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk &&
            title == std::u16string(reinterpret_cast<const char16_t*>(info.title)))
            return info.id;
    }
    return -1;
}

bool HostedVst3::openEditor(Display* onDisplay, HostRunLoop& runLoop)
{
    view = controller->createView(Vst::ViewType::kEditor);
    if (view == nullptr || view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;
    ViewRect size;
    if (view->getSize(&size) != kResultOk)
        return false;
    display = onDisplay;
    window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(size.getWidth()),
                            static_cast<unsigned>(size.getHeight()), 0, 0, 0);
    XStoreName(display, window, "SOLK test host");
    XMapRaised(display, window);
    XSync(display, False);
    frame = std::make_unique<HostFrame>(display, window, runLoop);
    view->setFrame(frame.get());
    return view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) == kResultTrue;
}

void HostedVst3::closeEditor(EditorClosing order)
{
    if (view == nullptr)
        return;
    if (order == EditorClosing::frameClearedThenRemoved)
        view->setFrame(nullptr);
    view->removed();
    view->setFrame(nullptr);
    view->release();
    view = nullptr;
    frame.reset();
    if (window != 0)
    {
        XDestroyWindow(display, window);
        XSync(display, False);
        window = 0;
    }
}

std::pair<int, int> HostedVst3::screenPosition() const
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}
