#pragma once

#include "export/BufferedFile.h"

#include <shapefil.h>

namespace tidemark::exporting {

// Creates a dBase table with shapelib whose every read, write and seek goes to `file`, through a
// few blocks held in memory: the library seeks and writes once per record and rewrites the header
// at the end, each of which would be a system call on the file itself. The library's failures
// show in file.error() (it prints nothing); null when the library could not create the table.
// `file` must outlive the handle.
DBFHandle createDbfOver(BufferedFile& file, const char* codePage);

} // namespace tidemark::exporting
