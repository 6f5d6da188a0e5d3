// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the version readers: the input is tried as a .res image (and the version
// data found in it), as version data itself, as a PE resource directory and section table, and as
// ELF headers. AddressSanitizer catches any read outside the input; an answer that points outside
// it traps.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win32/version_parse.h"

namespace {

using kbx::version::Bytes;
using kbx::version::Status;

void Inside(Bytes span, std::uint64_t offset, std::uint64_t size) {
  if (offset > span.size() || size > span.size() - offset) __builtin_trap();
}

void Walk(Bytes block) {
  static constexpr std::u16string_view kQueries[] = {
      u"\\",
      u"\\VarFileInfo\\Translation",
      u"\\StringFileInfo\\040904E4\\FileVersion",
      u"\\StringFileInfo\\040904E4\\FileDescription",
      u"\\stringfileinfo\\041103a4\\comment\\",
  };
  if (auto length = kbx::version::VersionBlockLength(block)) Inside(block, 0, *length);
  for (std::u16string_view query : kQueries) {
    kbx::version::Value value = kbx::version::FindVersionValue(block, query);
    if (value.status == Status::kFound) Inside(block, value.offset, value.size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes input(data, size);

  kbx::version::Lookup res = kbx::version::FindResVersion(input);
  if (res.status == Status::kFound) {
    Inside(input, res.range.offset, res.range.size);
    Walk(input.subspan(res.range.offset, res.range.size));
  }
  Walk(input);

  kbx::version::FindPeVersionData(input);
  kbx::version::PeResourceDirectory(input);
  kbx::version::MapRva(input, 0x1000, 0x200);
  if (auto offset = kbx::version::PeHeaderOffset(input)) {
    if (*offset < size) kbx::version::ParsePeCoffHeader(input.subspan(*offset));
  }

  if (auto layout = kbx::version::ParseElfHeader(input)) {
    kbx::version::ReadElfSection(input, *layout, 1);
    kbx::version::FindElfSection(input, *layout, input, ".rsrc");
  }
  return 0;
}
