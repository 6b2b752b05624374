#include "program/StartUp.h"

// Command-line arguments are ignored: the program takes none.
int main(int argc, char** argv) {
    return tidemark::runTidemark(argc, argv);
}
