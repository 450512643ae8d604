/*
 * Keeps string settings as registry values under HKEY_CURRENT_USER, in the key
 * root_\AppName\Section. A read that fails at some step gives the caller's Default, while a failed
 * save returns without a report. UniqueRegKey closes the opened key on the way out.
 */
#include "Settings.h"

#include <vector>

#include "UniqueHandle.h"

std::string SettingsStore::KeyPath(const std::string& AppName, const std::string& Section) const {
  return root_ + "\\" + AppName + "\\" + Section;
}

std::string SettingsStore::GetSetting(const std::string& AppName, const std::string& Section,
                                      const std::string& Key, const std::string& Default) const {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(AppName, Section).c_str(), 0, KEY_QUERY_VALUE, &raw) !=
      ERROR_SUCCESS)
    return Default;
  UniqueRegKey key(raw);
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key.get(), Key.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return Default;
  // The size counts stored bytes, and a string value may be stored without its NUL, so one spare
  // byte makes room for it: 5 stored bytes get a 6-byte buffer. If the value grows before the
  // second query, that query fails and Default is returned.
  std::vector<char> data(size + 1, '\0');
  if (RegQueryValueExA(key.get(), Key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return Default;
  data[size] = '\0';
  return std::string(data.data());  // stops at the terminating NUL
}

void SettingsStore::SaveSetting(const std::string& AppName, const std::string& Section, const std::string& Key,
                                const std::string& Setting) const {
  HKEY raw = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(AppName, Section).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &raw, nullptr) != ERROR_SUCCESS)
    return;
  UniqueRegKey key(raw);
  // The stored size includes the NUL, so "abc" takes 4 bytes.
  RegSetValueExA(key.get(), Key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(Setting.c_str()),
                 static_cast<DWORD>(Setting.size() + 1));
}
