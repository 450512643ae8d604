// The system's own text for an error code, in the program's UTF-8.
#pragma once

#include <windows.h>

#include <string>

namespace tolvane {

// The system's sentence for Error, without the line end it comes with;
// empty when the system has none for it.
std::string SystemErrorText(DWORD Error);
// The same as a sentence of a message: ending with a full stop, and
// "system error N." when the system has no text for Error.
std::string SystemErrorSentence(DWORD Error);

}  // namespace tolvane
