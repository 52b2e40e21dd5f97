// fractalume-x11: the command with the window system linked in.
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/handover/WindowSystem.h"

namespace fractalume::tool {

bool windowSystemLinked() {
    return true;
}

void handOverToWindowSystem(char**, const std::string& need) {
    throw CommandError(need + " is already in this program");
}

}  // namespace fractalume::tool
