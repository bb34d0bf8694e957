/*
 * Holds the shared fault settings and fires their one-shot hook.
 */
#include "platform/host/file_faults.h"

namespace host {

FileFaults& Faults() {
  static FileFaults faults;
  return faults;
}

void BetweenCheckAndUse() {
  std::function<void()> hook = std::move(Faults().between_check_and_use);
  // Cleared before the call, so a nested call finds no hook.
  Faults().between_check_and_use = nullptr;
  if (hook) hook();
}

}  // namespace host
