// The entry point of a program built on Application: linked only into
// executables that have a global Application-derived object (as the object
// library launcher_winmain), never into test programs with their own main.
#include "platform/application_win.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) { return RunApplication(hInstance); }
