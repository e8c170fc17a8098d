/*
 * Assembles the product's about record and opens the user manual. aboutInfo draws its logos from
 * loadDrawable and makerLogoDrawable and its link from manualPage. openManual lists the candidate
 * manual files and hands them to openManualFrom, which tries them one at a time through
 * asynchronous callbacks and falls back to the web page. Only when the browser also fails does the
 * optional tell receive an address and any installed paths to open by hand.
 */
#include "editor/AboutData.h"

#include "editor/AssetStore.h"
#include "services/DesktopLauncher.h"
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

// Moves ownership across, so a null drawable becomes an empty shared pointer and the field is
// simply absent.
std::shared_ptr<juce::Drawable> shared(std::unique_ptr<juce::Drawable> drawable)
{
    return std::shared_ptr<juce::Drawable>(std::move(drawable));
}
} // namespace

orbel::AboutInfo aboutInfo()
{
    orbel::AboutInfo info;
    // fromUTF8 reads the escaped bytes in the literal as UTF-8, not in the compiler's narrow
    // character set.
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
    // openManual has a default argument, which a std::function cannot carry, so the lambda calls
    // it with no tell.
    info.openManual = [] { openManual(); };
    return info;
}

std::unique_ptr<juce::Drawable> loadDrawable(const char* assetName)
{
    // The 3.0 scale picks the tier-3 variant. getKeptImage returns the decoded source, which the
    // store keeps rather than resizing. The result is null when there is no variant or the decode
    // fails.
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
    // The logo is looked up by its original file name. It is null if it is absent or empty.
    const char* data = findResourceByFileName(makerLogoFile, size);
    if (data == nullptr || size <= 0)
        return nullptr;

    // The logo is this module's own embedded data, never outside text, so the framework's parser may read it.
    const auto svg = juce::parseXML(juce::String::fromUTF8(data, size));
    // parseXML gives null for text that is not well-formed, and then no drawable is made.
    return svg != nullptr ? juce::Drawable::createFromSVG(*svg) : nullptr;
}

juce::URL manualPage()
{
    // The maker's website with "/solk/manual" appended.
    return juce::URL(juce::String(orbel::makerWebsite) + "/" + "solk" + "/manual");
}

// The system's shared folder for installed documentation; elsewhere the programs folder.
juce::File systemManualBase()
{
#if JUCE_LINUX
    return juce::File("/usr/share/doc");
#else
    return juce::File::getSpecialLocation(juce::File::globalApplicationsDirectory);
#endif
}

juce::Array<juce::File> manualLocations()
{
    // Both candidates share this relative path of maker folder, product folder and file name,
    // joined with forward slashes.
    const auto relative = juce::String(makerFolder) + "/" + productFolder + "/" + manualFileName;
    return {juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(relative),
            systemManualBase().getChildFile(relative)};
}

namespace
{
// Held through a shared pointer to const, so every pending callback keeps the locations and
// openers alive until the chain ends.
struct ManualAttempt
{
    juce::Array<juce::File> locations;
    OpenManualFile openFile;
    std::function<void(const juce::URL&)> openPage;
};

// The opener answers later, so each location is tried once the one before has failed.
void tryManualFrom(const std::shared_ptr<const ManualAttempt>& attempt, int index)
{
    // Missing files are skipped at once. An existing file starts an asynchronous open and returns,
    // and only a false answer resumes at index + 1. With [missing, present] for example, index 1
    // is opened. If that fails, the call with index 2 finds no more locations and falls through to
    // openPage.
    for (; index < attempt->locations.size(); ++index)
    {
        const auto manual = attempt->locations[index];
        if (!manual.existsAsFile())
            continue;
        attempt->openFile(manual,
                          [attempt, index](bool opened)
                          {
                              if (!opened)
                                  tryManualFrom(attempt, index + 1);
                          });
        // Returning here keeps only one open pending at a time. A success ends the chain, because
        // the callback then does nothing.
        return;
    }
    attempt->openPage(manualPage());
}
} // namespace

void openManualFrom(const juce::Array<juce::File>& locations, OpenManualFile openFile,
                    std::function<void(const juce::URL&)> openPage)
{
    tryManualFrom(std::make_shared<const ManualAttempt>(
                      ManualAttempt{locations, std::move(openFile), std::move(openPage)}),
                  0);
}

void openManual(Tell tell)
{
    const auto locations = manualLocations();
    openManualFrom(
        locations,
        [](const juce::File& manual, std::function<void(bool)> onDone)
        { orbel::desktop::openPdfDocument(manual, std::move(onDone)); },
        [locations, tell](const juce::URL& page)
        {
            // The address is taken without URL parameters, for the browser and for the message
            // alike.
            const auto address = page.toString(false);
            orbel::desktop::openWebAddress(address,
                                           [locations, address, tell](bool opened)
                                           {
                                               // Nothing is reported on success, or when no tell
                                               // was given.
                                               if (opened || !tell)
                                                   return;
                                               // The message lists the web address, then each
                                               // manual path on its own "or" line. Files are
                                               // checked again at failure time, so only ones that
                                               // exist now are shown.
                                               auto byHand = address;
                                               for (const auto& manual : locations)
                                                   if (manual.existsAsFile())
                                                       byHand << "\nor " << manual.getFullPathName();
                                               tell(notOpenedText("the user manual", byHand));
                                           });
        });
}
} // namespace marqen::ui
