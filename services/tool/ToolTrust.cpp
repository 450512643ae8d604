// ToolTrust: the SHA-256 through CNG, and the trusted list in the settings.
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <vector>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "services/tool/ToolTrust.h"

namespace tolvane {

namespace {

// bcrypt.dll is not among the DLLs every loader takes from the system
// (CheckImports.cmake): its functions are looked up in the system folder's copy.
template <typename Function>
Function Cng(const char* Name) {
  return SystemDllFunction<Function>(L"bcrypt.dll", Name);
}

using OpenAlgorithm = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using CloseAlgorithm = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
using CreateHash = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG);
using HashData = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using FinishHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using DestroyHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);

namespace cng_traits {
struct Algorithm : handle_traits::NullIsNone<BCRYPT_ALG_HANDLE> {
  static void Close(BCRYPT_ALG_HANDLE Handle) {
    if (auto close = Cng<CloseAlgorithm>("BCryptCloseAlgorithmProvider")) close(Handle, 0);
  }
};
struct Hash : handle_traits::NullIsNone<BCRYPT_HASH_HANDLE> {
  static void Close(BCRYPT_HASH_HANDLE Handle) {
    if (auto destroy = Cng<DestroyHash>("BCryptDestroyHash")) destroy(Handle);
  }
};
}  // namespace cng_traits

using UniqueCngAlgorithm = UniqueResource<BCRYPT_ALG_HANDLE, cng_traits::Algorithm>;
using UniqueCngHash = UniqueResource<BCRYPT_HASH_HANDLE, cng_traits::Hash>;

constexpr ULONG kShaBytes = 32;

// One SHA-256 over the pieces Feed hands to Add; Feed returns false on a
// failed read.
template <typename Feeder>
std::string Sha256(Feeder Feed) {
  const auto open = Cng<OpenAlgorithm>("BCryptOpenAlgorithmProvider");
  const auto create = Cng<CreateHash>("BCryptCreateHash");
  const auto hashData = Cng<HashData>("BCryptHashData");
  const auto finish = Cng<FinishHash>("BCryptFinishHash");
  if (!open || !create || !hashData || !finish) return std::string();
  UniqueCngAlgorithm algorithm;
  if (!BCRYPT_SUCCESS(open(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return std::string();
  UniqueCngHash hash;
  if (!BCRYPT_SUCCESS(create(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0))) return std::string();
  bool failed = false;
  const bool read = Feed([&](const void* Data, ULONG Size) {
    if (Size > 0 && !BCRYPT_SUCCESS(hashData(hash.get(), static_cast<PUCHAR>(const_cast<void*>(Data)), Size, 0)))
      failed = true;
  });
  unsigned char digest[kShaBytes];
  if (!read || failed || !BCRYPT_SUCCESS(finish(hash.get(), digest, kShaBytes, 0))) return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// The path as the user knows it: short 8.3 parts made long, so that one
// tool keeps one entry however it was reached.
std::string LongPath(const std::string& Path) {
  const std::wstring wide = Widen(Path);
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetLongPathNameW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return Path;
    if (n < buffer.size()) return Narrow(std::wstring(buffer.data(), n));
    buffer.resize(n);
  }
}

TrustedTools Stored(const SettingsStore& Store, const std::string& AppName) {
  return TrustedTools::FromStored(Store.GetList(AppName, TrustedToolsSetting::Section, TrustedToolsSetting::Key));
}

}  // namespace

std::string Sha256Text(std::string_view Bytes) {
  return Sha256([&](const auto& Add) {
    // CNG takes a ULONG a call.
    for (std::size_t at = 0; at < Bytes.size(); at += 1u << 30)
      Add(Bytes.data() + at, static_cast<ULONG>(std::min<std::size_t>(Bytes.size() - at, 1u << 30)));
    return true;
  });
}

std::string FileSha256(const std::string& Path) {
  // Read shared with readers only: nothing writes the tool while it is hashed.
  const UniqueHandle file(CreateFileW(Widen(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::string();
  return Sha256([&](const auto& Add) {
    std::vector<char> buffer(1u << 16);
    for (;;) {
      DWORD read = 0;
      if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
      if (read == 0) return true;
      Add(buffer.data(), read);
    }
  });
}

ToolTrust::Verdict ToolTrust::Check(const std::string& Path) const {
  Verdict verdict;
  verdict.Sha256 = FileSha256(Path);
  if (verdict.Sha256.empty()) return verdict;
  verdict.Trusted = Stored(store_, appName_).TrustsBytes(verdict.Sha256) ||
                    verdict.Sha256 == FileSha256(ModuleDirectory() + "\\" + ToolSetting::Default);
  return verdict;
}

void ToolTrust::Trust(const std::string& Path, const std::string& Sha256) const {
  TrustedTools tools = Stored(store_, appName_);
  tools.Add(LongPath(Path), Sha256);
  store_.SaveList(appName_, TrustedToolsSetting::Section, TrustedToolsSetting::Key, tools.Stored());
}

}  // namespace tolvane
