/*
 * Hosts one VST3 plug-in for the tests. The constructor makes and initializes the component and
 * its edit controller from a module's factory, joins their connection points, and gives the
 * controller a handler that records edits, restarts and dirty marks. The editor is embedded in an
 * X11 window either at its own size or the way a GTK socket takes a window, with a HostFrame
 * passing resize requests on and handing out the run loop. State goes through a MemoryStream, and
 * audio runs as blocks over two stereo input buses and one stereo output bus. The destructor
 * undoes all of this in reverse.
 */
#include "HostedVst3.h"

#include "MemoryStream.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace Steinberg;

namespace
{
// Gives null when the object is null or does not offer the interface; a found pointer carries a
// reference the caller must release, as joinConnectionPoints and the destructor do.
template <typename Interface> Interface* queried(FUnknown* object)
{
    Interface* found = nullptr;
    if (object == nullptr ||
        object->queryInterface(Interface::iid, reinterpret_cast<void**>(&found)) != kResultOk)
        return nullptr;
    return found;
}

// Hands out self for Interface or FUnknown, and sets *object to null otherwise.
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
    // The name plus its terminating zero fits well within the 128 units of String128.
    std::copy(ours.begin(), ours.end(), name);
    name[ours.size()] = 0;
    return kResultOk;
}

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** object)
{
    return answerFor<Vst::IHostApplication>(this, iid, object);
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    // Every read and write of edits takes editsLock, anyEdit and editsOf included.
    const std::lock_guard<std::mutex> hold(editsLock);
    edits.emplace_back(id, value);
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags)
{
    // The framework passes on a restart without flags when it only marks the session.
    if (flags != 0)
        ++restarts;
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::setDirty(TBool state)
{
    // Counts only marks that set the dirty state; clearing it is ignored.
    if (state)
        ++dirty;
    return kResultOk;
}

bool RecordingComponentHandler::anyEdit() const
{
    const std::lock_guard<std::mutex> hold(editsLock);
    return !edits.empty();
}

int RecordingComponentHandler::editsOf(Vst::ParamID id) const
{
    const std::lock_guard<std::mutex> hold(editsLock);
    return static_cast<int>(
        std::count_if(edits.begin(), edits.end(), [id](const auto& edit) { return edit.first == id; }));
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID iid, void** object)
{
    // IComponentHandler2 is checked first, since answerFor knows only IComponentHandler and
    // FUnknown.
    if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid))
    {
        *object = static_cast<Vst::IComponentHandler2*>(this);
        return kResultOk;
    }
    return answerFor<Vst::IComponentHandler>(this, iid, object);
}

tresult PLUGIN_API HostFrame::resizeView(IPlugView* view, ViewRect* size)
{
    if (view == nullptr || size == nullptr)
        return kInvalidArgument;
    // The host window is resized and synced before the view is told, so the plug-in sees its
    // parent at the new size.
    XResizeWindow(display, window, static_cast<unsigned>(size->getWidth()),
                  static_cast<unsigned>(size->getHeight()));
    XSync(display, False);
    return view->onSize(size);
}

tresult PLUGIN_API HostFrame::queryInterface(const TUID iid, void** object)
{
    // The frame hands out the run loop it was made with, which is how the view finds its run loop.
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        return runLoop.queryInterface(iid, object);
    return answerFor<IPlugFrame>(this, iid, object);
}

HostedVst3::HostedVst3(Vst3Module& module, FUnknown* hostContext)
{
    TUID effect{};
    // Each failure returns early and leaves later pointers null; the destructor checks each one.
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
    // A controller that failed to initialize is released and set to null here, so the destructor
    // neither terminates nor releases it.
    if (controller->initialize(hostContext) != kResultOk)
    {
        controller->release();
        controller = nullptr;
        return;
    }
    // Connection points are joined before the handler is set, and the destructor undoes the two in
    // reverse order.
    joinConnectionPoints(true);
    controller->setComponentHandler(&handler);
}

