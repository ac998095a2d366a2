// The JSON lists shared by the site's JSON files, read back by a JSON parser.
#include "site/json_lists.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "site/catalogue.hpp"

namespace molsite {
namespace {

TEST(JsonLists, ReadBack) {
  const std::vector<std::string> texts = {"a \"b\"", "", "\xC4\x8D \x01"};
  std::ostringstream list;
  write_json_texts(list, texts);
  EXPECT_EQ(nlohmann::json::parse(list.str()), nlohmann::json(texts));

  const std::vector<std::string> codes = {"label_too_long", "no_such_fault"};
  std::ostringstream faults;
  write_json_faults(faults, codes);
  EXPECT_EQ(nlohmann::json::parse(faults.str()),
            nlohmann::json::parse(R"json([{"code": "label_too_long", "words": ")json" +
                                  std::string(fault_words("label_too_long")) +
                                  R"json("}, {"code": "no_such_fault", "words": ""}])json"));
  std::ostringstream none;
  write_json_faults(none, {});
  EXPECT_EQ(none.str(), "[]");
}

}  // namespace
}  // namespace molsite
