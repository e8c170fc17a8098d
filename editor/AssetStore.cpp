/*
 * Indexes the embedded resources at construction into image and film-strip variants by name and
 * scale, and reads knob and crop placements from layout.json. getImage and getFrame pick a variant
 * by display tier and reuse a cached pixel size in most-recently-used order; otherwise they decode
 * and scale down, counting decodes and resamples in work. Leases name pictures whose sizes survive
 * the usual cache limits, and prepareLeased and prepareLeasedInSlices warm them one picture or
 * frame at a time within a time budget. clearCaches drops all images and rewinds every lease's
 * progress.
 */
#include "editor/AssetStore.h"

#include "editor/AssetFileName.h"
#include "editor/FilmStrip.h"
#include "services/BoundedJson.h"

#include <SolkAssetData.h>

namespace
{
// Scale up to 1 gives tier 1, up to 2 gives tier 2, and anything larger gives tier 3. For example,
// 1.25 gives tier 2.
int tierFor(float scale)
{
    if (scale <= 1.0f)
        return 1;
    return scale <= 2.0f ? 2 : 3;
}

// The smallest variant scale that reaches the tier, else the largest; the earlier of equal scales.
template <typename Variant> const Variant* pickForTier(const std::vector<Variant>& variants, int tier)
{
    // With scales {1, 3} and tier 2, scale 3 is picked. With {1} and tier 3 none reaches, so the
    // largest, 1, is used. The strict comparisons keep the first of equal scales, and null comes
    // back only for an empty list.
    const Variant* reaching = nullptr;
    const Variant* largest = nullptr;
    for (const auto& variant : variants)
    {
        if (variant.scale >= tier && (reaching == nullptr || variant.scale < reaching->scale))
            reaching = &variant;
        if (largest == nullptr || variant.scale > largest->scale)
            largest = &variant;
    }
    return reaching != nullptr ? reaching : largest;
}

// Never below one pixel. For example, 40 logical units at 1.25 give 50.
int pixels(int logical, float scale)
{
    return juce::jmax(1, juce::roundToInt((float)logical * scale));
}

// A picture is made at the display scale, but never beyond its variant's own resolution.
std::pair<int, int> imagePixels(const AssetStore::ImageVariant& variant, int width, int height, float scale)
{
    // A 2x variant shown at scale 3 is sized at 2, so 100 logical units give 200 pixels and the
    // caller stretches the rest.
    const float s = juce::jmin((float)variant.scale, scale);
    return {pixels(width, s), pixels(height, s)};
}

std::pair<int, int> framePixels(const AssetStore::StripVariant& variant, int width, int height, float scale)
{
    // Frames are further capped at the strip's stored frame size.
    const float s = juce::jmin((float)variant.scale, scale);
    return {juce::jmin(pixels(width, s), variant.width), juce::jmin(pixels(height, s), variant.height)};
}

// Counts the pixels of each image once, however many caches share them.
struct PixelTally
{
    std::set<const juce::ImagePixelData*> seen;
    size_t bytes = 0;

