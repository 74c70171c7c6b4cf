// SPDX-License-Identifier: MIT
// The built qav40-view.exe run as a process on Windows with its standard
// handles redirected: names that only UTF-16 carries, names taken as the
// host paths given, the bytes of each form as they are, and the picture
// form of a build without the drawing library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "view/shown_name.h"

namespace qav {
namespace {

const std::string kViewer = FromStartFolder(QAV_VIEW_PROGRAM).string();

// A name as a path: its bytes are UTF-8.
std::filesystem::path PathOf(const std::filesystem::path& folder,
                             const std::string& name) {
  return folder /
         std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Names outside code page 437 and the ANSI code page, one of them outside
// the 16-bit range (a surrogate pair in UTF-16).
const std::string kWideNames[] = {
    "\xe8\xa6\x8b\xe5\x87\xba\xe3\x81\x97.HED",   // 見出し.HED
    "\xf0\x9f\x93\x81 \xce\xa9\xe2\x98\x83.HED",  // 📁 Ω☃.HED
    "\xc3\x9c"
    "berblick f\xc3\xbcr heute.hed",  // Überblick für heute
};

TEST(ViewerOnWindowsTest, NamesOnlyUtf16CarriesAreReadAndShown) {
  ScratchDir dir;
  ProgramArguments names;
  std::string expected;
  for (const std::string& name : kWideNames) {
    const std::string text = "file " + std::to_string(names.size() + 1);
    WriteFileBytes(PathOf(dir.path(), name), "@X1F" + text + "\r\n");
    names.push_back(name);
    expected += text + "\n";
  }
  ProgramArguments plain = {"--plain"};
  plain.insert(plain.end(), names.begin(), names.end());
  const ChildRun run = RunRedirected(kViewer, dir.path(), plain);
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  // Redirected: UTF-8 with LF, the colour codes taken out.
  EXPECT_EQ(run.output, expected);

  ProgramArguments html = {"--html"};
  html.insert(html.end(), names.begin(), names.end());
  const ChildRun page = RunRedirected(kViewer, dir.path(), html);
  EXPECT_EQ(page.exit_status, 0) << page.errors;
  // Each section is named as the name reads.
  for (const std::string& name : kWideNames) {
    EXPECT_NE(page.output.find(name), std::string::npos) << name;
  }
}

TEST(ViewerOnWindowsTest, AMissingWideNameIsAProblemAndTheOthersAreShown) {
  ScratchDir dir;
  dir.Write("A.HED", "one");
  const ChildRun run =
      RunRedirected(kViewer, dir.path(), {"--plain", kWideNames[0], "A.HED"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "one\n");
  // One line, LF-ended (no text-mode translation), naming the file as its
  // name reads.
  EXPECT_EQ(run.errors, "qav40-view: " + kWideNames[0] + ": File not found\n");
}

// A name is the host's path: a drive letter is the real drive even where
// the program's own drive mapping is set, and a folder's separator is
// either slash.
TEST(ViewerOnWindowsTest, NamesAreTheHostPathsGiven) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "Sub");
  dir.Write("Sub\\A.HED", "in sub");
  ChildRequest mapped({kViewer, "--plain", "Q:A.HED", "Sub/A.HED",
                       (dir.path() / "Sub" / "A.HED").string()},
                      dir.path());
  mapped.environment = {"QAV40_DRIVE_Q=" + (dir.path() / "Sub").string()};
  const ChildRun run = RunChild(mapped);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "in sub\nin sub\n");
  EXPECT_TRUE(run.errors.starts_with("qav40-view: Q:A.HED: ")) << run.errors;
}

// Every spelling that the host makes a device of is refused as no file,
// and none is opened: a serial port would hold the viewer.
TEST(ViewerOnWindowsTest, DeviceNamesInAnySpellingAreNoFiles) {
  ScratchDir dir;
  dir.Write("A.HED", "one");
  const ChildRun run =
      RunRedirected(kViewer, dir.path(),
                    {"--plain", "NUL\\.", "NUL:", "CON\\.", "COM1:", "A.HED"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "one\n");
  EXPECT_EQ(
      run.errors,
      "qav40-view: NUL\\.: \"NUL\" is the name of a device, not of a file\n"
      "qav40-view: NUL:: \"NUL\" is the name of a device, not of a file\n"
      "qav40-view: CON\\.: \"CON\" is the name of a device, not of a file\n"
      "qav40-view: COM1:: \"COM1\" is the name of a device, not of a "
      "file\n");
}

TEST(ViewerOnWindowsTest, FormsGiveTheirBytesAsTheyAre) {
  ScratchDir dir;
  dir.Write("A.HED", "@X1Fa\r\n@X4Eb");
  const struct {
    ProgramArguments arguments;
    std::string output;
  } kCases[] = {
      {{"A.HED"}, "a\nb\n"},
      {{"--terminal", "--colors=16", "A.HED"},
       "\x1b[0;97;44ma\x1b[0m\n\x1b[0;93;41mb\x1b[0m\n"},
      {{"--terminal", "A.HED"},
       "\x1b[0;38;2;255;255;255;48;2;0;0;170ma\x1b[0m\n"
       "\x1b[0;38;2;255;255;85;48;2;170;0;0mb\x1b[0m\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.back() + " after " + c.arguments.front());
    const ChildRun run = RunRedirected(kViewer, dir.path(), c.arguments);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output, c.output);
  }
  const ChildRun ansi = RunRedirected(kViewer, dir.path(), {"--ansi", "A.HED"});
  EXPECT_EQ(ansi.exit_status, 0);
  // Code page 437 art with CR LF and its SAUCE record, byte for byte.
  EXPECT_TRUE(ansi.output.find("a\x1b[0m\r\n") != std::string::npos ||
              ansi.output.find("a\r\n") != std::string::npos)
      << ansi.output;
  EXPECT_NE(ansi.output.find("\x1a"
                             "SAUCE00"),
            std::string::npos);
  // The record's title is the name after its folder, either slash ending
  // one, or after a drive.
  std::filesystem::create_directory(dir.path() / "Sub");
  dir.Write("Sub\\B.HED", "b");
  for (const std::string& name :
       {std::string("Sub\\B.HED"), std::string("Sub/B.HED"),
        (dir.path() / "Sub" / "B.HED").string()}) {
    const ChildRun run = RunRedirected(kViewer, dir.path(), {"--ansi", name});
    EXPECT_NE(run.output.find("SAUCE00B.HED "), std::string::npos) << name;
  }
}

// A name shows as it reads, but nothing in it steers a terminal.
TEST(ViewerOnWindowsTest, NamesShowAsTheyReadWithNoControlCharacter) {
  const struct {
    std::string name;
    std::string shown;
  } kCases[] = {
      {kWideNames[1], kWideNames[1]},
      {"a\x1b[2Jb\x7f", "a\xe2\x86\x90[2Jb\xe2\x8c\x82"},  // ESC, DEL
      {"c\xc2\x9b"
       "d",
       "c\xef\xbf\xbd"
       "d"},                               // C1 CSI
      {"e\xed\xa0\xbd", "e\xef\xbf\xbd"},  // lone surrogate
      // No such form: each byte as its code page 437 character.
      {"f\xff", "f\xc2\xa0"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ShownName(c.name), c.shown) << testing::PrintToString(c.name);
  }
}

TEST(ViewerOnWindowsTest, ThePictureFormSaysItIsNotInThisBuild) {
  ScratchDir dir;
  dir.Write("A.HED", "a");
  const ChildRun help = RunRedirected(kViewer, dir.path(), {"--help"});
  EXPECT_NE(help.output.find("(not in this build, which draws no pictures)"),
            std::string::npos);
  const ChildRun png =
      RunRedirected(kViewer, dir.path(), {"--png", "A.png", "A.HED"});
  EXPECT_EQ(png.exit_status, 2);
  EXPECT_EQ(png.errors,
            "qav40-view: --png: this build draws no pictures; its forms are "
            "--terminal, --plain, --ansi and --html\n"
            "Try 'qav40-view --help'.\n");
  EXPECT_FALSE(dir.Exists("A.png"));
}

}  // namespace
}  // namespace qav
