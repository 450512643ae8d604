#include "services/Settings.h"

#include <vector>

#include "base/Base.h"

namespace tolvane {

// The values are REG_SZ in UTF-16. A value written by an older build through
// the ANSI functions was converted from the system's code page when it was
// stored, so it reads back right here too.

namespace {

// A REG_EXPAND_SZ value with its %NAME% references to the environment
// filled in, as the system's own readers of such values do.
std::wstring Expanded(const wchar_t* Value) {
  std::vector<wchar_t> out(256);
  for (;;) {
    const DWORD n = ExpandEnvironmentStringsW(Value, out.data(), static_cast<DWORD>(out.size()));
    if (n == 0) return Value;
    if (n <= out.size()) return out.data();
    out.resize(n);
  }
}

// The line's name of an entry in a file: "QARN CMD.Exe".
std::string FileName(const std::string& Section, const std::string& Key) { return Section + "." + Key; }

}  // namespace

bool SettingsStore::StoredExpandable(const std::string& AppName, const std::string& Section,
                                     const std::string& Key) const {
  DWORD type = 0;
  return RegGetValueW(HKEY_CURRENT_USER, Widen(KeyPath(AppName, Section)).c_str(), Widen(Key).c_str(),
                      RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, nullptr) == ERROR_SUCCESS &&
         type == REG_EXPAND_SZ;
}

std::string SettingsStore::KeyPath(const std::string& AppName, const std::string& Section) const {
  return root_ + "\\" + AppName + "\\" + Section;
}

std::string SettingsStore::GetSetting(const std::string& AppName, const std::string& Section, const std::string& Key,
                                      const std::string& Default) const {
  if (file_) return file_->Values().Text(FileName(Section, Key)).value_or(Default);
  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Widen(KeyPath(AppName, Section)).c_str(), 0, KEY_QUERY_VALUE, &raw) !=
      ERROR_SUCCESS)
    return Default;
  UniqueRegKey key(raw);
  const std::wstring name = Widen(Key);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return Default;
  // Room for a terminating NUL the stored value may lack (and an odd size).
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
  size = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return Default;
  data[size / sizeof(wchar_t)] = L'\0';
  if (type == REG_EXPAND_SZ) return Narrow(Expanded(data.data()));
  return Narrow(data.data());  // stops at the terminating NUL
}

void SettingsStore::SaveSetting(const std::string& AppName, const std::string& Section, const std::string& Key,
                                const std::string& Setting) const {
  if (file_) return file_->Save([&](IniFile& Values) { Values.SetText(FileName(Section, Key), Setting); });
  // A REG_EXPAND_SZ value that still gives this text is kept as it is, so
  // that saving what was read does not fix its %NAME% to today's value.
  if (StoredExpandable(AppName, Section, Key) && GetSetting(AppName, Section, Key, std::string()) == Setting) return;
  const std::wstring value = Widen(Setting);
  WriteValue(AppName, Section, Key, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

std::vector<std::string> SettingsStore::GetList(const std::string& AppName, const std::string& Section,
                                                const std::string& Key) const {
  if (file_) return file_->Values().List(FileName(Section, Key));
  const std::wstring path = Widen(KeyPath(AppName, Section)), name = Widen(Key);
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_MULTI_SZ, nullptr, nullptr, &size) !=
      ERROR_SUCCESS)
    return {};
  // Two NULs more than the value may hold (one lacking at its end, an odd size).
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
  size = static_cast<DWORD>((data.size() - 2) * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_MULTI_SZ, nullptr, data.data(), &size) !=
      ERROR_SUCCESS)
    return {};
  std::vector<std::string> list;
  for (const wchar_t* at = data.data(); at < data.data() + data.size() && *at; at += wcslen(at) + 1)
    list.push_back(Narrow(at));
  return list;
}

void SettingsStore::SaveList(const std::string& AppName, const std::string& Section, const std::string& Key,
                             const std::vector<std::string>& List) const {
  if (file_) return file_->Save([&](IniFile& Values) { Values.SetList(FileName(Section, Key), List); });
  std::wstring value;
  for (const std::string& entry : List)
    if (!entry.empty()) value += Widen(entry) + L'\0';
  value += L'\0';
  WriteValue(AppName, Section, Key, REG_MULTI_SZ, value.data(), static_cast<DWORD>(value.size() * sizeof(wchar_t)));
}

bool SettingsStore::GetFlag(const std::string& AppName, const std::string& Section, const std::string& Key) const {
  return GetNumber(AppName, Section, Key, 0) != 0;
}

void SettingsStore::SaveFlag(const std::string& AppName, const std::string& Section, const std::string& Key,
                             bool On) const {
  SaveNumber(AppName, Section, Key, On ? 1 : 0);
}

void SettingsStore::WriteValue(const std::string& AppName, const std::string& Section, const std::string& Key,
                               DWORD Type, const void* Data, DWORD Size) const {
  HKEY raw = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, Widen(KeyPath(AppName, Section)).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &raw, nullptr) != ERROR_SUCCESS)
    return;
  UniqueRegKey key(raw);
  RegSetValueExW(key.get(), Widen(Key).c_str(), 0, Type, static_cast<const BYTE*>(Data), Size);
}

unsigned SettingsStore::GetNumber(const std::string& AppName, const std::string& Section, const std::string& Key,
                                  unsigned Default) const {
  if (file_) return file_->Values().Number(FileName(Section, Key)).value_or(Default);
  DWORD number = 0, size = sizeof number;
  if (RegGetValueW(HKEY_CURRENT_USER, Widen(KeyPath(AppName, Section)).c_str(), Widen(Key).c_str(), RRF_RT_REG_DWORD,
                   nullptr, &number, &size) != ERROR_SUCCESS)
    return Default;
  return number;
}

void SettingsStore::SaveNumber(const std::string& AppName, const std::string& Section, const std::string& Key,
                               unsigned Number) const {
  if (file_) return file_->Save([&](IniFile& Values) { Values.SetNumber(FileName(Section, Key), Number); });
  const DWORD value = Number;
  WriteValue(AppName, Section, Key, REG_DWORD, &value, sizeof value);
}

}  // namespace tolvane