    void add(const juce::Image& image)
    {
        // The set of pixel-data pointers makes a second image sharing the same pixels add nothing.
        // A 100x50 ARGB image adds 20000 bytes.
        if (!image.isValid() || !seen.insert(image.getPixelData()).second)
            return;
        const size_t channels = image.getFormat() == juce::Image::SingleChannel ? 1
                                : image.getFormat() == juce::Image::RGB         ? 3
                                                                                : 4;
        bytes += (size_t)image.getWidth() * (size_t)image.getHeight() * channels;
    }
};

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::String cacheKey(const juce::StringArray& parts)
{
    return parts.joinIntoString("|");
}

// Set by the constructor and cleared by the destructor, so static callers can tell whether the
// singleton exists without calling instance(), which would build it.
const AssetStore* builtStore = nullptr;

// Calls the function with each property name and value of a JSON object, in the object's order.
template <typename Function> void forEachEntry(const juce::var& object, Function&& function)
{
    // A missing key or a value that is not an object yields no calls at all.
    if (auto* properties = object.getDynamicObject())
        for (const auto& property : properties->getProperties())
            function(property.name.toString(), property.value);
}

juce::Image decodeImage(const void* data, size_t size)
{
    return juce::ImageFileFormat::loadFrom(data, size);
}

juce::Image halved(const juce::Image& source)
{
    // Each output pixel averages a 2x2 block, with +2 to round: channels 10, 11, 11, 11 give (43 +
    // 2) >> 2 = 11. Odd sizes truncate, so the last source row or column is dropped. Four bytes a
    // pixel are read, which holds because resampleImage converts to ARGB first.
    juce::Image result(juce::Image::ARGB, source.getWidth() / 2, source.getHeight() / 2, false);
    const juce::Image::BitmapData from(source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to(result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < result.getHeight(); ++y)
    {
        for (int x = 0; x < result.getWidth(); ++x)
        {
            const juce::uint8* corners[] = {
                from.getPixelPointer(2 * x, 2 * y), from.getPixelPointer(2 * x + 1, 2 * y),
                from.getPixelPointer(2 * x, 2 * y + 1), from.getPixelPointer(2 * x + 1, 2 * y + 1)};
            auto* out = to.getPixelPointer(x, y);
            for (int channel = 0; channel < 4; ++channel)
                out[channel] = (juce::uint8)((corners[0][channel] + corners[1][channel] +
                                              corners[2][channel] + corners[3][channel] + 2) >>
                                             2);
        }
    }
    return result;
}
} // namespace

juce::Image resampleImage(const juce::Image& image, int width, int height)
{
    width = juce::jmax(1, width);
    height = juce::jmax(1, height);
    auto current = image.convertedToFormat(juce::Image::ARGB);
    // Halves while both sides are at least twice the target. Taking 800x400 to 150x75, it goes
    // 400x200, then 200x100, then stops, and the high-quality draw makes the last step.
    while (current.getWidth() >= 2 * width && current.getHeight() >= 2 * height)
        current = halved(current);
    // An exact halving needs no drawing.
    if (current.getWidth() == width && current.getHeight() == height)
        return current;

    // The cleared image is filled with stretchToFit, so the aspect ratio follows the requested
    // size.
    juce::Image result(juce::Image::ARGB, width, height, true);
    juce::Graphics g(result);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(current, result.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    return result;
}

const char* getAssetResource(const char* identifier, int& size)
{
    // size is zeroed first, so every failure path leaves it at 0.
    size = 0;
    if (identifier == nullptr || *identifier == 0)
        return nullptr;
    const char* data = SolkAssetData::getNamedResource(identifier, size);
    if (data == nullptr)
        size = 0;
    return data;
}

const char* findResourceByFileName(const juce::String& fileName, int& size)
{
    size = 0;
    // A linear scan by original file name. The first match wins, and no match leaves size 0.
    for (int i = 0; i < SolkAssetData::namedResourceListSize; ++i)
        if (fileName == juce::String::fromUTF8(SolkAssetData::originalFilenames[i]))
            return getAssetResource(SolkAssetData::namedResourceList[i], size);
    return nullptr;
}

AssetStore& AssetStore::instance()
{
    // A function-local static, so the store is built on first use.
    static AssetStore store;
    return store;
}

bool AssetStore::isBuilt()
{
    return builtStore != nullptr;
}

AssetStore::~AssetStore()
{
    builtStore = nullptr;
}

AssetStore::AssetStore()
{
    // Marked as built before indexing, so isBuilt is already true while the constructor runs.
    builtStore = this;
    for (int i = 0; i < SolkAssetData::namedResourceListSize; ++i)
        indexResource(SolkAssetData::namedResourceList[i], SolkAssetData::originalFilenames[i]);
    readLayout();
}

void AssetStore::indexResource(const char* identifier, const char* fileName)
{
    // Names outside the variant form, such as the layout or the logo files, are not indexed.
    const auto parts = solk::assets::parseAssetFileName(juce::String::fromUTF8(fileName));
    if (!parts)
        return;

    int size = 0;
    const char* data = getAssetResource(identifier, size);
    // Strips are parsed now and dropped if unreadable. Images keep only a pointer into the
    // embedded data and are decoded on first use.
    if (parts->extension == "vkf")
    {
        if (const auto strip = solk::assets::readFilmStrip(data, size, parts->scale))
            stripVariants[parts->name].push_back(*strip);
        return;
    }
    if (data != nullptr)
        imageVariants[parts->name].push_back({data, size, parts->scale});
}

void AssetStore::readLayout()
{
    int size = 0;
    const char* data = findResourceByFileName("layout.json", size);
    // Without the layout file the root is void, and both passes below find no entries.
    const auto root =
        data != nullptr ? orbel::parseBoundedJson(juce::String::fromUTF8(data, size)) : juce::var();

    forEachEntry(root["knob_strips"],
                 [this](const juce::String& name, const juce::var& entry)
                 {
                     // operator[] creates the spec or overwrites one with the same name.
                     // rotationEnd is set only from a second array element, and otherwise keeps
                     // its default.
                     auto& placement = knobSpecs[name];
                     placement.name = name;
                     placement.bounds = readRegion3x(entry["region_3x"]);
                     placement.frames = (int)entry["frames"];
                     if (const auto* rotation = entry["rotation_deg"].getArray();
                         rotation != nullptr && rotation->size() >= 2)
                         placement.rotationEnd = (float)(*rotation)[1];
                     placement.stillValue = (float)entry["still_value"];
                 });

    forEachEntry(root["state_crops"],
                 [this](const juce::String& name, const juce::var& entry)
                 {
                     auto& placement = cropSpecs[name];
                     placement.name = name;
                     placement.bounds = readRegion3x(entry["region_3x"]);
                     if (const auto* states = entry["states"].getArray())
                         for (const auto& state : *states)
                             placement.states.add(state.toString());
                     placement.still = entry["still"].toString();
                 });
}

// Regions are stored at 3x and divided into logical units: [30, 60, 90, 120] becomes (10, 20, 30,
// 40). Fewer than four values, or any value that is not a number, gives an empty rectangle.
juce::Rectangle<float> AssetStore::readRegion3x(const juce::var& value)
{
    const auto* numbers = value.getArray();
    if (numbers == nullptr || numbers->size() < 4)
        return {};
    for (int i = 0; i < 4; ++i)
        if (const auto& n = (*numbers)[i]; !(n.isInt() || n.isInt64() || n.isDouble()))
            return {};
    const auto third = [numbers](int i) { return (float)(*numbers)[i] / 3.0f; };
    return {third(0), third(1), third(2), third(3)};
}

const AssetStore::ImageVariant* AssetStore::pickVariant(const juce::String& name, float scale) const
{
    const auto found = imageVariants.find(name);
    return found == imageVariants.end() ? nullptr : pickForTier(found->second, tierFor(scale));
}

const AssetStore::StripVariant* AssetStore::pickStrip(const juce::String& strip, float scale) const
{
    const auto found = stripVariants.find(strip);
    // An empty variant list counts as no strip, so pickForTier is never given nothing.
    return found == stripVariants.end() || found->second.empty() ? nullptr
                                                                 : pickForTier(found->second, tierFor(scale));
}

juce::Image AssetStore::decodedSource(const juce::String& name, const ImageVariant& variant)
{
    // One decoded image is kept per name. A different variant replaces it, so switching between
    // scales of different tiers decodes again, and a failed decode is retried on the next call.
    auto& source = decodedSources[name];
    if (source.variant != &variant || !source.image.isValid())
    {
        ++work.decodes;
        source = {&variant, decodeImage(variant.data, (size_t)variant.size)};
    }
    return source.image;
}

juce::Image AssetStore::scaledDown(const juce::Image& image, int width, int height)
{
    ++work.resamples;
    return resampleImage(image, width, height);
}

juce::Image AssetStore::getImage(const juce::String& name, int width, int height, float scale)
{
    const auto* variant = pickVariant(name, scale);
    if (variant == nullptr)
        return {};

    // Cached sizes are keyed by the pixel size that was worked out, not by the requested scale.
    const auto [pixelWidth, pixelHeight] = imagePixels(*variant, width, height, scale);
    auto& sizes = scaledImages[name];
    const auto hit = std::find_if(sizes.begin(), sizes.end(),
                                  [&](const ScaledImage& entry)
                                  { return entry.width == pixelWidth && entry.height == pixelHeight; });
    if (hit != sizes.end())
    {
        // Rotating the hit to the front keeps the list in most-recently-used order, which
        // trimUnleasedSizes relies on.
        std::rotate(sizes.begin(), hit, hit + 1);
        return sizes.front().image;
    }

    const auto decoded = decodedSource(name, *variant);
    if (!decoded.isValid())
        return {};
    // Never enlarged: the caller's drawing stretches a picture that is smaller than asked for.
    auto image = decoded.getWidth() > pixelWidth ? scaledDown(decoded, pixelWidth, pixelHeight)
                                                 : decoded.convertedToFormat(juce::Image::ARGB);
    // New sizes enter at the front and are then trimmed, so the oldest unleased size goes first.
    sizes.insert(sizes.begin(), {pixelWidth, pixelHeight, image});
    trimUnleasedSizes(name, sizes);
    return image;
}

juce::Image AssetStore::getKeptImage(const juce::String& name, float scale)
{
    const auto* variant = pickVariant(name, scale);
    return variant == nullptr ? juce::Image() : decodedSource(name, *variant);
}

size_t AssetStore::cachedSizeCount(const juce::String& name) const
{
    const auto found = scaledImages.find(name);
    return found == scaledImages.end() ? 0 : found->second.size();
}

juce::Image AssetStore::getFrame(const juce::String& strip, int index, int width, int height, float scale)
{
    const auto* found = pickStrip(strip, scale);
    if (found == nullptr)
        return {};
    const auto& variant = *found;

    // The index is clamped into the strip. With 128 frames, 200 becomes 127 and -1 becomes 0.
    index = juce::jlimit(0, variant.frameCount - 1, index);
    const auto [pixelWidth, pixelHeight] = framePixels(variant, width, height, scale);
    // This has the same form as leasedKey, so a size is leased when a lease's picture names this
    // strip at the same pixel size.
    const auto sizeKey = cacheKey({strip, juce::String(pixelWidth), juce::String(pixelHeight)});
    // A leased size keeps every frame of the strip: three bytes a pixel, as the frames have no
    // transparency.
    if (leasedKeys.count(sizeKey) != 0)
    {
        // A leased size keeps a slot for every frame and decodes each one once, on first request.
        auto& leased = leasedFrames[sizeKey];
        leased.resize((size_t)variant.frameCount);
        if (!leased[(size_t)index].isValid())
            leased[(size_t)index] =
                decodeFrame(variant, index, pixelWidth, pixelHeight).convertedToFormat(juce::Image::RGB);
        return leased[(size_t)index];
    }

    // Unleased frames share a per-strip most-recently-used list keyed by frame index and size,
    // capped at framesKept entries.
    const auto key = cacheKey({juce::String(index), juce::String(pixelWidth), juce::String(pixelHeight)});
    auto& frames = frameCaches[strip];
    const auto hit =
        std::find_if(frames.begin(), frames.end(), [&key](const auto& entry) { return entry.first == key; });
    if (hit != frames.end())
    {
        std::rotate(frames.begin(), hit, hit + 1);
        return frames.front().second;
    }

    auto image = decodeFrame(variant, index, pixelWidth, pixelHeight);
    // A failed decode is not cached, so it is tried again on the next call.
    if (!image.isValid())
        return {};
    frames.insert(frames.begin(), {key, image});
    if (frames.size() > framesKept)
        frames.resize(framesKept);
    return image;
}

juce::Image AssetStore::decodeFrame(const StripVariant& variant, int index, int width, int height)
{
    const auto bytes = solk::assets::frameBytes(variant, index);
    if (bytes.data == nullptr)
        return {};
    ++work.decodes;
    const auto decoded = decodeImage(bytes.data, bytes.size);
    if (!decoded.isValid())
        return {};
    // The decoded frame is resampled only when its size differs from the one asked for.
    return decoded.getWidth() == width && decoded.getHeight() == height
               ? decoded.convertedToFormat(juce::Image::ARGB)
               : scaledDown(decoded, width, height);
}

int AssetStore::frameCount(const juce::String& strip) const
{
    const auto found = stripVariants.find(strip);
    // The count comes from the first indexed variant, whatever scale is later picked.
    return found == stripVariants.end() || found->second.empty() ? 0 : found->second.front().frameCount;
}

const AssetStore::KnobSpec* AssetStore::findKnobSpec(const juce::String& name) const
{
    const auto found = knobSpecs.find(name);
    return found == knobSpecs.end() ? nullptr : &found->second;
}

const AssetStore::CropSpec* AssetStore::findStateCrop(const juce::String& name) const
{
    const auto found = cropSpecs.find(name);
    return found == cropSpecs.end() ? nullptr : &found->second;
}

void AssetStore::clearCaches()
{
    // Does nothing before the store exists, so clearing never forces it to be built.
    if (builtStore == nullptr)
        return;
    auto& store = instance();
    store.scaledImages.clear();
    store.decodedSources.clear();
    store.frameCaches.clear();
    store.leasedFrames.clear();
    // Lease progress is rewound so that prepareLeased warms every leased picture again.
    for (auto& [id, record] : store.leases)
        record.nextPicture = 0, record.nextFrame = 0;
}

// The source's id becomes 0, so its destructor releases nothing.
AssetStore::Lease::Lease(Lease&& other) noexcept
    : id(std::exchange(other.id, 0)), leasedScale(other.leasedScale)
{
}

AssetStore::Lease& AssetStore::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other)
    {
        // The lease held before the assignment is given back before the other's is taken over.
        release();
        id = std::exchange(other.id, 0);
        leasedScale = other.leasedScale;
    }
    return *this;
}

