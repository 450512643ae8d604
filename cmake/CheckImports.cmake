cmake_minimum_required(VERSION 3.20)
# Fails when PROGRAM imports a DLL that the loader might take from the
# program's folder, or a function that Windows 7 lacks (the program looks
# those up at run time, so that it starts on every Windows it supports).
#
# The imports are bound before WinMain restricts the DLL search to System32,
# so a program may import only DLLs that every loader takes from the system:
# KnownDLLs (found in the system's list before any folder is searched), and
# comctl32, which the manifest takes from the side-by-side store. That also
# keeps out the GCC, libstdc++ and winpthread runtimes (they must be linked
# in). Not allowed, though KnownDLLs: shell32 and comdlg32, and shlwapi
# (their own imports reach shcore.dll and compstui.dll, which Wine loads from
# the program's folder when one lies there). Load those from the system
# folder at run time (base/SystemFunction.h).
#
# With -DKNOWN_DLLS=ON the check is the looser one for a program whose
# imports this project does not choose (the setup's uninstaller, NSIS's own
# stub): any KnownDLL of Windows, shell32 included.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(system_dlls kernel32.dll user32.dll gdi32.dll advapi32.dll ole32.dll oleaut32.dll msvcrt.dll psapi.dll
    ws2_32.dll imm32.dll rpcrt4.dll comctl32.dll)
if(KNOWN_DLLS)
  list(APPEND system_dlls shell32.dll comdlg32.dll shlwapi.dll version.dll)
endif()
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll_lower)
  if(NOT dll_lower IN_LIST system_dlls AND NOT dll_lower MATCHES "^api-ms-win-")
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which the loader may take from the program's folder: "
                        "load it from the system folder at run time")
  endif()
  message(STATUS "imports ${dll}")
endforeach()

# Functions of Windows 8 and 10 that this program's code or runtime could come
# to import; on Windows 7 a program importing one does not start at all.
set(newer_functions
    GetDpiForWindow GetDpiForSystem SystemParametersInfoForDpi AdjustWindowRectExForDpi
    GetSystemMetricsForDpi SetThreadDpiAwarenessContext SetProcessDpiAwarenessContext
    EnableNonClientDpiScaling SetDefaultDllDirectories AddDllDirectory
    GetSystemTimePreciseAsFileTime CreateFile2 GetCurrentThreadStackLimits SetThreadDescription
    WaitOnAddress WakeByAddressSingle WakeByAddressAll)
foreach(function IN LISTS newer_functions)
  if(dump MATCHES "\n\t[0-9a-f]+\t +[0-9]+ +${function}\n")
    message(FATAL_ERROR "${PROGRAM} imports ${function}, which Windows 7 lacks: look it up at run time")
  endif()
endforeach()

# Functions whose export, in Wine, forwards to a DLL that the exporting DLL
# does not import itself, so the loader looks for that DLL with the
# program's search order, its own folder first (shell32's CommandLineToArgvW
# goes to shcore.dll).
set(forwarded_functions CommandLineToArgvW)
foreach(function IN LISTS forwarded_functions)
  if(dump MATCHES "\n\t[0-9a-f]+\t +[0-9]+ +${function}\n")
    message(FATAL_ERROR "${PROGRAM} imports ${function}, which forwards to a DLL found beside the program")
  endif()
endforeach()
