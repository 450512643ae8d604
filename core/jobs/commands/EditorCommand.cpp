#include "core/jobs/commands/EditorCommand.h"

#include <string_view>

#include "core/jobs/commands/CommandLine.h"
#include "core/files/FileRules.h"

namespace tolvane {

namespace {

// %f, %l and %% of Word filled in.
std::string Filled(const std::string& Word, const std::string& File, int Line) {
  std::string out;
  for (std::size_t i = 0; i < Word.size(); ++i) {
    if (Word[i] == '%' && i + 1 < Word.size()) {
      const char what = Word[i + 1];
      if (what == 'f' || what == 'l' || what == '%') {
        out += what == 'f' ? File : what == 'l' ? std::to_string(Line) : std::string("%");
        ++i;
        continue;
      }
    }
    out += Word[i];
  }
  return out;
}

bool HoldsFile(const std::string& Word) {
  for (std::size_t i = 0; i + 1 < Word.size(); ++i) {
    if (Word[i] != '%') continue;
    if (Word[i + 1] == 'f') return true;
    ++i;  // "%%f" is a percent sign and an f
  }
  return false;
}

// An argument as it is when the C runtime reads it back so, else quoted.
std::string AsArgument(const std::string& Word) {
  return Word.empty() || Word.find_first_of(" \t\"") != std::string::npos ? QuoteArgument(Word) : Word;
}

// What in File the editor cannot be given, or 0.
char UnsafeIn(const std::string& File, bool Batch) {
  for (char c : File) {
    if (c == '"' || (static_cast<unsigned char>(c) < 0x20)) return c;
    if (Batch && std::string_view(kBatchUnsafe).find(c) != std::string_view::npos) return c;
  }
  return 0;
}

// Program, the Windows folder's, by full path.
std::string InWindows(const std::string& WindowsDir, const char* Program) {
  return WindowsDir + (WindowsDir.empty() || WindowsDir.back() == '\\' ? "" : "\\") + Program;
}

std::string Shown(char C) {
  if (C == '"') return "a double quote (\")";
  if (static_cast<unsigned char>(C) < 0x20) return "a control character";
  return std::string("the character ") + C;
}

}  // namespace

std::vector<std::string> EditorWords(const std::string& Command) {
  // Split as Tolvane's own command line is: the program by CreateProcess's
  // rules, the arguments by the C runtime's.
  const std::size_t first = Command.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::vector<std::string> words = SplitCommandLine(Command.substr(first));
  if (!words.empty() && words[0].empty()) words.clear();
  return words;
}

EditorStart EditorCommandLine(const std::string& Command, const std::string& Started, const std::string& File,
                              int Line) {
  EditorStart start;
  std::vector<std::string> words = EditorWords(Command);
  if (words.empty()) {
    start.Refused = true;
    start.Refusal = "The editor command names no program. Set it in Edit > Editor...";
    return start;
  }
  if (const char c = UnsafeIn(File, IsBatchFile(words[0]) || IsBatchFile(Started))) {
    start.Refused = true;
    start.Refusal = File + " cannot be given to the editor safely: its name holds " + Shown(c) + ".";
    return start;
  }
  bool hasFile = false;
  for (std::size_t i = 1; i < words.size(); ++i) hasFile = hasFile || HoldsFile(words[i]);
  if (!hasFile) words.push_back("%f");
  start.Program = words[0];
  start.CommandLine = "\"" + words[0] + "\"";
  for (std::size_t i = 1; i < words.size(); ++i) start.CommandLine += " " + AsArgument(Filled(words[i], File, Line));
  return start;
}

std::string EditorEntry(const std::string& Program, const std::string& Arguments) {
  return "\"" + Program + "\" " + Arguments;
}

std::string NotepadPath(const std::string& WindowsDir) { return InWindows(WindowsDir, "notepad.exe"); }

// Notepad takes the rest of its line as the file's name, quotes off.
std::string NotepadCommandLine(const std::string& WindowsDir, const std::string& File) {
  return "\"" + NotepadPath(WindowsDir) + "\" \"" + File + "\"";
}

std::string ExplorerPath(const std::string& WindowsDir) { return InWindows(WindowsDir, "explorer.exe"); }

std::string ExplorerCommandLine(const std::string& WindowsDir, const std::string& Folder, const std::string& File) {
  std::string folder = Folder;
  if (!File.empty() && !folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string explorer = "\"" + ExplorerPath(WindowsDir) + "\"";
  return File.empty() ? explorer + " \"" + Folder + "\"" : explorer + " /select,\"" + folder + File + "\"";
}

}  // namespace tolvane