void HostedVst3::joinConnectionPoints(bool join)
{
    auto* componentPoint = queried<Vst::IConnectionPoint>(component);
    auto* controllerPoint = queried<Vst::IConnectionPoint>(controller);
    // The two sides connect to each other only when both offer a connection point; whichever side
    // was found is released in any case.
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
    // Audio stops before the editor closes, the editor closes before the controller goes, and the
    // controller goes before the component.
    stopAudio();
    if (audio != nullptr)
        audio->release();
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

// Gives the first parameter whose title matches exactly, or -1 when none does; the long long
// return keeps -1 apart from every ParamID.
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

bool HostedVst3::openEditor(Display* onDisplay, HostRunLoop& runLoop, Embedding embedding)
{
    view = controller->createView(Vst::ViewType::kEditor);
    // Only a view that can embed in an X11 window ID is hosted.
    if (view == nullptr || view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;
    ViewRect size;
    if (view->getSize(&size) != kResultOk)
        return false;
    display = onDisplay;
    const bool atItsSize = embedding == Embedding::atItsSize;
    // At its size, the host window starts at the view's size; otherwise it starts at 1 x 1, as a
    // socket does before it is laid out.
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                 atItsSize ? static_cast<unsigned>(size.getWidth()) : 1u,
                                 atItsSize ? static_cast<unsigned>(size.getHeight()) : 1u, 0, 0, 0);
    XStoreName(display, window, "SOLK test host");
    XMapRaised(display, window);
    XSync(display, False);
    // The frame gives the view the test's run loop and lets it resize the host window.
    frame = std::make_unique<HostFrame>(display, window, runLoop);
    view->setFrame(frame.get());
    if (view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;
    if (atItsSize)
        return true;
    // Waits for the plug-in's window to become viewable inside the host's window; 0 when it never
    // does.
    const Window plugInWindow = pluginWindowShown();
    if (plugInWindow == 0)
        return false;
    // As a GTK socket takes a window in: fitted to the socket's size, then told it is embedded.
    XResizeWindow(display, plugInWindow, 1, 1);
    // An XEMBED message: data.l[0] holds the time, data.l[1] the message and data.l[3] the
    // embedder's window.
    XEvent notify{};
    notify.xclient.type = ClientMessage;
    notify.xclient.window = plugInWindow;
    notify.xclient.message_type = XInternAtom(display, "_XEMBED", False);
    notify.xclient.format = 32;
    notify.xclient.data.l[0] = CurrentTime;
    notify.xclient.data.l[1] = 0; // XEMBED_EMBEDDED_NOTIFY
    notify.xclient.data.l[3] = static_cast<long>(window);
    XSendEvent(display, plugInWindow, False, NoEventMask, &notify);
    XSync(display, False);
    // The plug-in must handle the embed message before it is resized to its size.
    if (!HostRunLoop::pumpUntilQuiet())
        return false;
    // Both windows grow to the view's reported size before onSize, whose answer is the result.
    XResizeWindow(display, window, static_cast<unsigned>(size.getWidth()),
                  static_cast<unsigned>(size.getHeight()));
    XResizeWindow(display, plugInWindow, static_cast<unsigned>(size.getWidth()),
                  static_cast<unsigned>(size.getHeight()));
    XSync(display, False);
    return view->onSize(&size) == kResultOk;
}

// Serves the run loops until the plug-in's window is on screen inside the host's, bounded as every wait of
// the tests; that window, or 0.
Window HostedVst3::pluginWindowShown()
{
    const auto viewableChild = [this]
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window shown = 0;
        // Scans the host window's children and keeps the first one that is viewable.
        if (XQueryTree(display, window, &root, &parent, &children, &count) != 0)
            for (unsigned i = 0; i < count && shown == 0; ++i)
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable)
                    shown = children[i];
            }
        if (children != nullptr)
            XFree(children);
        return shown;
    };
    Window shown = 0;
    // The predicate stores each probe in shown, so the wait ends with the window it found.
    HostRunLoop::pumpUntil([&] { return (shown = viewableChild()) != 0; });
    return shown;
}

