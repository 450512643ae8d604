// The fonts of Form1, made for a DPI: the dialogs' font, which every control
// but the heading and the log uses, the heading's (listHeading), and the log's
// (logBox), which follows the dialogs' font in height.
#pragma once

#include <windows.h>

#include <string>

namespace tolvane {

// The system's message font at Dpi.
HFONT CreateDialogFont(int Dpi);

// The heading: 13.5 points, regular weight, in HeadingFace().
HFONT CreateHeadingFont(int Dpi);

// The heading's face, always an outline font: "MS Sans Serif" is a bitmap font
// on Windows, coarse when scaled (150 % and more), and sharp only at the
// sizes it was drawn for. So: "MS Sans Serif" where the system has it as an
// outline font (Wine's own fonts do); else "Microsoft Sans Serif", its
// TrueType form (same design and widths, on every Windows since 2000, so the
// heading looks as before); else "Tahoma", MS Sans Serif's successor as the
// dialog face; else empty: the outline sans-serif face the font mapper picks.
std::wstring HeadingFace();

// The log's: fixed-pitch, regular weight, in FixedPitchFace(), at the height
// and quality of Like (the dialogs' font; 12 pixels high when there is none).
HFONT CreateLogFont(HFONT Like);

// Consolas, or the face the system gives for a fixed-pitch font.
std::wstring FixedPitchFace();

}  // namespace tolvane
