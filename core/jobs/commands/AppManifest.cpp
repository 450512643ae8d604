#include "core/jobs/commands/AppManifest.h"

#include <map>
#include <vector>

#include "base/Base.h"

namespace tolvane {

namespace manifest {

namespace {

constexpr std::string_view kAsmV3 = "urn:schemas-microsoft-com:asm.v3";

// The manifest as UTF-8 text.
std::string AsUtf8(std::string_view Bytes) {
  auto utf16 = [Bytes](bool BigEndian) {
    std::u16string units;
    for (std::size_t i = 2; i + 1 < Bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(Bytes[i]), b = static_cast<unsigned char>(Bytes[i + 1]);
      units += static_cast<char16_t>(BigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return utf8::FromUtf16(units);
  };
  if (Bytes.size() >= 2 && Bytes[0] == '\xFF' && Bytes[1] == '\xFE') return utf16(false);
  if (Bytes.size() >= 2 && Bytes[0] == '\xFE' && Bytes[1] == '\xFF') return utf16(true);
  if (Bytes.substr(0, 3) == "\xEF\xBB\xBF") Bytes.remove_prefix(3);
  return std::string(Bytes);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return std::string(Text);
}

// An open element: its local name and namespace, and the prefixes in scope.
struct Element {
  std::string Name;
  std::string Namespace;
  std::map<std::string, std::string> Prefixes;  // "" is the default namespace
};

// The attributes of a start tag's inside (after its name).
std::vector<std::pair<std::string, std::string>> Attributes(std::string_view Tag) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t i = 0;
  while (i < Tag.size()) {
    while (i < Tag.size() && IsBlank(Tag[i])) ++i;
    const std::size_t nameStart = i;
    while (i < Tag.size() && Tag[i] != '=' && !IsBlank(Tag[i])) ++i;
    const std::string name(Tag.substr(nameStart, i - nameStart));
    while (i < Tag.size() && IsBlank(Tag[i])) ++i;
    if (i >= Tag.size() || Tag[i] != '=') break;
    ++i;
    while (i < Tag.size() && IsBlank(Tag[i])) ++i;
    if (i >= Tag.size() || (Tag[i] != '"' && Tag[i] != '\'')) break;
    const char quote = Tag[i++];
    const std::size_t valueEnd = Tag.find(quote, i);
    if (valueEnd == std::string_view::npos) break;
    out.emplace_back(name, std::string(Tag.substr(i, valueEnd - i)));
    i = valueEnd + 1;
  }
  return out;
}

}  // namespace

std::optional<std::string> ActiveCodePage(std::string_view Manifest) {
  const std::string text = AsUtf8(Manifest);
  std::vector<Element> open;
  std::size_t at = 0;
  auto skipPast = [&](std::string_view End) {
    const std::size_t stop = text.find(End, at);
    at = stop == std::string::npos ? text.size() : stop + End.size();
  };
  while ((at = text.find('<', at)) != std::string::npos) {
    const std::string_view rest = std::string_view(text).substr(at);
    if (rest.substr(0, 4) == "<!--") {
      skipPast("-->");
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      skipPast("]]>");
    } else if (rest.substr(0, 2) == "<?") {
      skipPast("?>");
    } else if (rest.substr(0, 2) == "<!") {
      skipPast(">");
    } else if (rest.substr(0, 2) == "</") {
      if (!open.empty()) open.pop_back();
      skipPast(">");
    } else {
      const std::size_t close = text.find('>', at);
      if (close == std::string::npos) break;
      std::string_view tag = std::string_view(text).substr(at + 1, close - at - 1);
      const bool empty = !tag.empty() && tag.back() == '/';
      if (empty) tag.remove_suffix(1);
      std::size_t nameEnd = 0;
      while (nameEnd < tag.size() && !IsBlank(tag[nameEnd])) ++nameEnd;
      const std::string qualified(tag.substr(0, nameEnd));

      Element element;
      if (!open.empty()) element.Prefixes = open.back().Prefixes;
      for (const auto& [name, value] : Attributes(tag.substr(nameEnd))) {
        if (name == "xmlns")
          element.Prefixes[""] = value;
        else if (name.compare(0, 6, "xmlns:") == 0)
          element.Prefixes[name.substr(6)] = value;
      }
      const std::size_t colon = qualified.find(':');
      const std::string prefix = colon == std::string::npos ? std::string() : qualified.substr(0, colon);
      element.Name = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
      const auto ns = element.Prefixes.find(prefix);
      element.Namespace = ns == element.Prefixes.end() ? std::string() : ns->second;
      at = close + 1;

      const std::size_t depth = open.size();
      if (element.Name == "activeCodePage" && element.Namespace == kWindowsSettings2019 && depth >= 2 &&
          open[depth - 1].Name == "windowsSettings" && open[depth - 1].Namespace == kAsmV3 &&
          open[depth - 2].Name == "application" && open[depth - 2].Namespace == kAsmV3) {
        if (empty) return std::string();
        const std::size_t end = text.find('<', at);
        return Trimmed(std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at));
      }
      if (!empty) open.push_back(std::move(element));
    }
  }
  return std::nullopt;
}

}  // namespace manifest

}  // namespace tolvane
