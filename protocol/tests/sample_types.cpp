#include "sample_types.hpp"

#include "korvo/protocol/json_codec.hpp"

using namespace korvo::protocol::samples;

KORVO_JSON_INSTANTIATE(LogLevel);
KORVO_JSON_INSTANTIATE(ForcedPortraitMode);
KORVO_JSON_INSTANTIATE(GraphicsBackend);
KORVO_JSON_INSTANTIATE(InstallPhase);
KORVO_JSON_INSTANTIATE(LogRecord);
KORVO_JSON_INSTANTIATE(std::vector<LogRecord>);
KORVO_JSON_INSTANTIATE(AccountSummary);
KORVO_JSON_INSTANTIATE(EndpointDiscovery);
KORVO_JSON_INSTANTIATE(RuntimeSummary);
KORVO_JSON_INSTANTIATE(Kitchen);
KORVO_JSON_INSTANTIATE(ProfileAssignments);
KORVO_JSON_INSTANTIATE(NormalizedPoint);
// The struct variants are compiled in sample_variants.cpp.
KORVO_JSON_EXTERN(request::StopApp);
KORVO_JSON_EXTERN(request::LaunchApp);
KORVO_JSON_INSTANTIATE(RequestPayload);
KORVO_JSON_INSTANTIATE(AdminRequest);
KORVO_JSON_INSTANTIATE(AppSummary);
KORVO_JSON_INSTANTIATE(std::vector<AppSummary>);
KORVO_JSON_INSTANTIATE(Deep);
KORVO_JSON_INSTANTIATE(std::vector<AccountSummary>);
KORVO_JSON_INSTANTIATE(ControllerSelector);
KORVO_JSON_INSTANTIATE(BindingContext);
KORVO_JSON_INSTANTIATE(ActionOutput);
KORVO_JSON_INSTANTIATE(Binding);
