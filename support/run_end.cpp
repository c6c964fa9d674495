// The registry of run-end actions, and checked allocation.
#include <vector>

#include "support/os/os.h"
#include "support/run.h"

namespace support {
namespace {

std::vector<void (*)()>& actions() {
  static std::vector<void (*)()> registered;
  return registered;
}

}  // namespace

void add_run_end_action(void (*action)()) {
  for (auto* known : actions())
    if (known == action) return;
  actions().push_back(action);
}

void run_end_actions() {
  // Taken out first, so an action that fails and ends the run again cannot
  // run twice.
  auto pending = std::move(actions());
  actions().clear();
  for (auto* action : pending) action();
}

void* allocate_array(Loc at, std::uint64_t count, std::uint32_t element_size) {
  const std::uint64_t bytes = count * element_size;
  if (element_size != 0 && (count > UINT32_MAX / element_size || bytes > UINT32_MAX))
    fatal_alloc(at, os::out_of_memory_error());
  int error = 0;
  void* memory = os::allocate(static_cast<std::size_t>(bytes), error);
  if (!memory) fatal_alloc(at, error);
  return memory;
}

}  // namespace support
