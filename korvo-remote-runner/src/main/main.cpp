#include "main/entry.hpp"

int main(int argc, char** argv) { return korvo::runner::runner_main(argc, argv); }
