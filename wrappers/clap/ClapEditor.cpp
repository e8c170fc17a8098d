#include "wrappers/clap/ClapEditor.h"

#include "wrappers/clap/HostSizeMap.h"

#include <cmath>
#include <cstring>

namespace solkclap
{

// Holds the editor and follows its size; tells the host when the editor resizes itself.
class EditorHost::Frame : public juce::Component
{
  public:
    Frame(juce::AudioProcessorEditor* editorToHold, const ResizeRequest& resized)
        : editor(editorToHold), requestResize(resized)
    {
        setOpaque(true);
        addAndMakeVisible(*editor);
        fitToEditor();
    }

    ~Frame() override
    {
        if (editor != nullptr)
            editor->processor.editorBeingDeleted(editor.get());
    }

    juce::AudioProcessorEditor& getEditor() { return *editor; }

    // The frame measures the editor as the host size map does, so a size offered to the host is the size the
    // frame then takes.
    void fitToEditor()
    {
        const juce::ScopedValueSetter<bool> guard(fitting, true);
        const auto size = hostSizeOf(*editor, editor->getLocalBounds());
        setSize(size.getWidth(), size.getHeight());
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    // The host or the window manager sized the window itself (an embedder sizes its child to its own
    // area): the editor takes the whole window.
    void resized() override
    {
        if (fitting)
            return;
        const juce::ScopedValueSetter<bool> guard(hostResizing, true);
        const juce::ScopedValueSetter<bool> keepSize(fitting, true);
        editor->setBounds(editor->getLocalArea(this, getLocalBounds()));
    }

    // Sizes that follow the host's own calls are not sent back to it as resize requests.
    template <typename Change> void changeForHost(Change&& change)
    {
        const juce::ScopedValueSetter<bool> guard(hostResizing, true);
        change(*editor);
        fitToEditor();
    }

    void childBoundsChanged(juce::Component*) override
    {
        if (fitting)
            return;
        fitToEditor();
        if (!hostResizing && requestResize)
            requestResize(static_cast<std::uint32_t>(getWidth()), static_cast<std::uint32_t>(getHeight()));
    }

  private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const ResizeRequest& requestResize;
    bool fitting = false;
    bool hostResizing = false;
};

EditorHost::EditorHost(juce::AudioProcessor& p, ResizeRequest resized)
    : processor(p), requestResize(std::move(resized))
{
}

EditorHost::~EditorHost()
{
    destroy();
}

bool EditorHost::isApiSupported(const char* api, bool isFloating)
{
    return api != nullptr && std::strcmp(api, clapabi::windowApiX11) == 0 && !isFloating;
}

bool EditorHost::create(const char* api, bool isFloating)
{
    if (!isApiSupported(api, isFloating) || frame != nullptr || !processor.hasEditor())
        return false;
    auto* editor = processor.createEditorIfNeeded();
    if (editor == nullptr)
        return false;
    editor->setScaleFactor(static_cast<float>(scale));
    frame = std::make_unique<Frame>(editor, requestResize);
    return true;
}

void EditorHost::destroy()
{
    if (frame == nullptr)
        return;
    frame->removeFromDesktop();
    frame.reset();
}

bool EditorHost::setScale(double newScale)
{
    if (!(newScale > 0.0) || !std::isfinite(newScale))
        return false;
    scale = newScale;
    if (frame != nullptr)
    {
        frame->changeForHost([this](juce::AudioProcessorEditor& editor)
                             { editor.setScaleFactor(static_cast<float>(scale)); });
    }
    return true;
}

bool EditorHost::getSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (frame == nullptr)
        return false;
    width = static_cast<std::uint32_t>(frame->getWidth());
    height = static_cast<std::uint32_t>(frame->getHeight());
    return true;
}

bool EditorHost::canResize() const
{
    return frame != nullptr && frame->getEditor().isResizable();
}

bool EditorHost::getResizeHints(clapabi::GuiResizeHints& hints) const
{
    if (!canResize())
        return false;
    hints = {};
    hints.canResizeHorizontally = true;
    hints.canResizeVertically = true;
    const auto* constrainer = frame->getEditor().getConstrainer();
    const double aspect = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    hints.preserveAspectRatio = aspect > 0.0;
    if (hints.preserveAspectRatio)
    {
        constexpr std::uint32_t kAspectDenominator = 10000;
        hints.aspectRatioWidth = static_cast<std::uint32_t>(std::lround(aspect * kAspectDenominator));
        hints.aspectRatioHeight = kAspectDenominator;
    }
    return true;
}

bool EditorHost::adjustSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (!canResize())
        return false;
    const HostSizeMap sizes(frame->getEditor());
    const auto size = sizes.hostSizeOf(sizes.editorSizeInside(width, height));
    width = static_cast<std::uint32_t>(size.getWidth());
    height = static_cast<std::uint32_t>(size.getHeight());
    return true;
}

bool EditorHost::hasHostSize(std::uint32_t width, std::uint32_t height) const
{
    return width == static_cast<std::uint32_t>(frame->getWidth()) &&
           height == static_cast<std::uint32_t>(frame->getHeight());
}

// A size is taken when adjustSize answers it for itself. That holds for every answer: host sizes grow with
// the editor size, so the largest editor size inside an answer has that answer as its host size. Any other
// size leaves the window as it is, so that the host never believes in a size the window does not have.
bool EditorHost::setSize(std::uint32_t width, std::uint32_t height)
{
    if (frame == nullptr)
        return false;
    if (!canResize() || hasHostSize(width, height))
        return hasHostSize(width, height);
    const HostSizeMap sizes(frame->getEditor());
    const auto size = sizes.editorSizeInside(width, height);
    const auto exact = sizes.hostSizeOf(size);
    if (static_cast<std::uint32_t>(exact.getWidth()) != width ||
        static_cast<std::uint32_t>(exact.getHeight()) != height)
        return false;
    const auto previous = frame->getEditor().getLocalBounds();
    frame->changeForHost([&size](juce::AudioProcessorEditor& editor)
                         { editor.setSize(size.getWidth(), size.getHeight()); });
    if (hasHostSize(width, height))
        return true;
    frame->changeForHost([&previous](juce::AudioProcessorEditor& editor)
                         { editor.setSize(previous.getWidth(), previous.getHeight()); });
    return false;
}

bool EditorHost::setParent(const clapabi::Window& window)
{
    if (frame == nullptr || window.api == nullptr || std::strcmp(window.api, clapabi::windowApiX11) != 0 ||
        window.x11 == 0)
        return false;
    frame->addToDesktop(0, reinterpret_cast<void*>(window.x11));
    frame->setVisible(true);
    return true;
}

bool EditorHost::show()
{
    if (frame == nullptr)
        return false;
    frame->setVisible(true);
    return true;
}

bool EditorHost::hide()
{
    if (frame == nullptr)
        return false;
    frame->setVisible(false);
    return true;
}

} // namespace solkclap
