// The window's layout: the control table and ids (twips, portable), the fonts
// and the DPI rules that turn it into pixels.
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "ui/layout/ControlIds.h"
#include "ui/layout/FormAnchors.h"
#include "ui/layout/FormFonts.h"
#include "ui/layout/FormLayout.h"
#include "ui/layout/FormSizing.h"
#include "ui/layout/WinDpi.h"
#include "ui/layout/WindowPlacement.h"
