#include "package/expand_values.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace stubra {

namespace {

// One call of expand_values: the values being expanded, innermost last, how
// often each name's reference re-formed, and whether a bound ended it.
class expansion {
  public:
    explicit expansion(const value_map& values) : values_(values) {}

    std::string expand(const std::string& text) {
        std::string r = text;
        if (r.size() > max_expanded_size) {
            ended_ = true;
            return r;
        }
        std::size_t pos = r.find('%');
        if (pos == std::string::npos) {
            return r;
        }
        // Where the text that the last replacement inserted ends.
        std::size_t inserted_end = 0;
        for (;;) {
            const std::size_t start = r.find_first_not_of('%', pos);
            if (start == std::string::npos) {
                return r;
            }
            const std::size_t end = r.find('%', start);
            if (end == std::string::npos) {
                return r;
            }
            const std::string name = r.substr(start, end - start);
            const bool re_formed = start < inserted_end;
            if (const std::string* value = expandable_value(name, re_formed)) {
                std::string expanded = expand_value(*value);
                const std::size_t size = r.size() - (end - start + 2) + expanded.size();
                if (ended_ || size > max_expanded_size) {
                    ended_ = true;
                    return r;
                }
                count_if_re_formed(name, re_formed);
                // The character before the name goes with it: the name's last
                // opening '%', or whatever the resumed scan found there.
                r.replace(start - 1, end - start + 2, expanded);
                inserted_end = start - 1 + expanded.size();
            }
            // Where the closing '%' stood before the replacement, so the
            // scan may resume inside the inserted value.
            pos = end;
        }
    }

  private:
    // The stored value of name, or nullptr when its reference stays as it
    // stands: the name is unknown, its value is already being expanded, it
    // re-formed too often, or the values are nested too deep.
    const std::string* expandable_value(const std::string& name, bool re_formed) const {
        const std::string* value = values_.find(name);
        if (value == nullptr || in_progress_.size() == max_nested_expansions ||
            (re_formed && re_formed_count(name) == max_re_formed_references)) {
            return nullptr;
        }
        const bool in_progress =
            std::find(in_progress_.begin(), in_progress_.end(), value) != in_progress_.end();
        return in_progress ? nullptr : value;
    }

    std::size_t re_formed_count(const std::string& name) const {
        const auto counted = re_formed_.find(name);
        return counted == re_formed_.end() ? 0 : counted->second;
    }

    void count_if_re_formed(const std::string& name, bool re_formed) {
        if (re_formed) {
            ++re_formed_[name];
        }
    }

    std::string expand_value(const std::string& value) {
        in_progress_.push_back(&value);
        std::string expanded = expand(value);
        in_progress_.pop_back();
        return expanded;
    }

    const value_map& values_;
    // Each key has one stored value, so its address names the key.
    std::vector<const std::string*> in_progress_;
    std::map<std::string, std::size_t> re_formed_;
    // A bound was reached: every level leaves the rest of its text.
    bool ended_ = false;
};

}  // namespace

std::string expand_values(const std::string& text, const value_map& values) {
    return expansion(values).expand(text);
}

}  // namespace stubra
