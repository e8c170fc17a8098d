/*
 * Holds the panel's fixed placement data and the maths and text built from it. knobPlaces,
 * cropPlaces and needleScale are function-local statics built on first use and returned by
 * reference, so every caller shares one table. knobAngle and needleAngle turn frame indices into
 * degrees for the drawing code. layoutJson writes the same tables, with fixed explanatory text, as
 * one JSON document.
 */
#include "PanelLayout.h"

namespace art
{
const std::vector<KnobPlace>& knobPlaces()
{
    // Fields are name, region, frames, rotationEnd and stillValue. Every region value is a
    // multiple of 3, so atScale divides exactly at 1x and 2x.
    static const std::vector<KnobPlace> places{
        {"input", {705, 159, 708, 708}, 128, 280.0f, 0.55f},
        {"ratio", {1659, 231, 282, 282}, 5, 168.0f, 0.15f},
        {"punch", {1497, 648, 240, 240}, 128, 280.0f, 0.6f},
        {"release", {1863, 648, 240, 240}, 128, 280.0f, 0.45f},
        {"output", {2217, 216, 594, 594}, 128, 280.0f, 0.5f},
        {"mix", {2955, 642, 252, 252}, 128, 280.0f, 1.0f},
    };
    return places;
}

const std::vector<CropPlace>& cropPlaces()
{
    // Neighbouring switch regions overlap: k_clean ends at 285 and k_h2 starts at 267, an overlap
    // of 18 units, which is 6 at 1x.
    static const std::vector<CropPlace> places{
        {"k_clean", {105, 783, 180, 117}, false}, {"k_h2", {267, 783, 180, 117}, true},
        {"k_h3", {429, 783, 180, 117}, false},    {"k_schpf", {165, 558, 195, 111}, true},
        {"k_delta", {342, 558, 195, 111}, false}, {"r_2", {1593, 318, 72, 72}, false},
        {"r_4", {1647, 207, 75, 72}, false},      {"r_8", {1764, 162, 72, 75}, false},
        {"r_10", {1878, 207, 75, 72}, false},     {"r_slam", {1935, 318, 72, 72}, false},
        {"k_gr", {2994, 486, 174, 108}, true},    {"k_out", {3150, 486, 174, 108}, false},
        {"clip", {3384, 486, 72, 72}, false},     {"k_autogain", {3252, 645, 255, 123}, true},
        {"k_in", {3252, 786, 255, 126}, true},
    };
    return places;
}

const KnobPlace& knobPlace(const juce::String& name)
{
    for (const auto& knob : knobPlaces())
        if (name == knob.name)
            return knob;
    // An unknown name asserts in debug builds and falls back to the first entry, input.
    jassertfalse;
    return knobPlaces().front();
}

const std::vector<std::pair<int, float>>& needleScale()
{
    // Entries run in ascending dB. The spacing shrinks as dB grows: 9 degrees for the first dB,
    // but 10 degrees for the last five. The end values equal needleDegreesFirst and
    // needleDegreesLast.
    static const std::vector<std::pair<int, float>> scale{{0, -42.0f}, {1, -33.0f}, {2, -25.0f},
                                                          {3, -18.0f}, {5, -6.0f},  {7, 6.0f},
                                                          {10, 20.0f}, {15, 32.0f}, {20, 42.0f}};
    return scale;
}

float knobAngle(const KnobPlace& knob, int frame)
{
    // The guard keeps a one-frame knob from dividing by zero and leaves it at the start of travel.
    const float proportion = knob.frames > 1 ? (float)frame / (float)(knob.frames - 1) : 0.0f;
    // Travel is centred on straight up. Ratio, with 168 degrees over 5 frames, gives -84 at frame
    // 0, 0 at frame 2 and +84 at frame 4.
    return -0.5f * knob.rotationEnd + proportion * knob.rotationEnd;
}

float needleAngle(int frame)
{
    // There is no guard, so needleFrames must be greater than 1. With 64 frames each step is 84 /
    // 63, about 1.33 degrees.
    return needleDegreesFirst +
           (needleDegreesLast - needleDegreesFirst) * (float)frame / (float)(needleFrames - 1);
}

namespace
{
juce::String region(const juce::Rectangle<int>& r)
{
    return "[" + juce::String(r.getX()) + ", " + juce::String(r.getY()) + ", " + juce::String(r.getWidth()) +
           ", " + juce::String(r.getHeight()) + "]";
}

juce::String number(float value)
{
    // Whole values print without a point, so 280 gives 280 and -42 gives -42, while 1.5 gives 1.5.
    if (value == std::floor(value))
        return juce::String((int)value);
    return juce::String(value, 2).trimCharactersAtEnd("0");
}

juce::String fraction(float value)
{
    const auto text = juce::String(value, 2).trimCharactersAtEnd("0");
    // Keeps one digit after the point: 1.0 becomes 1.00, then 1., then 1.0, while 0.55 stays 0.55.
    return text.endsWithChar('.') ? text + "0" : text;
}

juce::String quoted(const juce::String& text)
{
    // Adds no escaping, so the text must hold no quote or backslash.
    return "\"" + text + "\"";
}
} // namespace

juce::String layoutJson()
{
    juce::StringArray lines;
    lines.add("{");
    lines.add(
        "  \"units\": \"Every region_3x is [x, y, width, height] in pixels of the 3x panel picture "
        "(3600 x 1078), origin at its top left. Divide by 3 for the 1x picture (1200 x 359 pixels), "
        "which is also the panel's own coordinate space; the 2x picture is 2400 x 718. Every region "
        "starts and ends on a multiple of 3, so the 1x and 2x crops and frames are exact thirds and two "
        "thirds of the 3x ones. Knob strips turn their pointer from the first to the second "
        "rotation_deg angle, measured clockwise from the start of travel, with the travel centred on "
        "straight up; frame i of n shows the value i / (n - 1). travel_units is the drag distance of "
        "the whole travel in tens of pixels and is a hint only.\",");
    lines.add("  \"still_panel\": \"The panel picture shows every knob at its still_value and every "
              "switch in its still state, with the meter needle at rest on 0 dB, so that a crop or a knob "
              "frame cut from it at the same place matches the picture around it. Neighbouring switch crops "
              "overlap by 6 pixels at 1x; each one shows only the bare panel in that margin. The SC HPF "
              "caption under its key is printed as 120 Hz; the live caption is drawn over a patch that hides "
              "it, blended from the panel's columns on either side of schpf_caption_patch, so nothing else "
              "is printed in that area.\",");
    lines.add("  \"kit_version\": \"SOLK front panel 1.0, warm dark finish. Every picture is drawn at 1x, 2x "
              "and 3x from one vector drawing; film strip frames and the panel are baseline JPEG, switch "
              "crops are RGB PNG and the logos RGBA PNG. Knob and needle frames also hold the panel behind "
              "them.\",");
    lines.add("  \"knob_strips\": {");
    const auto& knobs = knobPlaces();
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& k = knobs[i];
        // travel_units is 6 for 5-frame knobs and 10 for the rest. A comma follows every entry but
        // the last, which keeps the JSON valid.
        lines.add("    " + quoted(k.name) + ": {\"region_3x\": " + region(k.region) +
                  ", \"frames\": " + juce::String(k.frames) + ", \"rotation_deg\": [0, " +
                  number(k.rotationEnd) + "], \"travel_units\": " + (k.frames == 5 ? "6" : "10") +
                  ", \"still_value\": " + fraction(k.stillValue) + "}" + (i + 1 < knobs.size() ? "," : ""));
    }
    lines.add("  },");

