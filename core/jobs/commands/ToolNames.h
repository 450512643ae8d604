// Which name of a file the script tool is given on its command line.
//
// The jobs start the tool with a Unicode command line (directly, or through
// cmd.exe, which passes it on as Unicode). A tool that reads its arguments as
// char strings (main's argv, as the stand-in qarn and most console tools do)
// gets that line converted by the system to its ANSI code page, and the
// conversion substitutes what the code page lacks: under code page 1252
// "mān.qb" arrives as "man.qb", another file, and "日本.qb" as "??.qb".
//
// So a name goes on the command line as it is only when the tool's code page
// holds it exactly: converted without best-fit substitution, no default
// character used, and converted back unchanged. Otherwise the tool is given
// the file's short 8.3 name, which the system makes of ASCII characters
// ("M_N~~BAL.QB" for "mān.qb" under Wine) and which names the same file,
// when the file has one and the code page holds it. A job whose tool makes
// the name of its output from this name (Compile writes NAME.qb beside
// NAME.txt) cannot use a short name, which would name the output wrongly;
// such a job is refused, as is one for a file without a short name. Nothing
// ever runs on a different file.
//
// Portable: the system's answers come through NameSystem (ToolLookup.h
// gives the Windows ones).
#pragma once

#include <string>

namespace tolvane {

namespace toolnames {

// What the tool does with a file named on its command line.
enum class NameUse {
  ReadOnly,     // reads it (Decompile's script, Unpack's archive)
  NamesOutput,  // also makes its output's name from it (Compile's text script)
};

// The system's answers for the tool of one job.
class NameSystem {
 public:
  virtual ~NameSystem() = default;
  // The code page in which the tool reads its command line.
  virtual unsigned CodePage() const = 0;
  // Whether that code page holds Name (UTF-8) exactly.
  virtual bool Holds(const std::string& Name) const = 0;
  // The short 8.3 form of the file or path Name, empty when there is none.
  virtual std::string ShortName(const std::string& Name) const = 0;
};

// A name field's text as the command line must carry it.
struct PassedName {
  bool Refused = false;
  std::string Text;     // when !Refused: the field's text, or its short form (Suffix still to be added)
  std::string Refusal;  // when Refused: message box text naming the file
};

// Field is the name field's text, Suffix the extension the job adds to it
// (".qb", ".txt", or "" for a name given whole). The short form keeps
// Suffix's place: "mān" + ".qb" gives "M_N~~BAL", to which the job adds ".qb"
// again (short names are matched without regard to case).
PassedName PassName(const std::string& Field, const std::string& Suffix, NameUse Use, const NameSystem& System);

// The tool's path as the "Exe" field gives it: one pair of double quotes
// around the whole text taken off (Explorer's "Copy as path" adds them).
std::string ToolPathText(const std::string& ToolText);

// The red line of a job whose tool cannot be found: Tool as given, and the
// folders searched in the order searched, Folder the current one (the line
// that named only the current folder and the PATH left out Tolvane's own).
std::string ToolNotFoundLine(const std::string& Tool, const std::string& Folder);

}  // namespace toolnames

}  // namespace tolvane
