/*
 * Turns one line of a script into a Command. The line is trimmed, its first word picks the
 * command, and the words after it are taken off the front one at a time and checked; whatever is
 * left over makes the line malformed. The helpers pass views into the caller's line, so nothing is
 * copied until a file name or an error text is stored.
 */
#include "tools/shot/script.h"

#include <charconv>

namespace brackleton {

namespace {

constexpr std::string_view kSpace = " \t\r\n";

// A text of nothing but white space gives an empty view. Counting '\r' as space lets scripts with
// CRLF line ends parse the same.
std::string_view trim(std::string_view text) {
  const auto begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(kSpace);
  return text.substr(begin, end - begin + 1);
}

// Splits off the first word of text.
std::string_view nextWord(std::string_view* text) {
  *text = trim(*text);
  const auto end = text->find_first_of(kSpace);
  // Without a following space, end is npos and the word is the whole text. At the end of the line
  // the word is empty, which the callers reject as a missing argument.
  const std::string_view word = text->substr(0, end);
  *text = end == std::string_view::npos ? std::string_view{} : text->substr(end);
  return word;
}

bool parseClock(std::string_view word, std::uint32_t* value) {
  if (word.empty()) return false;
  const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), *value);
  // Both tests are needed: "4294967296" fails on the status as out of range, while "12x" converts
  // to 12 but stops before the end of the word.
  return status == std::errc{} && end == word.data() + word.size();
}

// Matches exact lower-case names, so "Left" is refused; key is untouched on failure.
bool parseKey(std::string_view word, Key* key) {
  struct Name {
    std::string_view name;
    Key key;
  };
  static constexpr Name kNames[] = {{"left", Key::Left},   {"right", Key::Right},
                                    {"up", Key::Up},       {"down", Key::Down},
                                    {"space", Key::Space}, {"escape", Key::Escape}};
  for (const Name& n : kNames) {
    if (n.name == word) {
      *key = n.key;
      return true;
    }
  }
  return false;
}

LineKind fail(std::string* error, std::string text) {
  *error = std::move(text);
  return LineKind::Malformed;
}

}  // namespace

LineKind parseScriptLine(std::string_view line, Command* command, std::string* error) {
  std::string_view rest = trim(line);
  if (rest.empty() || rest.front() == '#') return LineKind::Blank;
  const std::string_view name = nextWord(&rest);
  *command = Command{};
  if (name == "answer") {
    command->kind = CommandKind::Answer;
    const std::string_view word = nextWord(&rest);
    if (word != "yes" && word != "no") return fail(error, "answer takes yes or no");
    command->yes = word == "yes";
  } else if (name == "frame") {
    command->kind = CommandKind::Frame;
    if (!parseClock(nextWord(&rest), &command->first)) {
      return fail(error, "frame takes a clock reading from 0 to 4294967295");
    }
  } else if (name == "run") {
    command->kind = CommandKind::Run;
    // The order of the tests is the order of the words, as each nextWord call consumes one. T1
    // equal to T2 is allowed and gives a single reading.
    if (!parseClock(nextWord(&rest), &command->first) ||
        !parseClock(nextWord(&rest), &command->last) ||
        !parseClock(nextWord(&rest), &command->step) || command->step == 0 ||
        command->last < command->first) {
      return fail(error, "run takes T1 T2 STEP with T1 <= T2 and STEP >= 1");
    }
  } else if (name == "down" || name == "up") {
    command->kind = name == "down" ? CommandKind::Down : CommandKind::Up;
    if (!parseKey(nextWord(&rest), &command->key)) {
      return fail(error, "the key is left, right, up, down, space or escape");
    }
  } else if (name == "activate") {
    command->kind = CommandKind::Activate;
    const std::string_view word = nextWord(&rest);
    if (word != "0" && word != "1") return fail(error, "activate takes 0 or 1");
    command->active = word == "1";
  } else if (name == "close") {
    command->kind = CommandKind::Close;
  } else if (name == "shot" || name == "state") {
    command->kind = name == "shot" ? CommandKind::Shot : CommandKind::State;
    // The name is the whole rest of the line, so "shot my picture.png" works with its inner space.
    // Emptying rest keeps the check for leftover words from refusing it.
    command->file = std::string(trim(rest));
    rest = {};
    if (command->file.empty()) return fail(error, std::string(name) + " takes a file name");
  } else {
    return fail(error, "unknown command '" + std::string(name) + "'");
  }
  // A '#' starts a comment only at the front of a line: "frame 10 # x" ends here with "unexpected
  // '# x'". The command is already filled in by then, so only the returned LineKind tells whether
  // to use it.
  if (!trim(rest).empty()) return fail(error, "unexpected '" + std::string(trim(rest)) + "'");
  return LineKind::Command;
}

}  // namespace brackleton
