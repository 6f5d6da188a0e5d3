// SPDX-License-Identifier: GPL-3.0-or-later
// The shell-link class under generated paths: shortcuts to random ASCII, Japanese (in code pages
// 65001 and 932) and long (beyond MAX_PATH) paths, each saved in its target's folder and read
// back by lnkinfo (liblnk-utils), which must find the same path, working directory and
// arguments. The seed is printed with every failure; KBX_LINK_SEED=<seed> repeats a run.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/win32/shelllink.h"
#include "platform/winbase/codepage.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/temp_files.h"
#include "tests/win32/lnk_reader_output.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kCases = 48;

bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs a program with an argument vector (no shell: the generated names hold quotes, dollars and
// backquotes) and returns what it wrote to stdout and stderr.
std::string Output(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return "(no pipe)";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  close(out[0]);
  if (spawned != 0) return "(could not start " + args[0] + ")";
  int status = 0;
  waitpid(pid, &status, 0);
  return text;
}

// The characters generated names are made of, each a UTF-8 string.
using Alphabet = std::vector<std::string>;

Alphabet AsciiNameCharacters() {
  // Printable ASCII that Windows allows in a file name (no \ / : * ? " < > |).
  Alphabet letters;
  for (char c = ' '; c <= '~'; ++c) {
    if (std::string("\\/:*?\"<>|").find(c) == std::string::npos) letters.emplace_back(1, c);
  }
  return letters;
}

Alphabet JapaneseNameCharacters() {
  // Kana, the long-vowel mark, kanji (表 能 予 十 申 ソ end in the byte 0x5C in Shift-JIS), and a
  // little ASCII.
  Alphabet letters;
  for (const char* c :
       {"あ", "い", "う", "え", "お", "か", "き", "ぱ", "ゃ", "ん", "ア", "カ", "ソ", "フ",
        "ト", "ヴ", "ヶ", "ー", "表", "能", "予", "十", "申", "日", "本", "語", "動", "画",
        "音", "楽", "映", "像", "再", "生", "時", "間", "　", " ",  "_",  "-",  "1",  "a"}) {
    letters.emplace_back(c);
  }
  return letters;
}

Alphabet ArgumentCharacters() {
  Alphabet letters;
  for (char c = ' '; c <= '~'; ++c) letters.emplace_back(1, c);
  return letters;
}

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // `count` characters of `alphabet`; neither starting nor ending with a space or a dot (which
  // Windows drops from names), and never "." or "..".
  std::string Name(const Alphabet& alphabet, int count) {
    std::string name;
    for (int i = 0; i < count; ++i) {
      std::string c;
      do {
        c = alphabet[size_t(Between(0, int(alphabet.size()) - 1))];
      } while ((i == 0 || i == count - 1) && (c == " " || c == "." || c == "　"));
      name += c;
    }
    return name;
  }

 private:
  std::mt19937 random_;
};

enum class Kind { Ascii, Japanese, Long };

struct GeneratedLink {
  Kind kind;
  UINT codePage;
  std::string folder;     // Linux path, UTF-8
  std::string fileName;   // UTF-8, without extension
  std::string arguments;  // UTF-8
};

const char* KindName(Kind kind) {
  return kind == Kind::Ascii ? "ASCII" : kind == Kind::Japanese ? "Japanese" : "long";
}

GeneratedLink Generate(Generator& g, int index, const std::string& base) {
  static const Alphabet ascii = AsciiNameCharacters();
  static const Alphabet japanese = JapaneseNameCharacters();
  static const Alphabet arguments = ArgumentCharacters();
  GeneratedLink link;
  link.kind = static_cast<Kind>(index % 3);
  link.codePage = link.kind == Kind::Japanese && index % 2 == 1 ? CP_SHIFT_JIS : CP_UTF8;
  const Alphabet& letters = link.kind == Kind::Japanese ? japanese : ascii;
  // A folder of its own per case, so that no two cases share a name.
  link.folder = base + "/" + std::to_string(index);
  if (link.kind == Kind::Long) {
    // Beyond MAX_PATH (260) in all, each name within Linux's 255 bytes.
    while (link.folder.size() < 300) link.folder += "/" + g.Name(letters, g.Between(60, 200));
  } else {
    for (int folders = g.Between(1, 3); folders > 0; --folders) {
      link.folder += "/" + g.Name(letters, g.Between(1, 24));
    }
  }
  link.fileName = g.Name(letters, g.Between(1, link.kind == Kind::Long ? 120 : 20));
  link.arguments = g.Between(0, 5) == 0 ? "" : g.Name(arguments, g.Between(1, 60));
  if (link.kind == Kind::Japanese && !link.arguments.empty()) {
    link.arguments += " " + g.Name(japanese, g.Between(1, 10));
  }
  return link;
}

unsigned SeedOfThisRun() {
  if (const char* fixed = std::getenv("KBX_LINK_SEED"))
    return unsigned(std::strtoul(fixed, nullptr, 10));
  return std::random_device{}();
}

TEST(ShellLinkGeneratedPaths, LnkinfoReadsBackPathWorkingDirectoryAndArguments) {
  if (!OnPath("lnkinfo")) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
  const unsigned seed = SeedOfThisRun();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (KBX_LINK_SEED=" + std::to_string(seed) +
               " repeats this run)");
  TempDir temp;
  ASSERT_FALSE(temp.Path().empty());
  CoInitialize(nullptr);
  RegisterShellLinkClass();
  Generator g(seed);

  for (int i = 0; i < kCases; ++i) {
    const GeneratedLink c = Generate(g, i, temp.Path());
    const std::string target = c.folder + "/" + c.fileName + ".exe";
    const std::string linkFile = c.folder + "/" + c.fileName + ".lnk";
    SCOPED_TRACE(std::string("case ") + std::to_string(i) + ", " + KindName(c.kind) +
                 ", code page " + std::to_string(c.codePage) + ": " + target + " [" + c.arguments +
                 "]");
    std::error_code error;
    fs::create_directories(c.folder, error);
    ASSERT_FALSE(error) << error.message();
    std::ofstream(target) << "program";

    {
      ScopedCodePage codePage(c.codePage);
      // The program's own texts are in the ANSI code page.
      const std::string ansiTarget = Utf8ToAnsi(WindowsOf(target));
      const std::string ansiFolder = Utf8ToAnsi(WindowsOf(c.folder));
      const std::string ansiArguments = Utf8ToAnsi(c.arguments);
      const std::u16string linkName = Utf8ToWide(WindowsOf(linkFile));
      ComPtr<IShellLinkA> link;
      ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 link.ReceiveVoid()),
                S_OK);
      ASSERT_EQ(link->SetPath(ansiTarget.c_str()), S_OK);
      ASSERT_EQ(link->SetWorkingDirectory(ansiFolder.c_str()), S_OK);
      ASSERT_EQ(link->SetArguments(ansiArguments.c_str()), S_OK);
      ASSERT_EQ(link.Cast<IPersistFile>()->Save(linkName.c_str(), FALSE), S_OK);
    }

    ASSERT_TRUE(fs::exists(linkFile));
    const std::string out = Output({"lnkinfo", linkFile});
    EXPECT_EQ(Field(out, "Local path").value_or("(none)"), WindowsOf(target)) << out;
    EXPECT_EQ(Field(out, "Working directory").value_or("(none)"), WindowsOf(c.folder)) << out;
    // Empty arguments are not stored at all.
    EXPECT_EQ(Field(out, "Command line arguments").value_or(""), c.arguments) << out;
    if (HasFailure()) break;  // one case's report is enough to repeat it by its seed
  }
  CoUninitialize();
}

}  // namespace
