// Per-instance bookkeeping that the SDK answers host queries from: the declared parameter
// list and the minimum and maximum number of video inputs.
#pragma once

#include <vector>

#include "sdk/ffgl/FFGL.h"

class CFFGLPluginManager {
public:
    virtual ~CFFGLPluginManager();

    FFUInt32 GetNumParams() const { return static_cast<FFUInt32>(params.size()); }
    bool HasParam(FFUInt32 index) const { return index < params.size(); }
    // Null for an index that the list does not hold.
    const char* GetParamName(FFUInt32 index) const;
    // FF_FAIL for an index that the list does not hold.
    FFUInt32 GetParamType(FFUInt32 index) const;
    float GetParamDefaultFloat(FFUInt32 index) const;
    const char* GetParamDefaultText(FFUInt32 index) const;
    RangeStruct GetParamRange(FFUInt32 index) const;

    FFUInt32 GetMinInputs() const { return minInputs; }
    FFUInt32 GetMaxInputs() const { return maxInputs; }

protected:
    CFFGLPluginManager();

    void SetMinInputs(FFUInt32 count) { minInputs = count; }
    void SetMaxInputs(FFUInt32 count) { maxInputs = count; }
    // Declares parameter `index`; indices are expected in ascending order from 0. A standard
    // parameter's default is kept within 0 to 1. May throw std::bad_alloc.
    // The name and the default text are kept as given, not copied, and handed to hosts as they
    // are: hosts keep those addresses for as long as the library is loaded, past the prototype
    // that answered them and through the process's exit, so they must live as long as the
    // library (string literals, or a table of them).
    void SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, float defaultValue);
    void SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, const char* defaultText);

private:
    struct ParamInfo {
        const char* name = "";
        FFUInt32 type = FF_TYPE_STANDARD;
        float defaultValue = 0.0f;
        const char* defaultText = "";
    };
    ParamInfo& slotFor(FFUInt32 index);

    std::vector<ParamInfo> params;
    FFUInt32 minInputs = 0;
    FFUInt32 maxInputs = 0;
};
