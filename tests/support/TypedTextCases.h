#pragma once

// Texts that reach a parameter as typed values, and what each must give. One table for every road a text
// takes into the plug-in: the editor's value field, CLAP text_to_value and the VST3 edit controller. Every
// parameter here has a control on the panel. Plain C++, so that the dlopen CLAP host can use it too.

#include <optional>
#include <string>
#include <vector>

namespace typedtext
{
struct Parameter
{
    const char* id;
    const char* name; // as a host sees it
    double start;     // plain value set before the text arrives
    double minimum, maximum;

    double normalised(double plain) const { return (plain - minimum) / (maximum - minimum); }
    double plain(double normalisedValue) const { return minimum + normalisedValue * (maximum - minimum); }
};

inline const Parameter input{"input", "Input", 7.0, 0.0, 10.0};
inline const Parameter output{"output", "Output", 6.0, -12.0, 12.0};
inline const Parameter release{"release", "Release", 70.0, 0.0, 100.0};
inline const Parameter mix{"mix", "Mix", 40.0, 0.0, 100.0};
inline const Parameter ratio{"ratio", "Ratio", 1.0, 0.0, 4.0};
inline const Parameter schpf{"schpf", "SC HPF", 3.0, 0.0, 5.0};
inline const Parameter autogain{"autogain", "Auto Gain", 1.0, 0.0, 1.0};
inline const Parameter bypass{"bypass", "Bypass", 0.0, 0.0, 1.0};

struct Case
{
    Parameter parameter;
    std::string typed;
    std::optional<double> plain; // nothing: the text is refused and the value stays at start
    double tolerance = 1e-4;
};

inline std::string repeated(const char* piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

inline const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        // A number, with or without one of the parameter's units, in any case, with or without a space.
        {output, "1,5", 1.5},
        {output, "-3 dB", -3.0},
        {output, "-3dB", -3.0},
        {output, " +2 ", 2.0},
        {output, "12 DB", 12.0},
        {output, "-1.5E+1", -12.0},
        {output, "1e1", 10.0},
        {output, "0." + repeated("0", 400) + "1e402", 10.0},
        {input, ".5", 0.5},
        {input, "5.", 5.0},
        {input, "2,25", 2.25},
        {input, "1e3", 10.0},
        {input, "-3.5", 0.0},
        {mix, "80 %", 80.0},
        {mix, "12.5%", 12.5},
        {mix, "0", 0.0},
        // Release shows milliseconds: seconds are read too, and "%" is the knob position itself.
        {release, "1.2 s", 0.0},
        {release, "1.2s", 0.0},
        {release, "0,5 S", 25.74, 0.01},
        {release, "1200 ms", 0.0},
        {release, "40 ms", 100.0},
        {release, "220", 49.88, 0.01},
        {release, "10", 100.0},
        {release, "25%", 25.0},
        // A choice or a switch takes one of its value names, in any case.
        {ratio, "SLAM", 4.0},
        {ratio, "slam", 4.0},
        {ratio, "8:1", 2.0},
        {schpf, "60 hz", 2.0},
        {schpf, "OFF", 0.0},
        {autogain, "off", 0.0},
        {bypass, "ON", 1.0},
        // Anything else is refused.
        {output, "12abc", {}},
        {output, "3 - 5", {}},
        {output, "0x10", {}},
        {output, "abc", {}},
        {output, "", {}},
        {output, "   ", {}},
        {output, "1.2.3", {}},
        {output, "1,2,3", {}},
        {output, "1 000", {}},
        {output, "--5", {}},
        {output, "+", {}},
        {output, "-", {}},
        {output, ".", {}},
        {output, "e5", {}},
        {output, "5e", {}},
        {output, "5e+", {}},
        {output, "1e999", {}},
        {output, repeated("9", 100000), {}},
        {output, "nan", {}},
        {output, "inf", {}},
        {output, std::string("\xe2\x88\x92") + "5", {}}, // a minus sign that is not the ASCII one
        {output, "\xef\xbc\x95", {}},                    // a full-width digit
        {output, "5 %", {}},
        {output, "5 ms", {}},
        {output, "dB", {}},
        {output, "5 dB dB", {}},
        {input, "3 dB", {}},
        {input, "7 %", {}},
        {release, "1.2 h", {}},
        {release, "50 %%", {}},
        {release, "ms", {}},
        {mix, "40 dB", {}},
        {ratio, "4", {}},
        {ratio, "8:1x", {}},
        {schpf, "120", {}},
        {autogain, "yes", {}},
        {autogain, "0", {}},
        {bypass, "2", {}},
    };
    return table;
}

inline std::string describe(const Case& c)
{
    const auto shown = c.typed.size() > 40 ? c.typed.substr(0, 40) + "..." : c.typed;
    return std::string(c.parameter.id) + " <- \"" + shown + "\"";
}
} // namespace typedtext
