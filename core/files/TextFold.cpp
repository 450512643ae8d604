#include "core/files/TextFold.h"

namespace tolvane {

namespace {
// A block where upper and lower case alternate: the upper one at the even
// (Parity 0) or the odd (Parity 1) units from First to Last.
struct PairedBlock {
  char16_t First, Last;
  int Parity;
};
constexpr PairedBlock kPaired[] = {
    {0x0100, 0x012F, 0}, {0x0132, 0x0137, 0}, {0x0139, 0x0148, 1}, {0x014A, 0x0177, 0}, {0x0179, 0x017E, 1},
    {0x01DE, 0x01EF, 0}, {0x01F8, 0x021F, 0}, {0x0222, 0x0233, 0}, {0x03D8, 0x03EF, 0}, {0x0460, 0x0481, 0},
    {0x048A, 0x04BF, 0}, {0x04C1, 0x04CE, 1}, {0x04D0, 0x052F, 0}, {0x1E00, 0x1E95, 0}, {0x1EA0, 0x1EFF, 0},
};

// A block of capitals whose small letters lie Offset units further on.
struct ShiftedBlock {
  char16_t First, Last;
  int Offset;
};
constexpr ShiftedBlock kShifted[] = {
    {u'A', u'Z', 32},     {0x00C0, 0x00D6, 32}, {0x00D8, 0x00DE, 32}, {0x0386, 0x0386, 38}, {0x0388, 0x038A, 37},
    {0x038C, 0x038C, 64}, {0x038E, 0x038F, 63}, {0x0391, 0x03A1, 32}, {0x03A3, 0x03AB, 32}, {0x0400, 0x040F, 80},
    {0x0410, 0x042F, 32}, {0x0531, 0x0556, 48}, {0xFF21, 0xFF3A, 32},
};
}  // namespace

char16_t FoldCase(char16_t Unit) {
  if (Unit < u'A') return Unit;
  if (Unit < 0x80) return Unit <= u'Z' ? static_cast<char16_t>(Unit + 32) : Unit;
  for (const ShiftedBlock& b : kShifted)
    if (Unit >= b.First && Unit <= b.Last) return static_cast<char16_t>(Unit + b.Offset);
  for (const PairedBlock& b : kPaired)
    if (Unit >= b.First && Unit <= b.Last) return (Unit & 1) == b.Parity ? static_cast<char16_t>(Unit + 1) : Unit;
  if (Unit == 0x0178) return 0x00FF;  // Ÿ
  if (Unit == 0x03C2) return 0x03C3;  // final sigma
  return Unit;
}

std::u16string Folded(std::u16string_view Text) {
  std::u16string folded(Text);
  for (char16_t& unit : folded) unit = FoldCase(unit);
  return folded;
}

}  // namespace tolvane
