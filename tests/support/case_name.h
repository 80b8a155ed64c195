// The name GoogleTest gives one row of a parameterised case table: the
// row's own name field. Pass case_name<RowType> as the last argument of
// INSTANTIATE_TEST_SUITE_P; every row type has a `const char* name` that is
// unique in its table and a valid test name (letters, digits, '_').
#ifndef TESTS_SUPPORT_CASE_NAME_H
#define TESTS_SUPPORT_CASE_NAME_H

#include <gtest/gtest.h>

#include <string>

template <typename Row>
std::string case_name(const ::testing::TestParamInfo<Row>& info)
{
    return std::string(info.param.name);
}

#endif
