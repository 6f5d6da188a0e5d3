// SPDX-License-Identifier: GPL-3.0-or-later
// The processors counted are those a thread may run on, as taskset or a container's cpuset
// narrows them, not the machine's.
#include "platform/host/cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace {

// The CPUs the test may run on now.
std::vector<int> AllowedCpus() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  }
  return cpus;
}

// UsableCores() on a thread of its own, limited to `cpus`.
unsigned CountOn(const std::vector<int>& cpus) {
  unsigned counted = 0;
  std::thread([&] {
    cpu_set_t only;
    CPU_ZERO(&only);
    for (int cpu : cpus) CPU_SET(cpu, &only);
    if (sched_setaffinity(0, sizeof only, &only) == 0) counted = kbx::host::UsableCores();
  }).join();
  return counted;
}

TEST(UsableCores, AThreadLimitedToOneCpuCountsOne) {
  const std::vector<int> cpus = AllowedCpus();
  ASSERT_FALSE(cpus.empty());
  EXPECT_EQ(CountOn({cpus[0]}), 1u);
}

TEST(UsableCores, CountsTheCpusOfTheMaskNotTheMachine) {
  const std::vector<int> cpus = AllowedCpus();
  if (cpus.size() < 3) GTEST_SKIP() << "fewer than three CPUs to narrow";
  EXPECT_EQ(CountOn({cpus[0], cpus[2]}), 2u);
  EXPECT_EQ(kbx::host::UsableCores(), cpus.size());
}

}  // namespace
