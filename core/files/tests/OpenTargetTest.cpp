#include "core/files/OpenTarget.h"

#include <gtest/gtest.h>

namespace tolvane {

namespace {

// TargetOf is told whether the path is a folder and does not work it out from the name, so each
// case passes that answer along with the path.
TEST(OpenTarget, FoldersAndFilesByExtension) {
  struct Case {
    const char* Path;
    bool IsFolder;
    OpenKind Kind;
    const char* Folder;
    const char* File;
  };
  // The extension is compared without regard to case, while File keeps the letters as given. It
  // has to match whole: ".qbx" is Other, and so is a file named just "qb", which has no dot. A
  // file in a drive's root keeps the backslash in its folder, since "C:" alone would mean the
  // drive's current folder.
  const Case cases[] = {
      {"C:\\scripts", true, OpenKind::Folder, "C:\\scripts", ""},
      {"C:\\scripts.qb", true, OpenKind::Folder, "C:\\scripts.qb", ""},  // a folder, whatever its name
      {"C:\\scripts\\level1.qb", false, OpenKind::CompiledScript, "C:\\scripts", "level1.qb"},
      {"C:\\scripts\\LEVEL1.QB", false, OpenKind::CompiledScript, "C:\\scripts", "LEVEL1.QB"},
      {"C:\\scripts\\m\xC4\x81n.txt", false, OpenKind::TextScript, "C:\\scripts", "m\xC4\x81n.txt"},
      {"C:\\scripts\\qb_scripts.PRX", false, OpenKind::Archive, "C:\\scripts", "qb_scripts.PRX"},
      {"C:\\level1.qb", false, OpenKind::CompiledScript, "C:\\", "level1.qb"},
      {"\\\\server\\share\\a.qb", false, OpenKind::CompiledScript, "\\\\server\\share", "a.qb"},
      {"C:\\scripts\\notes.doc", false, OpenKind::Other, "C:\\scripts", "notes.doc"},
      {"C:\\scripts\\level1.qbx", false, OpenKind::Other, "C:\\scripts", "level1.qbx"},
      {"C:\\scripts\\qb", false, OpenKind::Other, "C:\\scripts", "qb"},
  };
  for (const Case& c : cases) {
    const OpenTarget target = TargetOf(c.Path, c.IsFolder);
    EXPECT_EQ(target.Kind, c.Kind) << c.Path;
    EXPECT_EQ(target.Folder, c.Folder) << c.Path;
    EXPECT_EQ(target.File, c.File) << c.Path;
  }
}

TEST(OpenTarget, MessagesNameThePathAndSayNothingChanged) {
  EXPECT_EQ(MissingPathText("C:\\nowhere"), "The folder \"C:\\nowhere\" does not exist. The folder was not changed.");
  EXPECT_EQ(MissingPathText("C:\\x\\gone.qb"),
            "The file \"C:\\x\\gone.qb\" does not exist. The folder was not changed.");
  EXPECT_EQ(UnreadableFolderText("C:\\locked", "Access denied."),
            "The folder \"C:\\locked\" cannot be read: Access denied. The folder was not changed.");
  // Only the quoted path is looked for here, so the rest of this message may be reworded without
  // touching the test.
  EXPECT_NE(UnusableFileText("C:\\x\\notes.doc").find("\"C:\\x\\notes.doc\""), std::string::npos);
  EXPECT_EQ(FolderCaption("Tolvane", "C:\\\xE6\x97\xA5"), "Tolvane - C:\\\xE6\x97\xA5");
}

}  // namespace

}  // namespace tolvane
