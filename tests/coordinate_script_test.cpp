// The coordinate script: the coordinate file's text as a JSON string inside one call.
#include "site/coordinate_script.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace molsite {
namespace {

TEST(CoordinateScript, IsOneCallOnOneLine) {
  std::ostringstream out;
  write_coordinate_script(out, "C6H6plus.xyz", "    1\n \n H     0.00000     0.00000     0.00000\n");
  EXPECT_EQ(out.str(),
            "molsiteCoordinates(\"C6H6plus.xyz\", "
            "\"    1\\n \\n H     0.00000     0.00000     0.00000\\n\");\n");
}

}  // namespace
}  // namespace molsite
