// The program's argument lists: the input cut at every NUL into arguments
// after the program's name, through the command-line parser.

#include "app/command_line.h"
#include "tests/fuzz/fuzz_support.h"

#include <vector>

// Cuts the input into arguments and gives the same list to ParseCommandLine as Qt strings and to
// HasSwitch as a C argument array, with a check on each result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList arguments = {QStringLiteral("koraven")};
    std::vector<std::string> raw = {"koraven"};
    std::string_view input = InputText(data, size);
    while (!input.empty()) {
        // Without another NUL, find returns npos and the rest is taken. Two NULs between a and b
        // give a, an empty argument and b.
        const std::size_t end = std::min(input.find('\0'), input.size());
        raw.emplace_back(input.substr(0, end));
        arguments << QString::fromStdString(raw.back());
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    const CommandLine line = ParseCommandLine(arguments);
    FuzzCheck(!line.Error.empty() || line.TimeoutSeconds >= 0,
              "an understood line has a timeout of no fewer than 0 seconds");
    // The pointers lead into the strings of raw, which must not change from here on. The closing
    // null is not counted in the size passed on.
    std::vector<char*> argv;
    for (std::string& argument : raw) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    FuzzCheck(HasSwitch(static_cast<int>(raw.size()), argv.data(), "--diagnose") ==
                  (std::find(raw.begin() + 1, raw.end(), "--diagnose") != raw.end()),
              "a switch is found where it is");
    return 0;
}
