#include "platform/core/host.h"
#include "shell/entry/startup.h"

// The program is a game folder's runtime: the working directory is the game,
// and the launcher's show-window code comes from the host settings.
int main() { return WinMain(nullptr, nullptr, "", PlatformShowCommand()); }