AssetStore::Lease::~Lease()
{
    release();
}

void AssetStore::Lease::release()
{
    // Once the store is destroyed, a late Lease destructor only clears its id.
    if (id != 0 && builtStore != nullptr)
        instance().release(id);
    id = 0;
}

AssetStore::Lease AssetStore::lease(std::vector<Picture> pictures, float scale)
{
    // Ids start at 1, because 0 marks a lease that holds nothing.
    const int id = ++lastLeaseId;
    leases[id] = {scale, std::move(pictures)};
    holdLeasedSizes();
    return {id, scale};
}

void AssetStore::release(int leaseId)
{
    // An unknown id changes nothing. After the keys are rebuilt, every name is trimmed, since
    // sizes that were leased may now exceed sizesKept.
    if (leases.erase(leaseId) == 0)
        return;
    holdLeasedSizes();
    for (auto& [name, sizes] : scaledImages)
        trimUnleasedSizes(name, sizes);
}

void AssetStore::holdLeasedSizes()
{
    // Rebuilt from every live lease, then any leased frame set whose key is no longer leased is
    // freed.
    leasedKeys.clear();
    for (const auto& [id, record] : leases)
        for (const auto& picture : record.pictures)
            if (auto key = leasedKey(picture, record.scale); key.isNotEmpty())
                leasedKeys.insert(std::move(key));
    for (auto it = leasedFrames.begin(); it != leasedFrames.end();)
        it = leasedKeys.count(it->first) != 0 ? std::next(it) : leasedFrames.erase(it);
}

