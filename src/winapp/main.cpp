// genioconv-gui.exe: the desktop program on Windows. Without arguments it opens its main window;
// given an existing .12da file it converts that file at once and ends (a second argument names
// the output).
#include "platform/Platform.h"
#include "winapp/ConvertWindow.h"
#include "winapp/WinHeaders.h"

#include <objbase.h>
#include <string>
#include <vector>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                       ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The file dialogs and the folder dialog are COM objects of the window's thread.
    ::OleInitialize(nullptr);
    // The arguments as UTF-16, whatever the ANSI code page holds.
    std::vector<std::string> arguments = genioconv::platform::CommandLineArguments(__argc, __argv);
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    const int status = genioconv::StartProgram(arguments);
    ::OleUninitialize();
    return status;
}
