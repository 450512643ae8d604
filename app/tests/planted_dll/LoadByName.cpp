// Loads riched20.dll by its bare name, as programs did before their DLL
// search was restricted: the test's proof that a planted copy in the
// program's folder is found that way (exit code 0 when something loaded).
#include <windows.h>

int main() { return LoadLibraryA("riched20.dll") ? 0 : 1; }
