/*
 * Keeps a single hook that each set replaces; while it is null, notes do nothing.
 */
#include "platform/host/file_activity.h"

namespace host {
namespace {
void (*file_activity_hook)() = nullptr;
}

void SetFileActivityHook(void (*hook)()) { file_activity_hook = hook; }

void NoteFileActivity() {
  if (file_activity_hook) file_activity_hook();
}

}  // namespace host
