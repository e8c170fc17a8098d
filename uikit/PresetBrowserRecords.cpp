#include "uikit/PresetBrowserRecords.h"

namespace orbel
{
void PresetBrowser::SearchBoxEscape::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    if (callbacks.onClose)
        callbacks.onClose();
}
} // namespace orbel
