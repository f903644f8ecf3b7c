// tezmo.exe's entry point, ahead of the C run-time's: from here on Windows looks for the DLLs
// the process loads in System32 alone, never in the folder the .exe was unpacked into, where a
// planted GLU32.dll would otherwise run inside it. GLU32, OPENGL32 and WINMM, which are not among
// Windows' known DLLs, are delay-loaded (see hardening.cmake), so the first of them loads after
// this, when the program first calls into it.
#include <windows.h>

extern "C" int mainCRTStartup();  // mingw-w64's entry point for console programs

extern "C" int tezmoWindowsStart()
{
    // It fails only for flags that Windows does not know, which these are not; the program
    // would rather not start than start with the folder's DLLs.
    if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        ExitProcess(1);
    return mainCRTStartup();
}
