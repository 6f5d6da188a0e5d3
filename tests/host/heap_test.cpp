// SPDX-License-Identifier: GPL-3.0-or-later
// The heap's arenas: however many threads allocate, the heap keeps to two.
#include "platform/host/heap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The arenas glibc has made so far, as malloc_info lists them.
int ArenaCount() {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  malloc_info(0, out);
  std::fclose(out);
  std::string info(text, size);
  std::free(text);
  int count = 0;
  for (size_t at = info.find("<heap nr="); at != std::string::npos;
       at = info.find("<heap nr=", at + 1)) {
    ++count;
  }
  return count;
}

TEST(Heap, ThreadsAllocatingAtOnceShareTwoArenas) {
  kbx::host::LimitHeapArenas();
  constexpr int kThreads = 8;
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&start] {
      start.arrive_and_wait();  // all allocate at the same moment, as decoder threads do
      std::vector<void*> blocks;
      for (int n = 0; n < 1000; ++n) blocks.push_back(std::malloc(256));
      for (void* block : blocks) std::free(block);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(ArenaCount(), 2);
  kbx::host::ReturnFreedMemory();
}

}  // namespace
