#pragma once

// Parameterised tests whose rows carry a `name`: the row's name is the test's name, and a
// failing row is reported by its name rather than as a dump of its bytes. GoogleTest finds
// PrintTo by argument-dependent lookup only, so a file whose rows live in an unnamed namespace
// says `using ::PrintTo;` there.

#include <gtest/gtest.h>
#include <ostream>
#include <string>

template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// Rows whose name a stream writes (a std::string): a struct of the program's own with a QString
// `name`, such as a pupil, is printed as GoogleTest prints it.
template <typename Row>
requires requires(const Row& row, std::ostream& os) {
    os << row.name;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}
