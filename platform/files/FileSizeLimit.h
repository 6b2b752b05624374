#pragma once

namespace tidemark {

// Lets a write beyond the user's file size limit (ulimit -f) fail with EFBIG, "File too large",
// which every write reports with its file, instead of the system ending the process with SIGXFSZ
// in the middle of it. The signal is caught and only counted, so that a writer whose library
// loses the error can still tell why its file is incomplete; a program the process starts gets
// the signal's usual disposition back. Called at the start of the program and of each console
// tool.
void failWritesBeyondFileSizeLimit();

// How many writes of this process have met the file size limit since the call above.
unsigned long fileSizeLimitHits();

} // namespace tidemark
