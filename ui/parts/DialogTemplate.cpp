#include "ui/parts/DialogTemplate.h"

namespace tolvane {

DialogTemplate::DialogTemplate(const wchar_t* Title, short Width, short Height, DWORD Style) {
  Style |= DS_SETFONT;
  Put(LOWORD(Style));
  Put(HIWORD(Style));
  Put(0);
  Put(0);  // extended style
  count_ = words_.size();
  Put(0);  // the count of items, set as they are added
  Put(0);
  Put(0);
  Put(static_cast<WORD>(Width));
  Put(static_cast<WORD>(Height));
  Put(0);  // no menu
  Put(0);  // the standard class
  Text(Title);
  Put(8);
  Text(L"MS Shell Dlg");
}

void DialogTemplate::Item(WORD ClassAtom, const wchar_t* Caption, WORD Id, DWORD Style, short X, short Y, short W,
                          short H) {
  if (words_.size() % 2) Put(0);
  Style |= WS_CHILD | WS_VISIBLE;
  Put(LOWORD(Style));
  Put(HIWORD(Style));
  Put(0);
  Put(0);
  Put(static_cast<WORD>(X));
  Put(static_cast<WORD>(Y));
  Put(static_cast<WORD>(W));
  Put(static_cast<WORD>(H));
  Put(Id);
  Put(0xFFFF);
  Put(ClassAtom);
  Text(Caption);
  Put(0);  // no creation data
  ++words_[count_];
}

void DialogTemplate::Text(const wchar_t* Text) {
  for (; *Text; ++Text) Put(*Text);
  Put(0);
}

}  // namespace tolvane
