#include "core/jobs/commands/AppManifest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvane {

namespace {

// A manifest whose windowsSettings hold Settings.
std::string WithSettings(const std::string& Settings) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
         "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
         "    <windowsSettings>\n" +
         Settings +
         "\n    </windowsSettings>\n"
         "  </application>\n"
         "</assembly>\n";
}

const char kUtf8Setting[] =
    "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>";

TEST(ActiveCodePage, ReadWhereTheLoaderReadsIt) {
  struct Case {
    const char* What;
    std::string Manifest;
    std::optional<std::string> Value;
  };
  const Case cases[] = {
      {"plain", WithSettings(kUtf8Setting), "UTF-8"},
      {"blanks trimmed",
       WithSettings("<activeCodePage xmlns='http://schemas.microsoft.com/SMI/2019/WindowsSettings'>\n  UTF-8 "
                    "</activeCodePage>"),
       "UTF-8"},
      {"Legacy",
       WithSettings(
           "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">Legacy</activeCodePage>"),
       "Legacy"},
      {"beside other settings",
       WithSettings("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>\n" +
                    std::string(kUtf8Setting)),
       "UTF-8"},
      {"prefixes declared on the root",
       "<asmv1:assembly xmlns:asmv1=\"urn:schemas-microsoft-com:asm.v1\" "
       "xmlns:asmv3=\"urn:schemas-microsoft-com:asm.v3\" "
       "xmlns:ws19=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\" manifestVersion=\"1.0\">"
       "<asmv3:application><asmv3:windowsSettings><ws19:activeCodePage>UTF-8</ws19:activeCodePage>"
       "</asmv3:windowsSettings></asmv3:application></asmv1:assembly>",
       "UTF-8"},
      {"no setting", WithSettings(""), std::nullopt},
      {"empty manifest", "", std::nullopt},
      {"only in a comment", WithSettings(std::string("<!-- ") + kUtf8Setting + " -->"), std::nullopt},
      {"comment before the real one",
       WithSettings("<!-- <activeCodePage>Legacy</activeCodePage> -->" + std::string(kUtf8Setting)), "UTF-8"},
      {"wrong namespace",
       WithSettings(
           "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">UTF-8</activeCodePage>"),
       std::nullopt},
      {"no namespace", WithSettings("<activeCodePage>UTF-8</activeCodePage>"), std::nullopt},
      {"outside windowsSettings",
       "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\"><application xmlns=\"urn:schemas-microsoft-com:asm.v3\">" +
           std::string(kUtf8Setting) + "</application></assembly>",
       std::nullopt},
      {"windowsSettings of another namespace",
       "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\"><application><windowsSettings>" +
           std::string(kUtf8Setting) + "</windowsSettings></application></assembly>",
       std::nullopt},
      {"after a closed windowsSettings", WithSettings("") + "<other>" + kUtf8Setting + "</other>", std::nullopt},
      {"empty element",
       WithSettings("<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\"/>"), ""},
      {"CDATA skipped", WithSettings(std::string("<![CDATA[") + kUtf8Setting + "]]>"), std::nullopt},
      {"cut off", WithSettings(kUtf8Setting).substr(0, 200), std::nullopt},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF" + WithSettings(kUtf8Setting), "UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(manifest::ActiveCodePage(c.Manifest), c.Value) << c.What;
}

TEST(ActiveCodePage, Utf16ManifestsAreRead) {
  const std::string text = WithSettings(kUtf8Setting);
  std::string little = "\xFF\xFE", big = "\xFE\xFF";
  for (char c : text) {
    little += c, little += '\0';
    big += '\0', big += c;
  }
  EXPECT_EQ(manifest::ActiveCodePage(little), "UTF-8");
  EXPECT_EQ(manifest::ActiveCodePage(big), "UTF-8");
}

TEST(ActiveCodePage, TheStandInToolsManifestDeclaresUtf8) {
  // As written in the build's manifests (the form the tools use).
  const std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
      "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
      "    <windowsSettings>\n"
      "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>\n"
      "    </windowsSettings>\n"
      "  </application>\n"
      "</assembly>\n";
  EXPECT_EQ(manifest::ActiveCodePage(manifest), "UTF-8");
}

}  // namespace

}  // namespace tolvane
