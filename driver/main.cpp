/*
 * Prepares the process, then returns the run's result as exit status.
 */
#include "driver/run.hpp"
#include "wad/platform.hpp"

int main(int argc, char** argv) {
    prepare_process();
    Console console;
    return run_mapquill(program_arguments(argc, argv), console);
}
