// Where tests write pictures for a look: <build>/test-output/, or the folder TQ_TEST_OUTPUT
// names. The whole-program run of a suite gets a folder of its own, so it and the single
// tests ctest runs beside it never write the same file at once.
#pragma once

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace tqtest
{

inline std::string TestOutputPath(const std::string& name)
{
    const char* chosen = std::getenv("TQ_TEST_OUTPUT");
    const std::string folder =
        chosen && *chosen ? std::string(chosen) : std::string(TQ_BINARY_DIR) + "/test-output";
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0)
        mkdir(folder.substr(0, slash).c_str(), 0755); // the whole run's folder is one level down
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name;
}

} // namespace tqtest
