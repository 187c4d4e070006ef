// The running program's own file, whose folder holds the files it reads and writes.
#pragma once

#include "os/File.h"

namespace os {

// The full path of the running executable (UTF-8); empty when the system does not give it.
Path ExecutablePath();

}  // namespace os
