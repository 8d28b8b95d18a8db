#include "LogLocation.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace demo {

void printLogLocation() {
    const char* value = std::getenv("ZIRDEMO_LOG");
    const std::string target = value != nullptr ? value : "";
    // "cout" and "debugger" are the two targets that are not files; an empty value is off
    if (target.empty() || target == "cout" || target == "debugger")
        return;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(target, error);
    if (error)
        path = target;
    std::cout << "== Log file ==\n";
    if (std::filesystem::is_regular_file(path, error))
        std::cout << "the trace of ZIRDEMO went to " << path.string() << "\n\n";
    else
        std::cout << "ZIRDEMO_LOG names " << path.string() << ", which could not be written\n\n";
}

} // namespace demo
