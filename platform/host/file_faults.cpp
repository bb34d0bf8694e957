#include "platform/host/file_faults.h"

namespace host {

FileFaults& Faults() {
  static FileFaults faults;
  return faults;
}

}  // namespace host
