/*
 * Runs the helper and makes RunHelper's return value the exit status.
 */
#include "helper_process.hpp"

int main() { return korvo::host_vulkan::helper_process::RunHelper(); }
