// Reading and writing the bytes of XML files through the platform's path resolver.
#pragma once

#include <string>

namespace pug {

// Reads a whole file; 0, or the errno value of the failure (ENOENT when there is no file).
int read_xml_file(const char* path, std::string& bytes);

} // namespace pug
