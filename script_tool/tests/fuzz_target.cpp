// libFuzzer entry (clang -fsanitize=fuzzer): the first byte picks the reader,
// and its top bit has the header made to agree with the rest (size and
// checksum), so mutations reach the parsers behind the checksum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script_tool/include/qarn/formats.h"
#include "script_tool/tests/test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 0x80) qarn::test::Reseal(input);
  switch (data[0] % 3) {
    case 0: {
      auto text = qarn::Decompile(input);
      if (text.ok && qarn::Compile(text.value).value != input) std::abort();
      break;
    }
    case 1: {
      auto entries = qarn::DecodeArchive(input);
      if (entries.ok && qarn::EncodeArchive(entries.value) != input) std::abort();
      if (entries.ok)
        for (const auto& e : entries.value) (void)qarn::CheckEntryName(e.name);
      break;
    }
    default: {
      auto compiled = qarn::Compile(input);
      if (compiled.ok && qarn::Decompile(compiled.value).value != input) std::abort();
    }
  }
  return 0;
}
