// Every record and enum of the record groups writes and reads back equal: compact, indented, and
// (records) in the array form, which nothing writes but peers may send.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "korvo/protocol/json.hpp"
#include "record_samples.hpp"
#include "repeated_keys.hpp"

namespace korvo::protocol {
namespace {

// A member as the record holds it; a packed text as the string it was made from.
template <class M>
const M& held(const M& member) {
  return member;
}
std::optional<std::string> held(const std::optional<std::string_view>& member) { return owned(member); }
std::string held(std::string_view member) { return std::string(member); }

// The array form of a record: every member in declaration order, nested values as written.
template <DescribedRecord T>
std::string array_form(const T& value) {
  std::string out = "[";
  std::apply(
      [&](const auto&... m) {
        bool first = true;
        ((out += first ? "" : ",", first = false, out += to_json(held(m.of(value)))), ...);
      },
      Describe<T>::members);
  return out + "]";
}

// Empty when `text` reads back as `value`, else what went wrong. Kept free of test macros, which
// would be compiled once per type.
template <class T>
std::string read_back_fault(const T& value, const std::string& text) {
  auto back = read_json_document<T>(text);
  if (!back) return text + ": " + back.error().text();
  return *back == value ? std::string() : text + ": reads back as another value";
}

template <class T>
std::optional<std::string> error_of(std::string_view text) {
  auto back = read_json_document<T>(text);
  if (back) return std::nullopt;
  return back.error().text();
}

template <class T>
void check_sample(const T& sample, std::vector<std::string>& faults) {
  std::string forms[] = {to_json(sample), to_json_indented(sample), {}};
  if constexpr (DescribedRecord<T>) forms[2] = array_form(sample);
  for (const std::string& text : forms) {
    if (text.empty()) continue;
    if (std::string fault = read_back_fault(sample, text); !fault.empty())
      faults.push_back(std::string(Describe<T>::name) + " " + fault);
  }
  // Each member repeated, at every depth, in the sample and in the value of no member given.
  for (const T& value : {sample, T{}})
    for (std::string& fault : repeated_keys::faults(to_json(value), &error_of<T>))
      faults.push_back(std::string(Describe<T>::name) + " " + fault);
}

TEST(RecordRoundTrip, EverySampleReadsBackFromEveryForm) {
  std::vector<std::string> faults;
  std::apply([&](const auto&... sample) { (check_sample(sample, faults), ...); },
             record_samples::all_record_samples());
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// Each variant of each unit enum: written as its wire name, read from the name and from the
// one-member object with null.
template <class E>
void check_unit_enum(std::vector<std::string>& faults) {
  for (std::size_t i = 0; i < variant_count<E>; ++i) {
    const E value = static_cast<E>(i);
    // Appended in place: GCC 12 takes a prefix inserted before a temporary for an overlapping copy.
    std::string name(1, '"');
    name += Describe<E>::variants[i].wire;
    name += '"';
    const std::string where = std::string(Describe<E>::name) + "::" + std::string(Describe<E>::variants[i].name);
    if (to_json(value) != name) faults.push_back(where + " is written as " + to_json(value));
    for (const std::string& text : {name, "{" + name + ":null}"})
      if (std::string fault = read_back_fault(value, text); !fault.empty()) faults.push_back(where + " " + fault);
  }
}

TEST(RecordRoundTrip, EveryUnitEnumVariantInBothForms) {
  std::vector<std::string> faults;
  std::apply([&](auto... tag) { (check_unit_enum<decltype(tag)>(faults), ...); }, record_samples::AllUnitEnums{});
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// The variants of the data enums that the samples above do not show.
TEST(RecordRoundTrip, EveryDataEnumVariant) {
  using namespace control_message;
  const ControlMessage messages[] = {
      Pointer{{.value = {.x = 1, .y = 2, .phase = PointerPhase::Down, .primary_button_down = true}}},
      Key{{.value = {.key_code = 30, .modifiers = {.meta = true}, .pressed = false}}},
      TextInput{{.value = {.text = "abc"}}},
      control_message::EditorCommand{{.value = editor_command::CommitText{{.value = "x\ty"}}}},
      Scroll{{.value = {.delta_x = 1, .delta_y = -1}}},
      TouchFrame{}};
  for (const auto& m : messages) EXPECT_EQ(read_back_fault(m, to_json(m)), "");
  const protocol::EditorCommand commands[] = {editor_command::CommitText{{.value = ""}},
                                              editor_command::DeleteBackward{{.value = 0}}};
  for (const auto& c : commands) EXPECT_EQ(read_back_fault(c, to_json(c)), "");
  EXPECT_EQ(read_back_fault(GraphicsCompatProfile{graphics_compat::Host{}}, "\"Host\""), "");
  const DeviceIdentityProfile profiles[] = {device_identity::Default{}, device_identity::HostAndroid{},
                                            device_identity::Predefined{{.value = PredefinedDeviceIdentity::GooglePixel6}},
                                            device_identity::Custom{}};
  for (const auto& p : profiles) EXPECT_EQ(read_back_fault(p, to_json(p)), "");
}

}  // namespace
}  // namespace korvo::protocol
