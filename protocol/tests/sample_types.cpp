#include "sample_types.hpp"

#include "korvo/protocol/json_codec.hpp"

using namespace korvo::protocol::samples;

std::vector<SampleApp> korvo::protocol::samples::sample_apps(std::size_t n) {
  std::vector<SampleApp> apps(n);
  for (std::size_t i = 0; i < n; ++i) {
    SampleApp& a = apps[i];
    a.package_name = "com.example.app" + std::to_string(i * 7919 % 100003);
    if (i % 3 != 0) a.label = "Example \"App\" " + std::to_string(i);
    if (i % 2 == 0) a.icon_path = "/var/lib/korvo/icons/com.example.app" + std::to_string(i) + ".png";
    a.desktop_entry_visible = i % 2 == 0;
    a.native_abi_compatible = i % 5 != 0;
    a.graphics_backend = static_cast<GraphicsBackend>(i % 4);
    a.version_code = 1000000 + i * 37;
    if (i % 4 != 1) a.version_name = std::to_string(i % 10) + "." + std::to_string(i % 7) + ".3";
    if (i % 3 == 0) a.native_abis = {"x86_64", "arm64-v8a"};
    a.uid = static_cast<std::uint32_t>(10000 + i);
    a.installed_unix_ms = 1760000000000 + static_cast<std::int64_t>(i) * 86400000;
    a.ui_scale = 1.0f + static_cast<float>(i % 8) * 0.125f;
  }
  return apps;
}

KORVO_JSON_INSTANTIATE(InstallPhase);
KORVO_JSON_INSTANTIATE(SampleSummary);
KORVO_JSON_INSTANTIATE(Kitchen);
KORVO_JSON_INSTANTIATE(SampleAssignments);
// The library reads a real NormalizedPoint only inside the records that hold one.
KORVO_JSON_INSTANTIATE(korvo::protocol::NormalizedPoint);
// The struct variants are compiled in sample_variants.cpp.
KORVO_JSON_EXTERN(sample_request::StopApp);
KORVO_JSON_EXTERN(sample_request::LaunchApp);
KORVO_JSON_INSTANTIATE(SamplePayload);
KORVO_JSON_INSTANTIATE(SampleRequest);
KORVO_JSON_INSTANTIATE(SampleApp);
KORVO_JSON_INSTANTIATE(std::vector<SampleApp>);
KORVO_JSON_INSTANTIATE(Deep);
KORVO_JSON_INSTANTIATE(SampleSelector);
KORVO_JSON_INSTANTIATE(SampleContext);
KORVO_JSON_INSTANTIATE(SampleOutput);
KORVO_JSON_INSTANTIATE(SampleBinding);
