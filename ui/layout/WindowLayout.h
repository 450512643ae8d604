// The window's layout: the control table and ids (twips, portable), the fonts
// and the DPI rules that turn it into pixels.
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "ControlIds.h"
#include "FormAnchors.h"
#include "FormFonts.h"
#include "FormLayout.h"
#include "FormSizing.h"
#include "WinDpi.h"
#include "WindowPlacement.h"