    lines.add("  \"state_crops\": {");
    const auto& crops = cropPlaces();
    for (size_t i = 0; i < crops.size(); ++i)
    {
        const auto& c = crops[i];
        lines.add("    " + quoted(c.name) + ": {\"region_3x\": " + region(c.region) +
                  ", \"states\": [\"off\", \"on\"], \"still\": " + quoted(c.stillOn ? "on" : "off") + "}" +
                  (i + 1 < crops.size() ? "," : ""));
    }
    lines.add("  },");

    juce::StringArray calibration;
    for (const auto& [db, degrees] : needleScale())
        calibration.add(quoted(juce::String(db)) + ": " + number(degrees));
    lines.add("  \"needle\": {");
    lines.add("    \"region_3x\": " + region(needleRegion) + ",");
    lines.add("    \"frames\": " + juce::String(needleFrames) + ",");
    lines.add("    \"deg_range\": [" + number(needleDegreesFirst) + ", " + number(needleDegreesLast) + "],");
    lines.add("    \"db_to_deg\": {" + calibration.joinIntoString(", ") + "},");
    lines.add(
        "    \"note\": \"Frame i points at deg_range[0] + i / (frames - 1) of the range; the scale printed "
        "on the meter face follows db_to_deg (gain reduction in dB).\"");
    lines.add("  },");

    lines.add("  \"regions\": {");
    lines.add("    \"schpf_caption\": {\"region_3x\": " + region(schpfCaption) +
              ", \"note\": \"the live SC HPF frequency is written here\"},");
    lines.add("    \"schpf_caption_patch\": {\"region_3x\": " + region(schpfCaptionPatch) +
              ", \"note\": \"covers the frequency printed in the picture\"}");
    lines.add("  }");
    lines.add("}");
    return lines.joinIntoString("\n") + "\n";
}
} // namespace art
