// The process-wide plugin information record: identity, versions and the factory through
// which the SDK makes every instance. A plugin defines exactly one static object of this
// class; its constructor registers it for plugMain.
#pragma once

#include <string>

#include "sdk/ffgl/FFGL.h"

class CFFGLPlugin;

typedef FFResult (*FPCREATEINSTANCEGL)(CFFGLPlugin** instance);
typedef FFResult (*FPDEVINITIALISE)();
typedef FFResult (*FPDEVDEINITIALISE)();

class CFFGLPluginInfo {
public:
    CFFGLPluginInfo(FPCREATEINSTANCEGL createInstance, const char* uniqueID, const char* name, FFUInt32 apiMajorVersion,
                    FFUInt32 apiMinorVersion, FFUInt32 pluginMajorVersion, FFUInt32 pluginMinorVersion,
                    FFUInt32 pluginType, const char* description, const char* about, FFUInt32 extendedDataSize = 0,
                    const void* extendedDataBlock = nullptr, FPDEVINITIALISE initialise = nullptr,
                    FPDEVDEINITIALISE deinitialise = nullptr);
    ~CFFGLPluginInfo();

    CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
    CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

    const PluginInfoStruct* GetPluginInfo() const { return &info; }
    const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo; }
    FPCREATEINSTANCEGL GetFactory() const { return createInstance; }
    FPDEVINITIALISE GetInitialise() const { return initialise; }
    FPDEVDEINITIALISE GetDeinitialise() const { return deinitialise; }

    // The record that plugMain answers from; null until the plugin's record is constructed.
    static const CFFGLPluginInfo* Current();

private:
    FPCREATEINSTANCEGL createInstance;
    FPDEVINITIALISE initialise;
    FPDEVDEINITIALISE deinitialise;
    PluginInfoStruct info;
    PluginExtendedInfoStruct extendedInfo;
    std::string description;
    std::string about;
};
