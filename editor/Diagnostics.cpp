/*
 * Builds the support text from three parts, joined with newlines: the shared system-information
 * lines for this processor, then one line giving the current text of four session-wide parameters,
 * then the lines for the settings and log paths.
 */
#include "editor/Diagnostics.h"

#include "processor/SolkProcessor.h"
#include "services/SystemInfo.h"
#include "services/SystemInfoPaths.h"

namespace
{
juce::String valueText(SolkProcessor& processor, const char* parameterID)
{
    // A parameter ID the tree does not hold shows as "?" instead of failing, so the setup line
    // keeps all four fields.
    if (auto* parameter = processor.apvts.getParameter(parameterID))
        return parameter->getCurrentValueAsText();
    return "?";
}

juce::String setupLine(SolkProcessor& processor)
{
    return "Setup: OS " + valueText(processor, "os") + ", stereo " + valueText(processor, "stmode") +
           ", sidechain " + valueText(processor, "scsource") + ", SC HPF " + valueText(processor, "schpf");
}
} // namespace

juce::String diagnosticsText(SolkProcessor& processor)
{
    auto lines = orbel::systemInfoText(processor, 32);
    lines.add(setupLine(processor));
    lines.addArray(orbel::pathInfoText());
    return lines.joinIntoString("\n");
}
