#include "ui/layout/FormFonts.h"

#include <cwchar>

#include "base/Base.h"
#include "ui/layout/WinDpi.h"

namespace tolvane {

namespace {

struct FaceSearch {
  const wchar_t* Face;
  bool Found;
};

int CALLBACK MatchOutlineFace(const LOGFONTW* Font, const TEXTMETRICW*, DWORD Type, LPARAM LParam) {
  auto* search = reinterpret_cast<FaceSearch*>(LParam);
  // Returning 0 ends the enumeration at the first match. The name is compared again so that a
  // family listed under a different name does not count.
  if ((Type & RASTER_FONTTYPE) == 0 && _wcsicmp(Font->lfFaceName, search->Face) == 0) search->Found = true;
  return search->Found ? 0 : 1;
}

// True when the system has the family Face in an outline form (TrueType,
// OpenType or vector), not only as a bitmap font.
bool HasOutlineFace(const wchar_t* Face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(wanted.lfFaceName, Face, LF_FACESIZE - 1);
  FaceSearch search{Face, false};
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, MatchOutlineFace, reinterpret_cast<LPARAM>(&search), 0);
  ReleaseDC(nullptr, screen);
  return search.Found;
}

}  // namespace

HFONT CreateDialogFont(int Dpi) {
  LOGFONTW font{};
  return MessageFontForDpi(Dpi, font) ? CreateFontIndirectW(&font) : nullptr;
}

std::wstring HeadingFace() {
  for (const wchar_t* face : {L"MS Sans Serif", L"Microsoft Sans Serif", L"Tahoma"})
    if (HasOutlineFace(face)) return face;
  return std::wstring();
}

HFONT CreateHeadingFont(int Dpi) {
  LOGFONTW font{};
  // 135 tenths of a point over 720 tenths to the inch: 18 pixels at 96 DPI, 27 at 144. The minus
  // sign asks for character height, without internal leading.
  font.lfHeight = -MulDiv(135, Dpi, 720);  // 13.5 points
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_OUTLINE_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  const std::wstring face = HeadingFace();
  std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

std::wstring FixedPitchFace() {
  if (HasOutlineFace(L"Consolas")) return L"Consolas";
  LOGFONTW any{};
  any.lfHeight = -12;
  any.lfCharSet = DEFAULT_CHARSET;
  any.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  const UniqueFont made(CreateFontIndirectW(&any));
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, made.get());
  wchar_t name[LF_FACESIZE] = L"";
  // Gives the face the mapper really chose for the selected font, since the request named none.
  GetTextFaceW(dc, LF_FACESIZE, name);
  // The old font goes back first, because a font still selected into a DC must not be deleted, and
  // made deletes its own on return.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return name[0] ? name : L"Courier New";
}

HFONT CreateLogFont(HFONT Like) {
  LOGFONTW like{};
  if (!Like || !GetObjectW(Like, sizeof like, &like)) like.lfHeight = -12;
  LOGFONTW font{};
  font.lfHeight = like.lfHeight;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = like.lfQuality;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  const std::wstring face = FixedPitchFace();
  // copy writes no terminator; the zeroed struct supplies it.
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

}  // namespace tolvane
