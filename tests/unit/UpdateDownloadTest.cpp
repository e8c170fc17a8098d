// Which download link a signed update description gives on this platform, and whether the update alert and
// the about card then offer a download, with the description served by the loopback server.
#include "uikit/AboutCard.h"
#include "uikit/AlertDialogs.h"

#include "UpdateTestSupport.h"
#include "unit/EditorMenuSupport.h"

namespace orbel::online
{
namespace
{
const char* const linuxLink = "https://example.invalid/solk-1.2.0.tar.gz";
const char* const windowsLink = "https://example.invalid/solk-1.2.0.exe";

juce::String signedDescription(const juce::String& download)
{
    // Only the download member changes between cases; the shared test key signs every description,
    // so each one is accepted.
    return TestSigningKey::shared().signedText(
        R"({"product":"SOLK","latest":"1.2.0","released":"2026-12-01","critical":false,"download":)" +
        download + R"(,"notes":["Faster meters"]})");
}

juce::StringArray buttonTexts(juce::Component& window)
{
    // Collects the texts of direct child buttons only; buttons nested deeper are not found.
    juce::StringArray texts;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
            texts.add(button->getButtonText());
    return texts;
}

class UpdateDownload : public UpdateServerTest
{
  protected:
    UpdateChecker checker;
};
} // namespace

TEST_F(UpdateDownload, TheLinuxMemberIsTheOnlyLinkOffered)
{
    struct Case
    {
        const char* download;
        const char* link;
    };
    const juce::String both =
        juce::String(R"({"linux":")") + linuxLink + R"(","win":")" + windowsLink + R"("})";
    const juce::String windowsOnly = juce::String(R"({"win":")") + windowsLink + R"("})";
    // Both members give the linux link; "win" alone or an empty object gives none; a plain http
    // link is kept as the link but not offered.
    const Case cases[] = {
        {both.toRawUTF8(), linuxLink},
        {windowsOnly.toRawUTF8(), ""},
        {"{}", ""},
        {R"({"linux":"http://example.invalid/solk.tar.gz"})", "http://example.invalid/solk.tar.gz"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.download);
        serve(signedDescription(c.download));
        ASSERT_TRUE(checker.run(true)) << "the signed description is accepted";
        ASSERT_TRUE(checker.isUpdateAvailable());
        const auto info = checker.getInfo();
        EXPECT_EQ(info.downloadUrl, juce::String(c.link));
        const bool offered = juce::String(c.link).startsWith("https://");

        showUpdateAlert(nullptr, nullptr, info);
        const auto alerts = menutest::openAlerts();
        ASSERT_EQ(alerts.size(), 1);
        // The alert still names the newer version when no download is offered.
        EXPECT_TRUE(alerts[0]->getDescription().contains("1.2.0")) << "the newer version is still told";
        EXPECT_EQ(buttonTexts(*alerts[0]).contains("DOWNLOAD"), offered);
        menutest::closeAllAlerts();

        AboutInfo about;
        about.updateStatus = [this] { return updateStatusOf(checker); };
        AboutCard card(about);
        // The about card shows that 1.2.0 is available but never offers a download button.
        EXPECT_EQ(card.getRows().at(1).value, "Version 1.2.0 available");
        EXPECT_FALSE(buttonTexts(card).contains("DOWNLOAD"));
    }
}
} // namespace orbel::online
