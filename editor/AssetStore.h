#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <utility>
#include <vector>

// The process-wide store of the embedded pictures: the panel still, the switch crops, the logos and the
// film strips of the knobs and the meter needle, each at 1x, 2x and 3x, plus the knob and switch placements
// read from "layout.json". Pictures are decoded lazily and only ever scaled down. Each picture keeps its
// decoded source and its few most recently used pixel sizes, so that dragging the window size neither
// decodes again nor piles up a copy per size. Everything runs on the message thread; the caches are not
// locked.
class AssetStore
{
  public:
    struct ImageVariant
    {
        const char* data = nullptr;
        int size = 0;
        int scale = 1;
    };

    struct StripVariant
    {
        int scale = 1;
        int frameCount = 0;
        int width = 0;
        int height = 0;
        const juce::uint8* offsets = nullptr;
        const juce::uint8* frameData = nullptr;
        size_t dataSize = 0;
    };

    struct KnobSpec
    {
        juce::String name;
        juce::Rectangle<float> bounds;
        int frames = 0;
        float rotationEnd = 280.0f;
        float stillValue = 0.0f;
    };

    struct CropSpec
    {
        juce::String name;
        juce::Rectangle<float> bounds;
        juce::StringArray states;
        juce::String still;
    };

    // Pixel sizes kept per picture, least recently used first out.
    static constexpr size_t sizesKept = 4;

    static AssetStore& instance();
    // Whether instance() has built the store yet.
    static bool isBuilt();

    // The named picture for a logical size at a display scale, from the best variant, never enlarged.
    juce::Image getImage(const juce::String& name, int width, int height, float scale);
    // The best variant's picture at its own resolution.
    juce::Image getKeptImage(const juce::String& name, float scale);
    // One frame of a film strip for a logical size at a display scale; the index is clamped to the strip.
    juce::Image getFrame(const juce::String& strip, int index, int width, int height, float scale);
    int frameCount(const juce::String& strip) const;

    const KnobSpec* findKnobSpec(const juce::String& name) const;
    const CropSpec* findStateCrop(const juce::String& name) const;

    // The pixel sizes of the named picture that are cached now.
    size_t cachedSizeCount(const juce::String& name) const;

    // Empties the scaled-image, decoded-source and film-strip frame caches of the store, if it was ever
    // built; later requests rebuild them.
    static void clearCaches();

  private:
    using FrameList = std::vector<std::pair<juce::String, juce::Image>>;

    struct ScaledImage
    {
        int width = 0;
        int height = 0;
        juce::Image image;
    };

    struct DecodedSource
    {
        const ImageVariant* variant = nullptr;
        juce::Image image;
    };

    AssetStore();

    void indexResource(const char* identifier, const char* fileName);
    void readLayout();
    const ImageVariant* pickVariant(const juce::String& name, float scale) const;
    juce::Image decodedSource(const juce::String& name, const ImageVariant& variant);
    static juce::Rectangle<float> readRegion3x(const juce::var& value);

    std::map<juce::String, KnobSpec> knobSpecs;
    std::map<juce::String, CropSpec> cropSpecs;
    std::map<juce::String, std::vector<ImageVariant>> imageVariants;
    std::map<juce::String, std::vector<StripVariant>> stripVariants;
    std::map<juce::String, std::vector<ScaledImage>> scaledImages; // most recently used first
    std::map<juce::String, DecodedSource> decodedSources;          // the variant decoded last
    std::map<juce::String, FrameList> frameCaches;
};

// Scales a picture down: halves it by 2 x 2 averaging while it stays at least twice the target, then one
// high-quality draw to the exact size.
juce::Image resampleImage(const juce::Image& image, int width, int height);

// The embedded resource with the given identifier (the file name with "." as "_" and only letters, digits
// and "_" kept); null with size 0 when there is none.
const char* getAssetResource(const char* identifier, int& size);
// The embedded resource made from exactly this file name; null with size 0 when there is none.
const char* findResourceByFileName(const juce::String& fileName, int& size);
