/*
 * Turns an input kind into the value a request carries, and into a readable name for test output.
 * Small numbers are passed in the value itself, while records are passed as pointers to members of
 * the RequestInputs object. That object must therefore outlive the request. The constructor
 * prepares the frame records once, and make only selects among them.
 */
#include "tests/plugin/foundation/RequestFixtures.h"

#include "host/MixedValue.h"

namespace fractalume::foundation {

std::ostream& operator<<(std::ostream& out, Input input) {
    switch (input) {
    case Input::Zero:
        return out << "Zero";
    case Input::Null:
        return out << "Null";
    case Input::Index0:
        return out << "Index0";
    case Input::Index14:
        return out << "Index14";
    case Input::Index15:
        return out << "Index15";
    case Input::Capability5:
        return out << "Capability5";
    case Input::Capability10:
        return out << "Capability10";
    case Input::Capability11:
        return out << "Capability11";
    case Input::Capability16:
        return out << "Capability16";
    case Input::SampleRate:
        return out << "SampleRate";
    case Input::ParameterChange:
        return out << "ParameterChange";
    case Input::Time:
        return out << "Time";
    case Input::Viewport:
        return out << "Viewport";
    case Input::BeatInfo:
        return out << "BeatInfo";
    case Input::HostInfo:
        return out << "HostInfo";
    case Input::Frame:
        return out << "Frame";
    case Input::FrameNoInputs:
        return out << "FrameNoInputs";
    case Input::FrameNullList:
        return out << "FrameNullList";
    case Input::FrameNullFirst:
        return out << "FrameNullFirst";
    }
    // Reached only by a value outside the enumerators, which prints as its number: 99 gives
    // Input99.
    return out << "Input" << static_cast<int>(input);
}

RequestInputs::RequestInputs() {
    // Parameter 3 defaults to 0.0, so a change to 0.9 is visible if it is applied.
    parameterChange_.ParameterNumber = 3;
    parameterChange_.NewParameterValue = host::mixedFromFloat(0.9f);
    frame_.numInputTextures = 1;
    // The frame points at an array inside this same object, so a copy of the object would still
    // point into the one it was copied from.
    frame_.inputTextures = textures_;
    frame_.HostFBO = 0;
    // The three variants are copied once the common fields are set; each then changes a single
    // field, so a failing request can be traced to that field.
    frameNoInputs_ = frame_;
    // The list pointer stays valid here, so the count alone says that there is no input.
    frameNoInputs_.numInputTextures = 0;
    frameNullList_ = frame_;
    frameNullList_.inputTextures = nullptr;
    frameNullFirst_ = frame_;
    frameNullFirst_.inputTextures = nullTextures_;
}

// Pointers stay valid as long as this object does. Repeated calls return the same record, so
// anything written through the pointer is seen by the next request that uses it.
FFMixed RequestInputs::make(Input input) {
    switch (input) {
    case Input::Zero:
        return host::mixedFromUInt(0);
    case Input::Null:
        return host::mixedFromPointer(nullptr);
    case Input::Index0:
        return host::mixedFromUInt(0);
    case Input::Index14:
        return host::mixedFromUInt(14);
    case Input::Index15:
        return host::mixedFromUInt(15);
    case Input::Capability5:
        return host::mixedFromUInt(5);
    case Input::Capability10:
        return host::mixedFromUInt(10);
    case Input::Capability11:
        return host::mixedFromUInt(11);
    case Input::Capability16:
        return host::mixedFromUInt(16);
    case Input::SampleRate:
        return host::mixedFromUInt(44100);
    case Input::ParameterChange:
        return host::mixedFromPointer(&parameterChange_);
    case Input::Time:
        return host::mixedFromPointer(&time_);
    case Input::Viewport:
        return host::mixedFromPointer(&viewport_);
    case Input::BeatInfo:
        return host::mixedFromPointer(&beatInfo_);
    case Input::HostInfo:
        return host::mixedFromPointer(&hostInfo_);
    case Input::Frame:
        return host::mixedFromPointer(&frame_);
    case Input::FrameNoInputs:
        return host::mixedFromPointer(&frameNoInputs_);
    case Input::FrameNullList:
        return host::mixedFromPointer(&frameNullList_);
    case Input::FrameNullFirst:
        return host::mixedFromPointer(&frameNullFirst_);
    }
    // Also reached only by a value outside the enumerators; it then acts as Zero.
    return host::mixedFromUInt(0);
}

}  // namespace fractalume::foundation
