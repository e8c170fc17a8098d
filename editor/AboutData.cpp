#include "editor/AboutData.h"

#include "editor/AssetStore.h"
#include "uikit/AccentColour.h"
#include "uikit/Palette.h"

namespace marqen::ui
{
namespace
{
const char* const makerFolder = "Orbel DSP";
const char* const productFolder = "SOLK";
const char* const manualFileName = "SOLK-User-Manual.pdf";
const char* const makerLogoFile = "orbel-horizontal-reversed.svg";

std::shared_ptr<juce::Drawable> shared(std::unique_ptr<juce::Drawable> drawable)
{
    return std::shared_ptr<juce::Drawable>(std::move(drawable));
}
} // namespace

orbel::AboutInfo aboutInfo()
{
    orbel::AboutInfo info;
    info.productName = juce::String::fromUTF8("S\xc3\x98LK");
    info.tagline = "WARM CHARACTER COMPRESSOR";
    info.monogram = shared(loadDrawable("monogram"));
    info.wordmark = shared(loadDrawable("wordmark_glass"));
    info.makerLogo = shared(makerLogoDrawable());
    info.version = "1.0.1";
    info.build = 32;
    info.legal = juce::String::fromUTF8("S\xc3\x98LK and Orbel DSP are trademarks of Orbel DSP.");
    info.manualUrl = manualPage().toString(false);
    info.websiteUrl = orbel::makerWebsite;
    info.accent = orbel::accentColour();
    info.updateStatus = orbel::checkerUpdateStatus;
    info.openManual = openManual;
    return info;
}

std::unique_ptr<juce::Drawable> loadDrawable(const char* assetName)
{
    const auto image = AssetStore::instance().getKeptImage(assetName, 3.0f);
    if (!image.isValid())
        return nullptr;
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage(image);
    return drawable;
}

std::unique_ptr<juce::Drawable> makerLogoDrawable()
{
    int size = 0;
    const char* data = findResourceByFileName(makerLogoFile, size);
    if (data == nullptr || size <= 0)
        return nullptr;

    const auto svg = juce::parseXML(juce::String::fromUTF8(data, size));
    return svg != nullptr ? juce::Drawable::createFromSVG(*svg) : nullptr;
}

juce::URL manualPage()
{
    return juce::URL(juce::String(orbel::makerWebsite) + "/" + "solk" + "/manual");
}

juce::Array<juce::File> manualLocations()
{
    const auto relative = juce::String(makerFolder) + "/" + productFolder + "/" + manualFileName;
    return {juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(relative),
            juce::File::getSpecialLocation(juce::File::globalApplicationsDirectory).getChildFile(relative)};
}

void openManualFrom(const juce::Array<juce::File>& locations,
                    const std::function<bool(const juce::File&)>& openFile,
                    const std::function<void(const juce::URL&)>& openPage)
{
    for (const auto& manual : locations)
        if (manual.existsAsFile() && openFile(manual))
            return;
    openPage(manualPage());
}

void openManual()
{
    openManualFrom(
        manualLocations(), [](const juce::File& manual) { return manual.startAsProcess(); },
        [](const juce::URL& page) { page.launchInDefaultBrowser(); });
}
} // namespace marqen::ui
