cmake_minimum_required(VERSION 3.20)
# Fails when PROGRAM imports a DLL that a plain Windows installation lacks
# (the GCC, libstdc++ or winpthread runtimes must be linked in), or a function
# that Windows 7 lacks (the program looks those up at run time, so that it
# starts on every Windows it supports).
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(system_dlls kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll advapi32.dll
    shell32.dll ole32.dll oleaut32.dll msvcrt.dll ucrtbase.dll uxtheme.dll shlwapi.dll
    ws2_32.dll version.dll psapi.dll)
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll_lower)
  if(NOT dll_lower IN_LIST system_dlls AND NOT dll_lower MATCHES "^api-ms-win-")
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not part of Windows")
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
