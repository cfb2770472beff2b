// A tiny child for the process tests:
//   helper exit N            ends with exit code N
//   helper print LINE...     prints each LINE on standard output, and "to-stderr" on standard error
//   helper sleep MS          sleeps MS milliseconds, then ends with 0
//   helper argv FILE ARG...  writes each ARG as one line into FILE
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 100;
    const char* mode = argv[1];
    if (std::strcmp(mode, "exit") == 0 && argc >= 3)
        return std::atoi(argv[2]);
    if (std::strcmp(mode, "print") == 0) {
        for (int i = 2; i < argc; ++i)
            std::cout << argv[i] << '\n';
        std::cerr << "to-stderr\n";
        return 0;
    }
    if (std::strcmp(mode, "sleep") == 0 && argc >= 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (std::strcmp(mode, "argv") == 0 && argc >= 3) {
        std::ofstream out(argv[2]);
        for (int i = 3; i < argc; ++i)
            out << argv[i] << '\n';
        return out ? 0 : 101;
    }
    return 100;
}
