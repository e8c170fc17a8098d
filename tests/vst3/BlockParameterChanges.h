/*
 * Hands a plug-in's process() call at most one parameter change: a single point at sample offset
 * 0. The class is both the change list and, privately, the one value queue in it. getParameterData
 * returns this object as its queue, and set and clear decide whether that queue exists. Reference
 * counting does nothing, so the object must outlive every process() call it is given to.
 */
#pragma once

// The parameter changes a host hands one process() call: at most one parameter, with one value at the block's
// start, as a host plays an automation lane one block at a time.

#include "pluginterfaces/vst/ivstparameterchanges.h"

class BlockParameterChanges : public Steinberg::Vst::IParameterChanges,
                              private Steinberg::Vst::IParamValueQueue
{
  public:
    // No change in this block.
    void clear() { holding = false; }
    // Replaces any change held before; the next block sees only this one.
    void set(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value)
    {
        parameter = id;
        pointValue = value;
        holding = true;
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return holding ? 1 : 0; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        // The same object serves as the queue; any index other than 0, or no change held, gives
        // null.
        return holding && index == 0 ? this : nullptr;
    }
    // The list is read-only to the plug-in: adding a queue is refused with index -1.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                  Steinberg::int32& index) override
    {
        index = -1;
        return nullptr;
    }

    // Answers only as the change list and FUnknown, not as a value queue.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, IParameterChanges::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *object = static_cast<IParameterChanges*>(this);
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

  private:
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return parameter; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    // The single point sits at offset 0, the start of the block; any index other than 0 is
    // refused.
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        if (index != 0)
            return Steinberg::kResultFalse;
        sampleOffset = 0;
        value = pointValue;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                           Steinberg::int32& index) override
    {
        index = -1;
        return Steinberg::kResultFalse;
    }

    bool holding = false;
    Steinberg::Vst::ParamID parameter = 0;
    Steinberg::Vst::ParamValue pointValue = 0.0;
};
