// Every record and enum of the record groups writes and reads back equal: compact, indented, and
// (records) in the array form, which nothing writes but peers may send.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "korvo/protocol/json_codec.hpp"
#include "record_samples.hpp"

namespace korvo::protocol {
namespace {

// The array form of a record: every member in declaration order, nested values as written.
template <DescribedRecord T>
std::string array_form(const T& value) {
  std::string out = "[";
  std::apply(
      [&](const auto&... m) {
        bool first = true;
        ((out += first ? "" : ",", first = false, out += to_json(value.*(m.ptr))), ...);
      },
      Describe<T>::members);
  return out + "]";
}

template <class T>
void expect_reads_back(const T& value, const std::string& text) {
  auto back = read_json_document<T>(text);
  ASSERT_TRUE(back.has_value()) << text << ": " << back.error().text();
  EXPECT_TRUE(*back == value) << text;
}

TEST(RecordRoundTrip, EverySampleReadsBackFromEveryForm) {
  std::size_t count = 0;
  std::apply(
      [&](const auto&... sample) {
        (([&] {
           using T = std::remove_cvref_t<decltype(sample)>;
           SCOPED_TRACE(std::string(Describe<T>::name));
           expect_reads_back(sample, to_json(sample));
           expect_reads_back(sample, to_json_indented(sample));
           if constexpr (DescribedRecord<T>) expect_reads_back(sample, array_form(sample));
           ++count;
         }()),
         ...);
      },
      record_samples::all_record_samples());
  EXPECT_EQ(count, std::tuple_size_v<decltype(record_samples::all_record_samples())>);
}

// Each variant of each unit enum: written as its wire name, read from the name and from the
// one-member object with null.
TEST(RecordRoundTrip, EveryUnitEnumVariantInBothForms) {
  std::apply(
      [](auto... tag) {
        (([] {
           using E = decltype(tag);
           for (std::size_t i = 0; i < variant_count<E>; ++i) {
             const E value = static_cast<E>(i);
             const std::string wire(Describe<E>::variants[i].wire);
             SCOPED_TRACE(std::string(Describe<E>::name) + "::" + std::string(Describe<E>::variants[i].name));
             EXPECT_EQ(to_json(value), "\"" + wire + "\"");
             expect_reads_back(value, "\"" + wire + "\"");
             expect_reads_back(value, "{\"" + wire + "\":null}");
           }
         }()),
         ...);
      },
      record_samples::AllUnitEnums{});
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
  for (const auto& m : messages) expect_reads_back(m, to_json(m));
  const protocol::EditorCommand commands[] = {editor_command::CommitText{{.value = ""}},
                                              editor_command::DeleteBackward{{.value = 0}}};
  for (const auto& c : commands) expect_reads_back(c, to_json(c));
  expect_reads_back(GraphicsCompatProfile{graphics_compat::Host{}}, "\"Host\"");
  const DeviceIdentityProfile profiles[] = {device_identity::Default{}, device_identity::HostAndroid{},
                                            device_identity::Predefined{{.value = PredefinedDeviceIdentity::GooglePixel6}},
                                            device_identity::Custom{}};
  for (const auto& p : profiles) expect_reads_back(p, to_json(p));
}

}  // namespace
}  // namespace korvo::protocol
