#pragma once

#include <string>

namespace tidemark {

// The program: the single-instance guard, the application, the main window and the message loop,
// with the exception display around start-up and the loop. Returns 0 on every way out.
int runTidemark(int argc, char** argv);

// The current folder the program was started from; empty when it cannot be read (deleted).
std::string startFolder();

} // namespace tidemark