void HostedVst3::closeEditor(EditorClosing order)
{
    if (view == nullptr)
        return;
    // frameClearedThenRemoved clears the frame before removed; either order clears it again
    // afterwards, so the view always ends with no frame.
    if (order == EditorClosing::frameClearedThenRemoved)
        view->setFrame(nullptr);
    view->removed();
    view->setFrame(nullptr);
    view->release();
    view = nullptr;
    // The frame goes only after the view is released, so the view never holds a dangling frame.
    frame.reset();
    if (window != 0)
    {
        XDestroyWindow(display, window);
        XSync(display, False);
        window = 0;
    }
}

// Where the host window's top-left corner lies on the root window.
std::pair<int, int> HostedVst3::screenPosition() const
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

std::pair<int, int> HostedVst3::windowSize() const
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // The width and height leave out the border.
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    return {static_cast<int>(width), static_cast<int>(height)};
}

bool HostedVst3::resizeEditor(int width, int height)
{
    if (view == nullptr)
        return false;
    ViewRect size(0, 0, width, height);
    // The view may refuse or adjust the requested size; the host window and onSize get the
    // adjusted one.
    if (view->checkSizeConstraint(&size) != kResultTrue)
        return false;
    XResizeWindow(display, window, static_cast<unsigned>(size.getWidth()),
                  static_cast<unsigned>(size.getHeight()));
    XSync(display, False);
    return view->onSize(&size) == kResultOk;
}

std::vector<char> HostedVst3::savedState()
{
    MemoryStream stream;
    // An empty vector on failure, which cannot be told apart from an empty saved state.
    if (component->getState(&stream) != kResultOk)
        return {};
    return stream.data();
}

bool HostedVst3::restoreState(const std::vector<char>& saved)
{
    // The component reads first; the same bytes are then replayed to the controller from the
    // start.
    MemoryStream stream(saved);
    if (component->setState(&stream) != kResultOk)
        return false;
    // What the controller answers is not looked at: the SDK's own controllers answer "not implemented".
    stream.rewind();
    controller->setComponentState(&stream);
    return true;
}

Vst::IAudioProcessor* HostedVst3::audioProcessor()
{
    // Queried once and cached; the destructor releases it.
    if (audio == nullptr)
        audio = queried<Vst::IAudioProcessor>(component);
    return audio;
}

bool HostedVst3::startAudio(double sampleRate, int blockSize)
{
    if (audioProcessor() == nullptr || processing)
        return false;
    // Fields in order: process mode, sample size, largest block, sample rate.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, blockSize, sampleRate};
    if (audio->setupProcessing(setup) != kResultOk || component->setActive(true) != kResultOk)
        return false;
    // Six channels: 0-1 for input bus 0, 2-3 for input bus 1, 4-5 for the output bus. The pointer
    // list is rebuilt after assign because the channel storage is new.
    channels.assign(6, std::vector<float>(static_cast<std::size_t>(blockSize), 0.0f));
    channelPointers.clear();
    for (auto& channel : channels)
        channelPointers.push_back(channel.data());
    audio->setProcessing(true);
    processing = true;
    return true;
}

bool HostedVst3::processBlock(Vst::IParameterChanges* changes)
{
    if (!processing)
        return false;
    Vst::AudioBusBuffers inputs[2], output;
    for (int bus = 0; bus < 2; ++bus)
    {
        inputs[bus].numChannels = 2;
        inputs[bus].channelBuffers32 = channelPointers.data() + 2 * bus;
    }
    output.numChannels = 2;
    output.channelBuffers32 = channelPointers.data() + 4;
    // Every channel, output included, is zeroed each block, so the plug-in gets silence in and its
    // output starts clean.
    for (auto& channel : channels)
        std::fill(channel.begin(), channel.end(), 0.0f);

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    // The block size given to startAudio, taken from the channel length.
    data.numSamples = static_cast<int32>(channels.front().size());
    data.numInputs = 2;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = &output;
    data.inputParameterChanges = changes;
    // True when process answers kResultOk; also false when audio was never started.
    return audio->process(data) == kResultOk;
}

void HostedVst3::stopAudio()
{
    // Undoes startAudio in reverse: processing off, then deactivation. Calling it when already
    // stopped does nothing, so the destructor can always call it.
    if (!processing)
        return;
    audio->setProcessing(false);
    component->setActive(false);
    processing = false;
}
