#include "services/files/FileChange.h"

#include <shellapi.h>

#include <vector>

#include "base/Base.h"

namespace tolvane {

namespace {

UniqueHandle OpenToRead(const std::wstring& Path) {
  return UniqueHandle(CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool SameBytes(HANDLE A, HANDLE B) {
  LARGE_INTEGER sizeA{}, sizeB{};
  if (!GetFileSizeEx(A, &sizeA) || !GetFileSizeEx(B, &sizeB) || sizeA.QuadPart != sizeB.QuadPart) return false;
  constexpr DWORD kChunk = 1 << 16;
  std::vector<char> bufferA(kChunk), bufferB(kChunk);
  for (;;) {
    DWORD readA = 0, readB = 0;
    if (!ReadFile(A, bufferA.data(), kChunk, &readA, nullptr) || !ReadFile(B, bufferB.data(), kChunk, &readB, nullptr))
      return false;
    if (readA != readB || std::char_traits<char>::compare(bufferA.data(), bufferB.data(), readA) != 0) return false;
    if (readA == 0) return true;
  }
}

// The file to the Recycle Bin, silently; false when it is still there.
bool Recycle(const std::wstring& Path) {
  std::wstring from = Path;
  from.push_back(L'\0');  // the list of names ends with an empty one
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  // shell32 from the system folder, when first needed (SystemFunction.h).
  const auto fileOperation = SystemDllFunction<decltype(&SHFileOperationW)>(L"shell32.dll", "SHFileOperationW");
  return fileOperation && fileOperation(&operation) == 0 && !operation.fAnyOperationsAborted &&
         GetFileAttributesW(Path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

FileChange CompareFiles(const std::wstring& Made, const std::wstring& Target) {
  if (GetFileAttributesW(Target.c_str()) == INVALID_FILE_ATTRIBUTES) return FileChange::Creates;
  const UniqueHandle made = OpenToRead(Made), target = OpenToRead(Target);
  return made && target && SameBytes(made.get(), target.get()) ? FileChange::Same : FileChange::Replaces;
}

bool IsReadOnlyFile(const std::wstring& Path) {
  const DWORD attributes = GetFileAttributesW(Path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

uint32_t PutInPlace(const std::wstring& Made, const std::wstring& Target) {
  const DWORD attributes = GetFileAttributesW(Target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_READONLY) return ERROR_FILE_READ_ONLY;
    // A directory of that name stays; the rename below says why.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) Recycle(Target);
  }
  // Where the old file could not go to the bin (open in another program),
  // the rename meets the same cause and tells it.
  return RetryWhileInUse(false,
                         [&] { return MoveFileExW(Made.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE; });
}

uint32_t RecycleOldCopy(const std::wstring& OldCopy, const std::wstring& Target, const std::wstring& Spare) {
  if (!MoveFileExW(Target.c_str(), Spare.c_str(), MOVEFILE_REPLACE_EXISTING)) return GetLastError();
  if (!MoveFileExW(OldCopy.c_str(), Target.c_str(), 0)) {
    const DWORD error = GetLastError();
    MoveFileExW(Spare.c_str(), Target.c_str(), 0);
    return error;
  }
  return PutInPlace(Spare, Target);
}

bool ReadWholeFile(const std::string& File, std::string& Bytes, std::string& Why) {
  const UniqueHandle file(CreateFileW(Widen(File).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) {
    Why = SystemErrorSentence(file ? ERROR_FILE_TOO_LARGE : GetLastError());
    return false;
  }
  Bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!Bytes.empty() && (!ReadFile(file.get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &read, nullptr) ||
                         read != Bytes.size())) {
    Why = SystemErrorSentence(GetLastError());
    return false;
  }
  return true;
}

}  // namespace tolvane
