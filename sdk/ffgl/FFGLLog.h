// The host's log function, as handed over through SetLogCallback.
#pragma once

#include "FFGL.h"

FFLogFunc GetHostLogCallback();
