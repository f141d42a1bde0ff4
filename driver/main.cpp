#include "driver/convert.hpp"

#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit must surface as a failed write that we clean up after, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    Console console;
    return run_mapquill(std::vector<std::string>(argv + 1, argv + argc), console);
}
