// Control and menu identifiers of Form1. Portable: no Windows header.
#pragma once

namespace ctl {
enum : int {
  Form = 0,  // the window itself, as a parent in the layout table
  Label1 = 101,
  List1,
  Option1,
  Option2,
  Command3,
  TabStrip1,
  Frame3,
  Text4,
  Frame1,
  Combo1,
  Label8,
  Label6,
  Text1,
  Text2,
  Command1,
  Command6,
  Frame2,
  Text3,
  Command2,
  Frame4,
  Text5,
  Command4,
  rtfOut,
  Label7,
  StatusBar1,
  Command7,  // "Browse..." on the Exe page: the tool by the system's open dialog
};

// The job buttons: Decompile, Compile, Unpack.
constexpr bool IsJobButton(int Id) { return Id == Command1 || Id == Command2 || Id == Command4; }
}  // namespace ctl

namespace menu {
enum : int {
  exit = 201,
  about = 202,
  // The log's (210-219).
  saveLog = 210,
  copy = 211,
  selectAll = 212,
  clearLog = 213,
  // The Job menu: 220 to 229.
  stop = 220,
  decompileAll = 221,
  compileAll = 222,
  // Choosing the folder: 230 to 239.
  openFolder = 230,
};
}  // namespace menu
