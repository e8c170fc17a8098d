// Where the needle, the logo and the SC HPF caption sit, and how the needle is calibrated: read from the
// embedded layout description.
#include "editor/AssetStore.h"
#include "editor/SolkPanel.h"
#include "services/BoundedJson.h"

#include <algorithm>

namespace marqen::ui
{
namespace
{
bool isArrayOfNumbers(const juce::var& value, int atLeast)
{
    // Checks only the first atLeast entries; any entries after them are not checked.
    const auto* array = value.getArray();
    if (array == nullptr || array->size() < atLeast)
        return false;
    return std::all_of(array->begin(), array->begin() + atLeast,
                       [](const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); });
}

bool isEmpty(juce::Rectangle<float> area)
{
    return area.getWidth() <= 0.0f || area.getHeight() <= 0.0f;
}

juce::var parseLayout()
{
    int size = 0;
    // Without the resource, an empty var is returned, every lookup below yields void, and the
    // defaults stay in place.
    const auto* data = findResourceByFileName("layout.json", size);
    if (data == nullptr)
        return {};
    return orbel::parseBoundedJson(juce::String::fromUTF8(reinterpret_cast<const char*>(data), size));
}
} // namespace

juce::Rectangle<float> SolkPanel::readRegions(const juce::var& value)
{
    // The framework counts arrays as objects too.
    if (value.getDynamicObject() != nullptr)
        return readRegions(value["region_3x"]);
    if (!isArrayOfNumbers(value, 4))
        return {};
    // Coordinates are stored at 3x and divided down to panel units. For example, 150, 135, 396,
    // 204 becomes 50, 45, 132, 68.
    return {(float)value[0] / 3.0f, (float)value[1] / 3.0f, (float)value[2] / 3.0f, (float)value[3] / 3.0f};
}

void SolkPanel::readLayout()
{
    const auto root = parseLayout();
    readNeedle(root["needle"]);
    readCaptionRegions(root);
}

void SolkPanel::readNeedle(const juce::var& needle)
{
    const auto region = needle["region_3x"];
    if (isArrayOfNumbers(region, 4))
        needleArea = readRegions(region);
    // A missing frames entry reads as 0, which leaves the needle unpainted.
    needleFrames = (int)needle["frames"];
    const auto degrees = needle["deg_range"];
    if (isArrayOfNumbers(degrees, 2))
    {
        degreeStart = (float)degrees[0];
        degreeEnd = (float)degrees[1];
    }
    if (auto* table = needle["db_to_deg"].getDynamicObject())
        for (const auto& property : table->getProperties())
            dbToDegrees.emplace_back(property.name.toString().getFloatValue(), (float)property.value);
    // Sorted by dB so degreesForDb can walk the pairs in order.
    std::sort(dbToDegrees.begin(), dbToDegrees.end());
}

void SolkPanel::readCaptionRegions(const juce::var& root)
{
    const auto regions = root["regions"];
    logoArea = readRegions(regions["logo"]);
    // An empty or missing logo region keeps the default hot spot.
    if (isEmpty(logoArea))
        logoArea = {50.0f, 45.0f, 132.0f, 68.0f};
    captionArea = readRegions(regions["schpf_caption"]);
    captionPatchArea = readRegions(regions["schpf_caption_patch"]);

    const auto* key = AssetStore::instance().findStateCrop("k_schpf");
    if (isEmpty(captionArea) && key != nullptr)
    {
        const auto b = key->bounds;
        // Fallback caption under the sidechain filter key: 31 x 14 units, centred on the key and 3
        // units below it.
        captionArea = {b.getX() + b.getWidth() * 0.5f - 15.5f, b.getBottom() + 3.0f, 31.0f, 14.0f};
        if (regions.isVoid())
            captionPatchArea = captionArea;
    }
}

float SolkPanel::degreesForDb(float db) const
{
    if (dbToDegrees.empty())
        return degreeStart + (degreeEnd - degreeStart) * juce::jlimit(0.0f, 1.0f, db / 20.0f);
    if (db <= dbToDegrees.front().first)
        return dbToDegrees.front().second;
    for (size_t i = 1; i < dbToDegrees.size(); ++i)
    {
        const auto [db1, deg1] = dbToDegrees[i];
        if (db <= db1)
        {
            const auto [db0, deg0] = dbToDegrees[i - 1];
            // Linear between the two bracketing points. For example, with 0 dB at -40 and 10 dB at
            // 0, 5 dB gives -20.
            return deg0 + (deg1 - deg0) * (db - db0) / (db1 - db0);
        }
    }
    return dbToDegrees.back().second;
}

int SolkPanel::needleFrame() const
{
    const float span = degreeEnd - degreeStart;
    if (span == 0.0f)
        return 0;
    // The needle's place across the degree range, from 0 to 1, then rounded to a frame and
    // clamped. For example, 0.5 with 61 frames gives frame 30.
    const float position = (degreesForDb(needleDb) - degreeStart) / span;
    return juce::jlimit(0, juce::jmax(0, needleFrames - 1),
                        juce::roundToInt(position * (float)(needleFrames - 1)));
}
} // namespace marqen::ui
