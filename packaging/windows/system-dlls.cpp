// tezmo.exe's entry point, ahead of the C run-time's: from here on Windows looks for the DLLs
// the process loads in System32 alone, never in the folder the .exe was unpacked into, where a
// planted GLU32.dll would otherwise run inside it. GLU32, OPENGL32 and WINMM, which are not among
// Windows' known DLLs, are delay-loaded (see hardening.cmake), so the loader has not loaded
// them yet: they are loaded here, after the search is narrowed.
#include <windows.h>

#include <delayimp.h>

#include "delay_loaded.h"

extern "C" int mainCRTStartup();          // mingw-w64's entry point for console programs
extern "C" IMAGE_DOS_HEADER __ImageBase;  // where the .exe is mapped, which its RVAs count from
// mingw-w64's delay-load helper (in libmingwex), which its delayimp.h does not declare: it
// loads the descriptor's DLL if it is not yet loaded and binds the one import slot.
extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot);

#define TEZMO_DECLARE_DESCRIPTOR(descriptor) extern "C" const ImgDelayDescr descriptor;
TEZMO_DELAY_LOADED(TEZMO_DECLARE_DESCRIPTOR)
#define TEZMO_DESCRIPTOR_ADDRESS(descriptor) &descriptor,
static const ImgDelayDescr* const delayLoaded[] = {TEZMO_DELAY_LOADED(TEZMO_DESCRIPTOR_ADDRESS)};

// It runs before the C run-time has set the stack protector's guard, so it keeps no canary
// that the guard's change would then fail.
extern "C" __attribute__((no_stack_protector)) int tezmoWindowsStart()
{
    // It fails only for flags that Windows does not know, which these are not; the program
    // would rather not start than start with the folder's DLLs.
    if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        ExitProcess(1);

    // Every delay-loaded function is bound now, by the delay-load helper, as the loader binds
    // imports: binutils' delay-load thunk, which would bind each on its first call, does not
    // keep the SSE registers that carry a call's floating-point arguments, so the program's
    // first gluPerspective would get zeros. A DLL or function missing ends the process with the
    // helper's exception, as a missing import stops the loader. dlltool puts the delay-load
    // slots among the loader's own import slots, which a loader may leave read-only once it has
    // bound them (wine 10 does), so they are made writable while they are bound.
    char* const image = reinterpret_cast<char*>(&__ImageBase);
    for (const ImgDelayDescr* descriptor : delayLoaded) {
        auto* const slots = reinterpret_cast<FARPROC*>(image + descriptor->rvaIAT);
        auto* const names = reinterpret_cast<const IMAGE_THUNK_DATA*>(image + descriptor->rvaINT);
        SIZE_T count = 0;
        while (names[count].u1.AddressOfData != 0)
            ++count;
        DWORD protection = 0;
        if (!VirtualProtect(slots, count * sizeof *slots, PAGE_READWRITE, &protection))
            ExitProcess(1);
        for (SIZE_T i = 0; i < count; ++i)
            __delayLoadHelper2(descriptor, &slots[i]);
        VirtualProtect(slots, count * sizeof *slots, protection, &protection);
    }
    return mainCRTStartup();
}
