// Letter case, ignored the same way by the list's filter and the log's
// search. Portable: no Windows header.
//
// One UTF-16 unit folds to one unit (the simple folds of Unicode's case
// table for the scripts names and logs are written in: Latin with its
// extensions, Greek, Cyrillic, Armenian and the fullwidth forms), so a
// folded text keeps the length and the positions of the text it was folded
// from. Surrogates, and every other unit, stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

char16_t FoldCase(char16_t Unit);

// Text with every unit folded.
std::u16string Folded(std::u16string_view Text);

}  // namespace tolvane
