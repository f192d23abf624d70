// File services around the configuration: the user directory. The general
// file services (the safe writer, whole-file reads and writes, response
// files) are core's and come with this header.
#pragma once

#include "core/m_files.h"
#include "core/refstring.h"

// The user directory with the file name after it. Unless noCreate is set the
// directory is made (0700) when missing; one that cannot be made, or a path
// that is not a directory, is a fatal error.
FRefString M_UserFilePath(const char *fileName, bool noCreate);
