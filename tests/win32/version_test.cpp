// SPDX-License-Identifier: GPL-3.0-or-later
// The version library on real files: the program's own executable, fixtures compiled by windres
// and wrapped as ELF (64 and 32 bit) and as PE, and files that must fail.
#include "platform/win32/version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/scoped_code_page.h"
#include "platform/win32/paths.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"
#include "tests/win32/version_fixtures/fixture_paths.h"

namespace {

using namespace std::string_literals;

// Drives the ANSI version functions in the order callers need: Load asks for the size and fetches
// the data into a buffer of that size, then Query looks up single values in it. Query hands back
// the exact reported bytes, so expected values spell out their NULs. The failure tests call the
// size and data functions directly and compare GetLastError. The last test runs a Python script
// over the same fixtures and checks its output against Query.
const std::string kFixtureDir = KBX_VERSION_FIXTURE_DIR;
const std::string kProgram = KBX_PROGRAM_FILE;
// Suffixes added to a fixture's name: "counted_nuls" + ".elf32" is its 32-bit ELF form.
const std::vector<std::string> kContainers = {".elf", ".elf32", ".dll"};

// A file's version data read the way callers do: size, then the data.
std::vector<BYTE> Load(const std::string& windowsPath) {
  // Starts nonzero so that the check for 0 below proves that the call wrote it.
  DWORD handle = 0xDEADBEEF;
  DWORD size = GetFileVersionInfoSizeA(windowsPath.c_str(), &handle);
  EXPECT_NE(size, 0u) << windowsPath << ": error " << GetLastError();
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> buffer(size);
  EXPECT_EQ(GetFileVersionInfoA(windowsPath.c_str(), 0, size, buffer.data()), TRUE);
  return buffer;
}

// The value VerQueryValueA reports: exactly the bytes of the reported length.
std::optional<std::string> Query(std::vector<BYTE>& buffer, const std::string& subBlock) {
  LPVOID value = nullptr;
  UINT length = 0;
  // No value keeps a failed query apart from a found value of length 0; the empty_translation and
  // no_translation cases depend on this difference.
  if (!VerQueryValueA(buffer.data(), subBlock.c_str(), &value, &length)) return std::nullopt;
  // Holds for a value of length 0 as well: success must give a pointer.
  EXPECT_NE(value, nullptr);
  // Building from pointer and length keeps embedded and trailing NULs, which a plain C string
  // conversion would lose.
  return std::string(static_cast<const char*>(value), length);
}

// Takes a Linux path, unlike Load, because std::ifstream opens the file without the Windows path
// mapping. An unreadable file gives an empty vector.
std::vector<std::uint8_t> ReadFile(const std::string& linuxPath) {
  std::ifstream in(linuxPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::string kDescriptionUtf8 = "WindowsMediaPlayerコンポーネントのテスト";
// The same text in Shift-JIS (code page 932).
const std::string kDescriptionCp932 =
    "WindowsMediaPlayer"
    "\x83\x52\x83\x93\x83\x7C\x81\x5B\x83\x6C\x83\x93\x83\x67\x82\xCC\x83\x65\x83\x58\x83\x67";

TEST(VersionLibraryProgram, FixedPartIsTheProgramsVersion) {
  std::vector<BYTE> buffer = Load(Windows(kProgram));
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(buffer.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  // Copied into a local because the returned pointer carries no promise of alignment.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00000007u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x000B001Du);
  EXPECT_EQ(fixed.dwProductVersionMS, 0u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);
  EXPECT_EQ(fixed.dwFileFlagsMask, 0u);
  EXPECT_EQ(fixed.dwFileFlags, 0u);
  EXPECT_EQ(fixed.dwFileOS, VOS_NT_WINDOWS32);
  EXPECT_EQ(fixed.dwFileType, VFT_APP);
  EXPECT_EQ(fixed.dwFileSubtype, 0u);
  EXPECT_EQ(fixed.dwFileDateMS, 0u);
  EXPECT_EQ(fixed.dwFileDateLS, 0u);
}

TEST(VersionLibraryProgram, StringsComeBackAsAnsiWithTheirNul) {
  struct Case {
    std::string subBlock;
    std::optional<std::string> value;  // the reported bytes; none: the query fails
  };
  const std::string table = "\\StringFileInfo\\040904E4\\";
  // The s suffix matters: without it a literal would end at its first NUL and the expected bytes
  // would be too short. The Translation bytes are 0x0409 and 0x04E4, low byte first.
  const Case cases[] = {
      {table + "FileVersion", "0.7.11.29\0"s},
      {table + "FileDescription", kDescriptionUtf8 + '\0'},
      {table + "InternalName", "Kestrelbox\0"s},
      {table + "OriginalFilename", "Kestrelbox.exe\0"s},
      {table + "LegalCopyright", KBX_LEGAL_COPYRIGHT + "\0"s},
      {table + "CompanyName", "\0"s},
      {table + "Comment", "\0"s},
      {"\\stringfileinfo\\040904e4\\FILEVERSION", "0.7.11.29\0"s},
      {"\\VarFileInfo\\Translation", "\x09\x04\xE4\x04"s},
      {table + "Comments", std::nullopt},
      {"\\StringFileInfo\\041103A4\\FileVersion", std::nullopt},
      {"\\VarFileInfo\\Translations", std::nullopt},
  };
  // One buffer serves all cases, so a failed query must leave it usable for the next.
  std::vector<BYTE> buffer = Load(Windows(kProgram));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subBlock);
    // Clears the code left by the previous case, which could otherwise satisfy the check below.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Query(buffer, c.subBlock), c.value);
    if (!c.value) {
      EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    }
  }
}

TEST(VersionLibraryProgram, DescriptionFollowsTheScopedCodePage) {
  const std::string subBlock = "\\StringFileInfo\\040904E4\\FileDescription";
  // Loaded once, before the code page changes. The same buffer then gives both encodings, so the
  // conversion has to happen at query time and not at load time.
  std::vector<BYTE> buffer = Load(Windows(kProgram));
  // 18 Latin letters and 11 Japanese characters: 3 bytes each in UTF-8, 2 in Shift-JIS.
  EXPECT_EQ(Query(buffer, subBlock), kDescriptionUtf8 + '\0');
  // 18 + 33 = 51 bytes here, against 18 + 22 = 40 in Shift-JIS below.
  EXPECT_EQ(kDescriptionUtf8.size(), 18u + 11 * 3);
  ScopedCodePage shiftJis(CP_SHIFT_JIS);
  EXPECT_EQ(Query(buffer, subBlock), kDescriptionCp932 + '\0');
  EXPECT_EQ(kDescriptionCp932.size(), 18u + 11 * 2);
}

TEST(VersionLibraryProgram, ShortBufferIsRefused) {
  const std::string path = Windows(kProgram);
  // The handle is optional; null is accepted for it.
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> buffer(size, 0xAB);
  SetLastError(ERROR_SUCCESS);
  // One byte too few is the closest case to success, so it pins the exact limit.
  EXPECT_EQ(GetFileVersionInfoA(path.c_str(), 0, size - 1, buffer.data()), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // No reset is needed before this call: a stale code would be ERROR_INSUFFICIENT_BUFFER and fail
  // the next check.
  EXPECT_EQ(GetFileVersionInfoA(path.c_str(), 0, size, nullptr), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The same fixture reads the same in every container.
TEST(VersionLibraryFixtures, ValuesAreTheSameInElfAndPe) {
  struct Case {
    std::string fixture;
    std::string subBlock;
    std::optional<std::string> value;
  };
  // NULs inside the stored length are all reported, so "1.2" comes back as 6 bytes; text stored
  // without a NUL still gets one. Translation only lists pairs and does not decide which tables
  // exist: 0411/03A4 is listed first but has no table, while table 040903A4 reads although it is
  // not listed. An empty Translation is found with length 0; a missing one fails.
  const Case cases[] = {
      // Stored lengths that count NULs after the text, or none at all.
      {"counted_nuls", "\\StringFileInfo\\040904E4\\FileVersion", "1.2\0\0\0"s},
      {"counted_nuls", "\\StringFileInfo\\040904E4\\ProductName", " x\0y \0"s},
      {"counted_nuls", "\\StringFileInfo\\040904E4\\Comments", "ab\0"s},
      {"padded_values", "\\StringFileInfo\\040904B0\\Comments", "\t\r\n x\ty \r\n\0"s},
      {"padded_values", "\\StringFileInfo\\040904B0\\ProductName", "　「テスト」　\0"s},
      {"first_translation_other_table", "\\VarFileInfo\\Translation",
       "\x11\x04\xA4\x03\x09\x04\xE4\x04"s},
      {"first_translation_other_table", "\\StringFileInfo\\040903A4\\FileVersion", "4.9.3.164\0"s},
      {"first_translation_other_table", "\\StringFileInfo\\041103A4\\FileVersion", std::nullopt},
      {"japanese_translation", "\\StringFileInfo\\041103A4\\FileDescription", "日本語の説明\0"s},
      {"empty_translation", "\\VarFileInfo\\Translation", ""s},
      {"no_translation", "\\VarFileInfo\\Translation", std::nullopt},
      // A version resource with a name, after another resource.
      {"named_version", "\\StringFileInfo\\041104B0\\FileVersion", "3.1.4.1\0"s},
      // Name 1 wins over "KESTREL" and 3, which come first.
      {"two_versions", "\\StringFileInfo\\040904E4\\FileVersion", "1.0.0.0\0"s},
  };
  for (const Case& c : cases) {
    for (const std::string& container : kContainers) {
      SCOPED_TRACE(c.fixture + container + " " + c.subBlock);
      // Loading for each container sends every row through the ELF and PE readers with the same
      // expected bytes.
      std::vector<BYTE> buffer = Load(Fixture(c.fixture + container));
      EXPECT_EQ(Query(buffer, c.subBlock), c.value);
    }
  }
}

// Loading succeeds despite the broken node. The fixed part and the Translation stay readable
// because their lookups do not need it; only the path through StringFileInfo fails, and with
// ERROR_INVALID_DATA, not the code for a missing value.
TEST(VersionLibraryFixtures, BrokenTreeFailsBeyondTheBreakOnly) {
  for (const std::string& container : kContainers) {
    SCOPED_TRACE(container);
    std::vector<BYTE> buffer = Load(Fixture("overrun_child" + container));
    EXPECT_TRUE(Query(buffer, "\\").has_value());
    EXPECT_EQ(Query(buffer, "\\VarFileInfo\\Translation"), "\x09\x04\xE4\x04"s);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Query(buffer, "\\StringFileInfo\\040904E4\\FileVersion"), std::nullopt);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  }
}

TEST(VersionLibraryFailures, FilesWithoutReadableVersionDataFailCleanly) {
  struct Case {
    std::string path;  // Windows view
    DWORD error;
  };
  // The codes tell the stages of failure apart: a missing file in an existing directory, a missing
  // directory, a directory instead of a file, a file that is neither ELF nor PE (the .rc source
  // text), and an ELF file without the resource section.
  std::vector<Case> cases = {
      {Fixture("absent.dll"), ERROR_FILE_NOT_FOUND},
      {"C:\\Windows\\notepad.exe", ERROR_PATH_NOT_FOUND},
      {"notepad.exe", ERROR_PATH_NOT_FOUND},
      {Windows(std::string(KBX_VERSION_FIXTURE_SOURCE_DIR) + "/no_version.rc"), ERROR_BAD_FORMAT},
      {Windows(kFixtureDir), ERROR_ACCESS_DENIED},
      {Windows("/proc/self/exe"), ERROR_RESOURCE_DATA_NOT_FOUND},  // ELF without ".rsrc"
  };
  // Here the container is readable. Without a version resource the type is not found; with a cut
  // block the resource exists but its data is invalid.
  for (const std::string& container : kContainers) {
    cases.push_back({Fixture("no_version" + container), ERROR_RESOURCE_TYPE_NOT_FOUND});
    cases.push_back({Fixture("truncated_block" + container), ERROR_INVALID_DATA});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A failing call must still set the handle to 0, which the nonzero start makes visible.
    DWORD handle = 0xDEADBEEF;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetFileVersionInfoSizeA(c.path.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(handle, 0u);
    // 64 KiB and a valid pointer, so that the failure comes from the file and not from the buffer
    // arguments.
    std::vector<BYTE> buffer(0x10000);
    // Reset again, so the second function has to set the code itself.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetFileVersionInfoA(c.path.c_str(), 0, DWORD(buffer.size()), buffer.data()), FALSE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A file cut anywhere either still holds all its version data or fails; it never yields
// something else, and nothing is read outside what is there.
TEST(VersionLibraryFailures, TruncatedFilesFailOrReadTheWhole) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time from cutting each other's file.
  const fs::path dir = fs::path(testing::TempDir()) / ("kbx_version_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string cut = (dir / "cut").string();
  struct Source {
    std::string linuxPath;
    std::string subBlock;
    std::string value;
  };
  const std::string fileVersion = "\\StringFileInfo\\040904B0\\FileVersion";
  const Source sources[] = {
      {VersionFixturePath("padded_values.dll"), fileVersion, "1.0.0.0\0"s},
      {VersionFixturePath("padded_values.elf"), fileVersion, "1.0.0.0\0"s},
      {VersionFixturePath("padded_values.elf32"), fileVersion, "1.0.0.0\0"s},
      {kProgram, "\\StringFileInfo\\040904E4\\FileVersion", "0.7.11.29\0"s},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.linuxPath);
    const std::vector<std::uint8_t> whole = ReadFile(source.linuxPath);
    ASSERT_FALSE(whole.empty());
    // The size from the uncut file is the reference for every readable cut.
    const DWORD fullSize = GetFileVersionInfoSizeA(Windows(source.linuxPath).c_str(), nullptr);
    ASSERT_GT(fullSize, 0u);
    // The temporary stream closes at the end of this statement, so all bytes are written out
    // before the first truncate.
    std::ofstream(cut, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size()));
    // Every length of the first 4 KiB (the headers) and of a small file; 256 steps beyond.
    const std::size_t step = std::max<std::size_t>(1, whole.size() / 256);
    std::size_t readable = 0;
    // Counts down, so a single file can be shortened in place and never needs rewriting. The min
    // makes the long steps land exactly on 4096: from 4500 with a step of 1000 it takes off 404,
    // and from there on 1. Starting at size - 1 relies on the file not being empty.
    for (std::size_t n = whole.size() - 1;; n -= (n > 4096 ? std::min(step, n - 4096) : 1)) {
      ASSERT_EQ(::truncate(cut.c_str(), off_t(n)), 0);
      // A nonzero size is a claim that the data is whole, so the size and the value must both
      // equal those of the full file.
      if (DWORD size = GetFileVersionInfoSizeA(Windows(cut).c_str(), nullptr); size != 0) {
        ++readable;
        ASSERT_EQ(size, fullSize) << "cut to " << n;
        std::vector<BYTE> buffer = Load(Windows(cut));
        ASSERT_EQ(Query(buffer, source.subBlock), source.value) << "cut to " << n;
      }
      // n is unsigned and would wrap below 0, so the loop leaves here, after testing the empty
      // file.
      if (n == 0) break;
    }
    // ELF section headers come last: no cut of an ELF file is readable.
    if (!source.linuxPath.ends_with(".dll")) {
      // The program counts as ELF here, since its path does not end in ".dll". For the PE file the
      // number is left open; its readable cuts were compared above.
      EXPECT_EQ(readable, 0u);
    }
  }
  fs::remove_all(dir);
}

// pefile, an independent reader, finds the same strings, file version and translation.
TEST(VersionLibraryPefile, ReadsWhatWeRead) {
  const std::string fixtures[] = {"program",
                                  "counted_nuls",
                                  "padded_values",
                                  "named_version",
                                  "no_translation",
                                  "empty_translation",
                                  "japanese_translation",
                                  "first_translation_other_table"};
  // Turns pairs of hex digits into bytes: "312E32" gives "1.2". A lone "-" stands for an empty
  // string, because reading words with >> cannot deliver an empty one.
  auto fromHex = [](const std::string& hex) {
    std::string bytes;
    if (hex == "-") return bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
  };
  for (const std::string& fixture : fixtures) {
    SCOPED_TRACE(fixture);
    const std::string dll = VersionFixturePath(fixture + ".dll");
    const std::string command = std::string(KBX_SYSTEM_PYTHON) + " '" +
                                KBX_VERSION_FIXTURE_SOURCE_DIR + "/pefile_dump.py' '" + dll + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    // Reads until fread returns 0, so the script can finish writing before pclose waits for it.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
      output.append(chunk, n);
    // A nonzero exit status fails the fixture at once; otherwise partial output might pass as a
    // short list.
    ASSERT_EQ(::pclose(pipe), 0) << command << "\n" << output;

    std::vector<BYTE> buffer = Load(Windows(dll));
    std::optional<std::string> translation = Query(buffer, "\\VarFileInfo\\Translation");
    int strings = 0;
    std::istringstream lines(output);
    // Lines are read as words, so the number of fields after each kind letter must match what the
    // script prints.
    for (std::string kind; lines >> kind;) {
      if (kind == "F") {
        std::string ms, ls;
        lines >> ms >> ls;
        std::optional<std::string> fixed = Query(buffer, "\\");
        ASSERT_TRUE(fixed.has_value());
        VS_FIXEDFILEINFO info;
        std::memcpy(&info, fixed->data(), sizeof info);
        EXPECT_EQ(info.dwFileVersionMS, std::stoul(ms, nullptr, 16));
        EXPECT_EQ(info.dwFileVersionLS, std::stoul(ls, nullptr, 16));
      } else if (kind == "T") {
        std::string language, codePage;
        lines >> language >> codePage;
        // The language goes into the low half: 0409 and 04E4 give 0x04E40409, in memory 09 04 E4
        // 04, the byte order of the stored value.
        DWORD pair = DWORD(std::stoul(language, nullptr, 16)) |
                     (DWORD(std::stoul(codePage, nullptr, 16)) << 16);
        ASSERT_TRUE(translation.has_value());
        std::string pairBytes(4, '\0');
        std::memcpy(pairBytes.data(), &pair, 4);
        bool listed = false;
        // Steps by whole pairs, so a match across two neighbouring pairs does not count.
        for (std::size_t i = 0; i + 4 <= translation->size(); i += 4) {
          listed = listed || translation->compare(i, 4, pairBytes) == 0;
        }
        EXPECT_TRUE(listed) << language << " " << codePage;
      } else if (kind == "S") {
        std::string table, key, value;
        lines >> table >> key >> value;
        std::optional<std::string> ours =
            Query(buffer, "\\StringFileInfo\\" + table + "\\" + fromHex(key));
        ASSERT_TRUE(ours.has_value()) << table << "\\" << fromHex(key);
        // Our value may count several NULs, so the comparison stops at the first. Without one,
        // find gives npos and substr keeps everything.
        EXPECT_EQ(ours->substr(0, ours->find('\0')), fromHex(value))
            << table << "\\" << fromHex(key);
        ++strings;
      } else {
        // An unknown kind fails, so that a change in the script's output cannot pass unnoticed.
        FAIL() << "unexpected pefile line: " << kind;
      }
    }
    // Without this check, a dump with no strings would pass with nothing compared.
    EXPECT_GT(strings, 0) << output;
  }
}

}  // namespace