juce::String AssetStore::leasedKey(const Picture& picture, float scale) const
{
    // The same size arithmetic as getImage and getFrame, so the keys match what they look up. A
    // picture with no variant gives an empty key, which is not held.
    std::pair<int, int> size;
    if (picture.isStrip)
    {
        const auto* variant = pickStrip(picture.name, scale);
        if (variant == nullptr)
            return {};
        size = framePixels(*variant, picture.width, picture.height, scale);
    }
    else
    {
        const auto* variant = pickVariant(picture.name, scale);
        if (variant == nullptr)
            return {};
        size = imagePixels(*variant, picture.width, picture.height, scale);
    }
    return cacheKey({picture.name, juce::String(size.first), juce::String(size.second)});
}

// The sizes are most recently used first: the leased ones all stay, the others up to sizesKept.
void AssetStore::trimUnleasedSizes(const juce::String& name, std::vector<ScaledImage>& sizes) const
{
    // Leased entries never add to the count. With [A, B leased, C, D] and a sizesKept of 2, A and
    // C are kept and D is erased.
    size_t unleased = 0;
    for (auto it = sizes.begin(); it != sizes.end();)
    {
        const bool leased =
            leasedKeys.count(cacheKey({name, juce::String(it->width), juce::String(it->height)})) != 0;
        it = leased || ++unleased <= sizesKept ? std::next(it) : sizes.erase(it);
    }
}

