#pragma once
// What a conversion could not keep: one line per case, however often the case occurs.
#include <string>
#include <utility>
#include <vector>

namespace brackleton::modfile {

class Warnings {
 public:
  // Records one occurrence of `message`; the same message again only raises its count.
  void add(const std::string& message) {
    for (auto& [text, count] : cases_) {
      if (text == message) {
        ++count;
        return;
      }
    }
    cases_.emplace_back(message, 1);
  }

  // One line per case, with the count when it occurred more than once.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& [text, count] : cases_)
      out.push_back(count == 1 ? text : text + " (" + std::to_string(count) + " times)");
    return out;
  }

  bool empty() const { return cases_.empty(); }

 private:
  std::vector<std::pair<std::string, int>> cases_;
};

}  // namespace brackleton::modfile
