// Does what programs did before their DLL search was restricted, the test's
// proof that DLLs planted in the program's folder are found that way: loads
// riched20.dll by its bare name (exit code 0 when something loaded), and
// imports shell32 (its CommandLineToArgvW), whose imports reach shcore.dll,
// which Wine then takes from the program's folder.
#include <windows.h>
#include <shellapi.h>

int main() {
  int count = 0;
  LocalFree(CommandLineToArgvW(GetCommandLineW(), &count));
  return LoadLibraryA("riched20.dll") ? 0 : 1;
}
