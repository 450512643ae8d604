// Name fields as a user types them: the job's extension typed along, and
// device names.
#include "core/jobs/fields/NameField.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {

namespace {

TEST(NameAsTyped, TheJobsExtensionTypedAlongIsDropped) {
  struct Case {
    const char* Text;
    const char* Extension;
    const char* Name;
  };
  const Case cases[] = {
      {"level1.qb", ".qb", "level1"},
      {"level1.QB", ".qb", "level1"},
      {"level1.Qb", ".qb", "level1"},
      {"out.txt", ".txt", "out"},
      {"out.TXT", ".txt", "out"},
      {"sub\\out.txt", ".txt", "sub\\out"},
      {"level1", ".qb", "level1"},
      {"level1.qb.qb", ".qb", "level1.qb"},  // once only
      {"level1.qb ", ".qb", "level1.qb "},   // blanks are part of the name
      {"level1.txt", ".qb", "level1.txt"},
      {"level1qb", ".qb", "level1qb"},
      {".qb", ".qb", ""},
      {"qb", ".qb", "qb"},
      {"", ".txt", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NameAsTyped(c.Text, c.Extension), c.Name) << c.Text;
}

// A pick's text: what the field shows for a file, which the job reads back as
// exactly that file, however often its name repeats the extension.
TEST(FieldTextFor, NameAsTypedGivesBackTheName) {
  struct Case {
    const char* Name;
    const char* Extension;
    const char* Text;
  };
  const Case cases[] = {
      {"level1", ".qb", "level1"},
      {"a.qb", ".qb", "a.qb.qb"},
      {"a.QB", ".qb", "a.QB.qb"},
      {"a.qb.qb", ".qb", "a.qb.qb.qb"},
      {"a.txt", ".qb", "a.txt"},
      {"a.txt", ".txt", "a.txt.txt"},
      {"notes.txt", ".txt", "notes.txt.txt"},
      {"a.qb", ".txt", "a.qb"},
      {"a.qb ", ".qb", "a.qb "},
      {"", ".qb", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldTextFor(c.Name, c.Extension), c.Text) << c.Name;
    EXPECT_EQ(NameAsTyped(FieldTextFor(c.Name, c.Extension), c.Extension), c.Name) << c.Name;
  }
}

// The file names of a folder as the fields of a pick show them.
TEST(FieldTextFrom, AListedFileAsEachFieldNamesIt) {
  struct Case {
    const char* File;
    const char* From;
    const char* Extension;
    const char* Text;
  };
  const Case cases[] = {
      {"level1.qb", ".qb", ".qb", "level1"},  {"level1.qb", ".qb", ".txt", "level1"},
      {"a.qb.qb", ".qb", ".qb", "a.qb.qb"},   {"a.qb.qb", ".qb", ".txt", "a.qb"},
      {"a.txt.qb", ".qb", ".qb", "a.txt"},    {"a.txt.qb", ".qb", ".txt", "a.txt.txt"},
      {"notes.txt", ".txt", ".txt", "notes"}, {"notes.txt.txt", ".txt", ".txt", "notes.txt.txt"},
      {"LEVEL1.QB", ".qb", ".txt", "LEVEL1"},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldTextFrom(c.File, c.From, c.Extension), c.Text) << c.File;
}

TEST(IsDeviceName, DeviceNamesWithOrWithoutExtensionInAnyCase) {
  const char* const devices[] = {"CON",      "con",         "Con.txt",        "PRN",      "AUX",
                                 "aux.qb",   "NUL",         "nul.txt.txt",    "COM1",     "com9",
                                 "LPT1",     "lpt9.qb",     "nul ",           "NUL .txt", "CON:",
                                 "sub\\nul", "C:\\x\\aux",  "a/b/prn.txt",    "C:nul",    "CONIN$",
                                 "conout$",  "COM\xC2\xB9", "lpt\xC2\xB3.txt"};
  for (const char* name : devices) EXPECT_TRUE(IsDeviceName(name)) << name;
  const char* const files[] = {"",     "level1", "console", "nully",    "COM",         "COM10", "LPT",     "aux1",
                               " nul", "nul\\x", "x.nul",   "prnt.txt", "COM\xC2\xB4", "conin", "null.txt"};
  for (const char* name : files) EXPECT_FALSE(IsDeviceName(name)) << name;
}

TEST(DeviceNameRefusal, NamesTheFieldAndTheName) {
  EXPECT_EQ(DeviceNameRefusal("txt file name", "NUL"),
            "The txt file name \"NUL\" is a device name (like CON, NUL, COM1 or LPT1), not a file. Nothing was run.");
}

}  // namespace

namespace {
TEST(NamesNoProgram, EmptyOrBlanksOnly) {
  for (const char* tool : {"", " ", "   ", "\t", " \t "}) EXPECT_TRUE(NamesNoProgram(tool)) << "[" << tool << "]";
  for (const char* tool : {"qarn.exe", " qarn.exe", "a", "."}) EXPECT_FALSE(NamesNoProgram(tool)) << tool;
}
}  // namespace

namespace {
TEST(EmptiedByFolderChange, WhatNamedAFileOfTheOldFolderGoesUnlessTypedAndThereToo) {
  const struct {
    bool Picked, InOld, InNew, Emptied;
  } cases[] = {
      {true, true, false, true},     // the old folder's pick
      {true, true, true, true},      // picked there: the new folder's file is another
      {false, true, true, false},    // typed, and the new folder has it
      {false, true, false, true},    // typed for the old folder only
      {false, false, false, false},  // a text still to be made
      {false, false, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EmptiedByFolderChange(c.Picked, c.InOld, c.InNew), c.Emptied) << c.Picked << c.InOld << c.InNew;
}
}  // namespace

}  // namespace tolvane
