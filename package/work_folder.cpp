#include "package/work_folder.hpp"

#include <utility>

namespace stubra {

namespace {

std::string name_for(std::int64_t start_time) {
    const auto low_bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(start_time));
    return "ORVNT" + std::to_string(low_bits) + "\\";
}

std::string without_trailing_backslash(std::string path) {
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

std::string parent_of(const std::string& without_separator) {
    const std::size_t separator = without_separator.rfind('\\');
    if (separator == std::string::npos) {
        return {};
    }
    const std::string parent = without_separator.substr(0, separator);
    // "R:" alone names the current folder of drive R, not its root.
    const bool is_drive = parent.size() == 2 && parent[1] == ':';
    return is_drive ? parent + "\\" : parent;
}

std::string msi_log_in(std::string parent) {
    if (parent.empty() || parent.back() != '\\') {
        parent += '\\';
    }
    return parent + "Plenta_msi.log.txt";
}

}  // namespace

work_folder work_folder::for_run(const std::string& temp_folder, std::int64_t start_time) {
    return work_folder(temp_folder + name_for(start_time));
}

work_folder::work_folder(std::string path)
    : path_(std::move(path)),
      without_separator_(without_trailing_backslash(path_)),
      parent_(parent_of(without_separator_)),
      msi_log_path_(msi_log_in(parent_)) {}

}  // namespace stubra
