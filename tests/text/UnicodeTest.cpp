#include "text/Unicode.h"

#include <gtest/gtest.h>

using namespace tavro;

TEST(Unicode, Smoke) { EXPECT_EQ(Unicode::lower("ABC"), "abc"); }
