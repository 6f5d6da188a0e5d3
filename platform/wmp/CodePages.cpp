// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/CodePages.h"

#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Range {
  std::uintptr_t begin;
  std::uintptr_t end;
};

struct Search {
  std::uintptr_t page;
  std::vector<Range> found;
};

bool IsKernelImage(const char* name) {
  return std::strncmp(name, "linux-vdso", 10) == 0 || std::strncmp(name, "linux-gate", 10) == 0;
}

// An object with text relocations had its code written by the loader: its pages are not the file's.
bool HasTextRelocations(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    if (info.dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
    const auto* entry =
        reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
    for (; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_TEXTREL) return true;
      if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)) return true;
    }
  }
  return false;
}

int RecordObject(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<Search*>(data);
  if (IsKernelImage(info->dlpi_name) || HasTextRelocations(*info)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W)) continue;
    // Whole pages only: a page that a read-only segment shares with a writable one is left be.
    std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
    std::uintptr_t end = (begin + segment.p_filesz) & ~(search.page - 1);
    begin = (begin + search.page - 1) & ~(search.page - 1);
    if (begin < end) search.found.push_back({begin, end});
  }
  return 0;
}

// The read-only loadable segments of the program and of every library it was linked with,
// recorded before main: these stay loaded until exit, so the addresses hold. Libraries opened
// later may be closed again and are not recorded.
const std::vector<Range> kReadOnlySegments = [] {
  Search search{static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)), {}};
  dl_iterate_phdr(RecordObject, &search);
  return search.found;
}();

}  // namespace

long ReleaseCodePages() {
  long bytes = 0;
  for (const Range& range : kReadOnlySegments) {
    if (madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_DONTNEED) ==
        0) {
      bytes += static_cast<long>(range.end - range.begin);
    }
  }
  return bytes;
}

void ReleaseUnusedMemory() {
  malloc_trim(0);
  ReleaseCodePages();
}
