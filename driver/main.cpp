#include "driver/convert.hpp"
#include "wad/platform.hpp"

int main(int argc, char** argv) {
    prepare_process();
    Console console;
    return run_mapquill(std::vector<std::string>(argv + 1, argv + argc), console);
}
