#pragma once

// What the tests' daemon received from the launcher, for the cases to compare with what they
// expect: admin requests as payloads of one type, or as their text forms.

#include <algorithm>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/testing/test_daemon.hpp"

namespace korvo::launcher::testing {

// The admin request payloads from the `from`-th request on, in arrival order.
inline std::vector<protocol::AdminRequestPayload> admin_payloads(const korvo::testing::TestDaemon& daemon,
                                                                 std::size_t from = 0) {
  std::vector<protocol::AdminRequestPayload> found;
  const auto requests = daemon.requests();
  for (std::size_t i = from; i < requests.size(); ++i)
    if (const auto* admin = requests[i].message ? std::get_if<protocol::message::AdminRequest>(&*requests[i].message)
                                                : nullptr)
      found.push_back(admin->value.payload);
  return found;
}

// The payloads of type T among them.
template <class T>
std::vector<T> admin_payloads(const korvo::testing::TestDaemon& daemon, std::size_t from = 0) {
  std::vector<T> found;
  for (const auto& payload : admin_payloads(daemon, from))
    if (const auto* request = payload.template get_if<T>()) found.push_back(*request);
  return found;
}

// The text forms of the admin requests of these variants from the `from`-th request on, in
// arrival order.
inline std::vector<std::string> sent(const korvo::testing::TestDaemon& daemon, const std::vector<std::string>& variants,
                                     std::size_t from = 0) {
  std::vector<std::string> out;
  const auto requests = daemon.requests();
  for (std::size_t i = from; i < requests.size(); ++i)
    if (std::ranges::find(variants, requests[i].variant) != variants.end())
      if (const auto* admin = requests[i].message ? std::get_if<protocol::message::AdminRequest>(&*requests[i].message)
                                                  : nullptr)
        out.push_back(protocol::to_text_form(admin->value.payload));
  return out;
}

}  // namespace korvo::launcher::testing
