#include "startup.hpp"

int main(int argc, char** argv) { korvo::launcher::launcher_main(argc, argv); }
