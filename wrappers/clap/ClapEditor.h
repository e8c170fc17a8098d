#pragma once

#include "wrappers/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace solkclap
{

// The processor's editor embedded in a host's X11 window. Sizes that cross the ABI are in the host's
// pixels: the editor's own size times the host's scale. Call on the message thread. When the editor
// resizes itself, the new size goes to requestResize.
class EditorHost
{
  public:
    using ResizeRequest = std::function<void(std::uint32_t width, std::uint32_t height)>;
    EditorHost(juce::AudioProcessor& processor, ResizeRequest requestResize);
    ~EditorHost();

    static bool isApiSupported(const char* api, bool isFloating);

    bool create(const char* api, bool isFloating);
    void destroy();
    bool setScale(double scale);
    bool getSize(std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints(clapabi::GuiResizeHints& hints) const;
    bool adjustSize(std::uint32_t& width, std::uint32_t& height) const;
    bool setSize(std::uint32_t width, std::uint32_t height);
    bool setParent(const clapabi::Window& window);
    bool show();
    bool hide();

  private:
    class Frame;

    bool hasHostSize(std::uint32_t width, std::uint32_t height) const;

    juce::AudioProcessor& processor;
    ResizeRequest requestResize;
    std::unique_ptr<Frame> frame;
    double scale = 1.0;
};

} // namespace solkclap
