// A Windows program that holds a file as a spreadsheet does: open for reading
// and writing, sharing it with readers only, so that no other program can
// write it. It says "held" (or "not held") and keeps the file until a line
// comes on its standard input, then says "let go" and ends.
//   hold_data_file.exe FILE
#include "tests/support/held_against_writers.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hold_data_file FILE\n";
        return 2;
    }
    int status = 0;
    {
        const HeldAgainstWriters held(argv[1]);
        status = held.Holds() ? 0 : 1;
        std::cout << (held.Holds() ? "held" : "not held") << std::endl;
        std::string line;
        std::getline(std::cin, line);
    }
    std::cout << "let go" << std::endl;
    return status;
}
