#pragma once

// The fixed limits a game-controls profile must meet before the launcher saves it. The check is
// pure: it reads the profile and answers with the first rule it breaks, in one fixed order, so the
// same profile always gives the same answer.

#include <optional>
#include <string>
#include <string_view>

#include "korvo/protocol/input_profile.hpp"

namespace korvo::launcher {

struct ProfileValidationProblem {
  std::string path;  // a place in the profile's JSON form: "bindings[3].activator"
  std::string message;
  // "path: message"
  std::string display() const { return path + ": " + message; }
  friend bool operator==(const ProfileValidationProblem&, const ProfileValidationProblem&) = default;
};

ProfileValidationProblem profile_validation_error(std::string_view path, std::string_view message);

// Nothing when the profile is valid.
std::optional<ProfileValidationProblem> validate_input_profile(const protocol::InputProfile& profile);

// The rule for the short texts of a profile (names, ids): the message when `text` is blank
// (Unicode white space only) or longer than 128 bytes.
std::optional<std::string_view> short_text_problem(std::string_view text);

}  // namespace korvo::launcher