bool AssetStore::prepareLeased(double budgetMs)
{
    // The clock is checked only after each item, so one item may overrun the budget. true means
    // every lease is fully prepared.
    const double start = nowMs();
    for (auto& [id, record] : leases)
        while (prepareNext(record))
            if (nowMs() - start >= budgetMs)
                return false;
    return true;
}

bool AssetStore::prepareLeasedInSlices()
{
    // Each 16 ms window allows 4 ms of work. Spending 3 ms at t = 0 leaves 1 ms for a call at t =
    // 5, a call at t = 10 returns false, and t = 16 starts a new window.
    constexpr double sliceMs = 16.0, allowanceMs = 4.0;
    const double now = nowMs();
    if (now - sliceStartMs >= sliceMs)
        sliceStartMs = now, sliceSpentMs = 0.0;
    if (sliceSpentMs >= allowanceMs)
        return false;
    const bool ready = prepareLeased(allowanceMs - sliceSpentMs);
    sliceSpentMs += nowMs() - now;
    return ready;
}

// Makes the record's next picture or frame ready; false when the record has nothing left to prepare.
bool AssetStore::prepareNext(LeaseRecord& record)
{
    // A strip takes one step per frame, then moves to the next picture. A strip with no frames, or
    // an image, takes a single step.
    if (record.nextPicture >= record.pictures.size())
        return false;
    const auto& picture = record.pictures[record.nextPicture];
    if (picture.isStrip && record.nextFrame < frameCount(picture.name))
    {
        getFrame(picture.name, record.nextFrame++, picture.width, picture.height, record.scale);
        return true;
    }
    if (!picture.isStrip)
        getImage(picture.name, picture.width, picture.height, record.scale);
    ++record.nextPicture;
    record.nextFrame = 0;
    return true;
}

size_t AssetStore::cachedBytes() const
{
    // All four caches are counted, and an image shared between them is counted once.
    PixelTally tally;
    for (const auto& [name, sizes] : scaledImages)
        for (const auto& size : sizes)
            tally.add(size.image);
    for (const auto& [name, source] : decodedSources)
        tally.add(source.image);
    for (const auto& [strip, frames] : frameCaches)
        for (const auto& frame : frames)
            tally.add(frame.second);
    for (const auto& [key, frames] : leasedFrames)
        for (const auto& frame : frames)
            tally.add(frame);
    return tally.bytes;
}
