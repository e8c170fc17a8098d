#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orbel
{
namespace online
{
class UpdateChecker;
}

// The maker's web site, the base of every product's links.
inline constexpr const char* makerWebsite = "https://www.orbeldsp.com";

struct AboutUpdate
{
    int state = 0;       // 0 not checked, 1 up to date, 2 update available, 3 could not check
    juce::String latest; // the newer version when state is 2
};

// Everything the about card shows and the product's answers to its keys. Empty callbacks are not offered.
struct AboutInfo
{
    juce::String productName;
    juce::String tagline;
    std::shared_ptr<juce::Drawable> monogram;
    std::shared_ptr<juce::Drawable> wordmark;
    std::shared_ptr<juce::Drawable> makerLogo;
    juce::String version;
    int build = 0;
    juce::String legal;
    juce::String manualUrl; // opened by the manual key when openManual is empty
    juce::String websiteUrl;
    juce::Colour accent;
    std::function<AboutUpdate()> updateStatus;
    std::function<void()> openManual;
    // Starts a check; the product calls the result function once, on the message thread, with a message
    // when it ends.
    std::function<void(std::function<void(const juce::String&)>)> checkForUpdates;
};

// The update status as the process-wide update checker knows it: a known newer version wins over the
// checker's state, and a state of "available" without a known version counts as up to date.
AboutUpdate checkerUpdateStatus();
AboutUpdate updateStatusOf(const online::UpdateChecker& checker);
} // namespace orbel
