#pragma once

#include <cctype>
#include <string>

namespace velmo::test {

// The name of a parameterised case, made from the `what` text of its parameter, so that CTest
// lists the cases by what they are.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const {
        std::string name;
        for (const char c : std::string(info.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    }
};

} // namespace velmo::test
