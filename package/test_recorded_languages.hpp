// A registry of recorded languages for the language rules' tests, by key
// path, which notes every key it is asked for. A key it does not hold has no
// value; "(throws)" and "(throws something else)" make the read throw a
// std::exception or something else.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "package/language_option.hpp"

namespace test_support {

class recorded_languages {
  public:
    explicit recorded_languages(std::map<std::wstring, std::string> codes)
        : codes_(std::move(codes)) {}

    stubra::registry_lookup lookup() {
        return [this](const std::wstring& key_path,
                      const std::wstring& value_name) -> std::optional<std::string> {
            asked_.push_back(std::string(key_path.begin(), key_path.end()));
            EXPECT_EQ(value_name, L"Lang");
            const auto found = codes_.find(key_path);
            if (found == codes_.end()) {
                return std::nullopt;
            }
            if (found->second == "(throws)") {
                throw std::runtime_error("the value is not text");
            }
            if (found->second == "(throws something else)") {
                throw 1;
            }
            return found->second;
        };
    }

    const std::vector<std::string>& asked() const { return asked_; }

  private:
    std::map<std::wstring, std::string> codes_;
    std::vector<std::string> asked_;
};

}  // namespace test_support
