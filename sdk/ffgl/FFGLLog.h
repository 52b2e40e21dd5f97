// The host's log function, as handed over through SetLogCallback.
#pragma once

#include "sdk/ffgl/FFGL.h"

FFLogFunc GetHostLogCallback();
