#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

// The process-wide store of the embedded pictures: the panel still, the switch crops, the logos and the
// film strips of the knobs and the meter needle, each at 1x, 2x and 3x, plus the knob and switch placements
// read from "layout.json". Pictures are decoded lazily and only ever scaled down.
//
// Every open editor holds a lease on the pixel sizes it draws at its display scale: those stay cached, every
// frame of its film strips included, for as long as the lease lives, however many other scales come and go.
// Sizes that no lease holds are bounded: a few most recently used per picture and a few frames per strip,
// so that dragging the window size neither decodes again nor piles up a copy per size. Leased pictures are
// made ready a slice at a time off the paint path, so that a settled editor paints without decoding.
// Everything runs on the message thread; the caches are not locked.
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

    // Pixel sizes kept per picture that no lease holds, least recently used first out.
    static constexpr size_t sizesKept = 4;
    // Frames kept per strip at the sizes that no lease holds, least recently used first out.
    static constexpr size_t framesKept = 8;

    // A picture as an editor draws it: its logical size, and whether it is a film strip (all its frames).
    struct Picture
    {
        juce::String name;
        int width = 0;
        int height = 0;
        bool isStrip = false;
    };

    // One editor's hold on the pixel sizes of its pictures at one display scale. Destroying it, or
    // assigning another lease to it, lets those sizes go.
    class Lease
    {
      public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();

        bool isHeld() const { return id != 0; }
        float scale() const { return leasedScale; }

      private:
        friend class AssetStore;
        Lease(int leaseId, float scale) : id(leaseId), leasedScale(scale) {}
        void release();

        int id = 0;
        float leasedScale = 0.0f;

        JUCE_DECLARE_NON_COPYABLE(Lease)
    };

    // The decodes and resamples the store has made since it was built.
    struct Counters
    {
        int decodes = 0;
        int resamples = 0;
    };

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

    // Holds the pixel sizes of the pictures at the display scale until the lease goes.
    Lease lease(std::vector<Picture> pictures, float scale);
    // Decodes and scales what the open leases still lack, until about budgetMs have passed (at least one
    // picture or frame); true when every leased picture is ready.
    bool prepareLeased(double budgetMs);
    // prepareLeased on a process-wide allowance, so that any number of editors calling it from their timers
    // together take no more than a quarter of the message thread.
    bool prepareLeasedInSlices();
    Counters counters() const { return work; }
    // Bytes of decoded pixels held by all caches.
    size_t cachedBytes() const;

    // Empties the scaled-image, decoded-source, film-strip frame and leased-frame caches of the store, if it
    // was ever built; later requests rebuild them. Leases stay, to be prepared again.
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

    struct LeaseRecord
    {
        float scale = 0.0f;
        std::vector<Picture> pictures;
        size_t nextPicture = 0;
        int nextFrame = 0;
    };

    AssetStore();
    ~AssetStore();

    void release(int leaseId);
    void holdLeasedSizes();
    void trimUnleasedSizes(const juce::String& name, std::vector<ScaledImage>& sizes) const;
    bool prepareNext(LeaseRecord& record);
    juce::String leasedKey(const Picture& picture, float scale) const;
    const StripVariant* pickStrip(const juce::String& strip, float scale) const;
    juce::Image decodeFrame(const StripVariant& variant, int index, int width, int height);
    juce::Image scaledDown(const juce::Image& image, int width, int height);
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

    std::map<int, LeaseRecord> leases;
    int lastLeaseId = 0;
    std::set<juce::String> leasedKeys;                             // "name|width|height" of leased sizes
    std::map<juce::String, std::vector<juce::Image>> leasedFrames; // every frame of a leased strip size
    Counters work;
    double sliceStartMs = 0.0;
    double sliceSpentMs = 0.0;
};

// Scales a picture down: halves it by 2 x 2 averaging while it stays at least twice the target, then one
// high-quality draw to the exact size.
juce::Image resampleImage(const juce::Image& image, int width, int height);

// The embedded resource with the given identifier (the file name with "." as "_" and only letters, digits
// and "_" kept); null with size 0 when there is none.
const char* getAssetResource(const char* identifier, int& size);
// The embedded resource made from exactly this file name; null with size 0 when there is none.
const char* findResourceByFileName(const juce::String& fileName, int& size);
