#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tevaro {

// The administration subcommands ("user ...", "rates import ..."). Passwords
// come from `in`, never from the command line. Answers the exit code.
int run_command(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err);

}  // namespace tevaro
