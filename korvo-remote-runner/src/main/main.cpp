#include "main/entry.hpp"

int main(int argc, char** argv) { korvo::runner::runner_main(argc, argv); }
