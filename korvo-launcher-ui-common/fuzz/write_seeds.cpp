// Writes the tests' sample files into the folder given, as the icon format fuzz target's seeds.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "format_files.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: icon_format_seeds FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "cannot create " << folder << ": " << error.message() << "\n";
    return 1;
  }
  for (const auto& sample : korvo::ui_common::testing::sample_files()) {
    std::ofstream out(folder / sample.name, std::ios::binary);
    out.write(sample.bytes.data(), static_cast<std::streamsize>(sample.bytes.size()));
    if (!out) {
      std::cerr << "cannot write " << sample.name << "\n";
      return 1;
    }
  }
  return 0;
}
