// The process-wide plugin information record: identity, versions and the factory through
// which the SDK makes every instance. A plugin defines exactly one static object of this
// class; its constructor registers it for plugMain.
//
// Hosts keep the addresses of its two records and of the texts in them (one VJ program reads the
// description it cached at load whenever it likes), also from threads still running while the
// process exits. So the record has no destructor to run at exit: it and what it points to live
// exactly as long as the library's own storage, until the library is unloaded.
#pragma once

#include "sdk/ffgl/FFGL.h"

class CFFGLPlugin;

typedef FFResult (*FPCREATEINSTANCEGL)(CFFGLPlugin** instance);
typedef FFResult (*FPDEVINITIALISE)();
typedef FFResult (*FPDEVDEINITIALISE)();

class CFFGLPluginInfo {
public:
    // `description` and `about` are kept as given, not copied: they must live as long as the
    // library does (string literals, as a plugin passes them).
    CFFGLPluginInfo(FPCREATEINSTANCEGL createInstance, const char* uniqueID, const char* name, FFUInt32 apiMajorVersion,
                    FFUInt32 apiMinorVersion, FFUInt32 pluginMajorVersion, FFUInt32 pluginMinorVersion,
                    FFUInt32 pluginType, const char* description, const char* about, FFUInt32 extendedDataSize = 0,
                    const void* extendedDataBlock = nullptr, FPDEVINITIALISE initialise = nullptr,
                    FPDEVDEINITIALISE deinitialise = nullptr);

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
};
