#pragma once

// The system's headers, without the macro that would rename the file system's own CopyFile.
#include <windows.h>
// winternl.h needs windows.h first.
#include <winternl.h>

#undef CopyFile
