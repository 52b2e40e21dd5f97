// Base class of an FFGL effect instance: the hooks that plugMain drives, with the SDK's
// default behaviour for every one that a plugin does not override.
#pragma once

#include <string>

#include "sdk/ffgl/FFGL.h"
#include "sdk/ffgl/FFGLPluginManager.h"

class CFFGLPlugin : public CFFGLPluginManager {
public:
    // `supportTopLeftTextureOrientation` is the plugin's answer to capability 16.
    explicit CFFGLPlugin(bool supportTopLeftTextureOrientation);
    ~CFFGLPlugin() override;

    CFFGLPlugin(const CFFGLPlugin&) = delete;
    CFFGLPlugin& operator=(const CFFGLPlugin&) = delete;

    virtual FFResult InitGL(const FFGLViewportStruct* viewport);
    virtual FFResult DeInitGL();
    // Null for an index the list does not hold. The text lives in this instance's own buffer,
    // valid until this instance's next display request.
    virtual char* GetParameterDisplay(FFUInt32 index);
    virtual FFResult SetFloatParameter(FFUInt32 index, float value);
    virtual FFResult SetTextParameter(FFUInt32 index, const char* text);
    virtual float GetFloatParameter(FFUInt32 index);
    virtual char* GetTextParameter(FFUInt32 index);
    virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* frame);
    virtual FFResult SetTime(double time);
    virtual void SetBeatInfo(float bpm, float barPhase);
    virtual void SetHostInfo(const char* name, const char* version);
    virtual void SetSampleRate(FFUInt32 sampleRate);
    virtual FFResult GetInputStatus(FFUInt32 channel);
    virtual const char* GetShortName();
    virtual FFResult Connect();
    virtual FFResult Disconnect();
    virtual FFResult Resize(const FFGLViewportStruct* viewport);

    bool SupportsTopLeftTextureOrientation() const { return supportTopLeftTextureOrientation; }

protected:
    FFGLViewportStruct currentViewport;
    double hostTime;
    float hostBpm;
    float hostBarPhase;
    std::string hostName;
    std::string hostVersion;
    FFUInt32 hostSampleRate;

private:
    bool supportTopLeftTextureOrientation;
    // Each instance has its own, so that two threads asking two instances never share one.
    char parameterDisplayBuffer[16];
};
