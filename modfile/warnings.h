#pragma once
// What a conversion could not keep: one line per case, however often the case occurs.
#include <string>
#include <utility>
#include <vector>

namespace brackleton::modfile {

// Where in the song something happens, in the order it plays.
struct Place {
  int order;
  int row;
  int channel;  // from 0; -1: the whole row
};

class Warnings {
 public:
  // Records one occurrence of `message`; the same message again only raises its count.
  void add(const std::string& message) { find(message).count++; }

  // Records that `message` happens at `place`: the line names the first place and how many
  // places there are.
  void add(const std::string& message, Place place) {
    Case& c = find(message);
    if (c.count++ == 0) {
      c.first = place;
      c.placed = true;
    }
  }

  // One line per case, with the count when it occurred more than once, or its first place
  // and the number of places.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const Case& c : cases_) {
      if (c.placed) {
        std::string where =
            "order " + std::to_string(c.first.order) + ", row " + std::to_string(c.first.row);
        if (c.first.channel >= 0) where += ", channel " + std::to_string(c.first.channel + 1);
        if (c.count > 1) where += "; " + std::to_string(c.count) + " places";
        out.push_back(c.text + " (" + where + ")");
      } else {
        out.push_back(c.count == 1 ? c.text : c.text + " (" + std::to_string(c.count) + " times)");
      }
    }
    return out;
  }

  bool empty() const { return cases_.empty(); }

  // Drops the case of `message`: for a conversion built on another that plays what the other
  // warns of.
  void forget(const std::string& message) {
    std::erase_if(cases_, [&](const Case& c) { return c.text == message; });
  }

  // Puts `to` in place of `from` in every case's text: for a conversion built on another whose
  // words name the other's format.
  void reword(const std::string& from, const std::string& to) {
    for (Case& c : cases_)
      for (std::size_t at = c.text.find(from); at != std::string::npos;
           at = c.text.find(from, at + to.size()))
        c.text.replace(at, from.size(), to);
  }

 private:
  struct Case {
    std::string text;
    int count = 0;
    bool placed = false;
    Place first{};
  };

  Case& find(const std::string& message) {
    for (Case& c : cases_) {
      if (c.text == message) return c;
    }
    cases_.push_back({message});
    return cases_.back();
  }

  std::vector<Case> cases_;
};

}  // namespace brackleton::modfile
