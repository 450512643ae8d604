// SystemCodePage: the system's ANSI code page, as OutputDecoder needs it.
//
// A process whose manifest asks for UTF-8 gets 65001 from GetACP(), but the
// tools it runs still write the system's own code page: the default ANSI code
// page of the system locale, which is what this class uses.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/log/LogModel.h"

namespace tolvane {

class SystemCodePage : public AnsiCodePage {
 public:
  // The system locale's ANSI code page (GetACP() if the system does not say).
  SystemCodePage();

  UINT Id() const { return codePage_; }
  bool IsLeadByte(unsigned char Byte) const override;
  std::string ToUtf8(std::string_view Bytes) const override;

 private:
  UINT codePage_;
};

}  // namespace tolvane
