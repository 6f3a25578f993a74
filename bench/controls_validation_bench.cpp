// Validating a large valid game-controls profile (every counted list at its limit) beside a floor
// in the same run: one pass that puts every id text of the same profile into one hash set of
// views. Target: the whole check within 3x of the floor.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_set>

#include "controls_validation.hpp"
#include "time_ratio.hpp"

namespace {

namespace p = korvo::protocol;

// Builds a layer id from its set and layer numbers, so fmt_layer(3, 1) is "layer-3-1". The loop
// that declares layers and the actions and bindings that refer to them all go through it, which
// keeps the references matching.
std::string fmt_layer(int set, int layer) { return "layer-" + std::to_string(set) + "-" + std::to_string(layer); }

// Six touch layouts (every orientation and aspect once) of sixteen controls, 256 actions of 32
// outputs, 256 bindings, 16 controller assignments, 16 device layouts of 8 calibrations.
const p::InputProfile& large_profile() {
  // Built once, on the first call. Both cases call this ahead of their timing loops, so building
  // is never timed and both read the same object.
  static const p::InputProfile profile = [] {
    p::InputProfile x;
    x.schema_version = 1;
    x.revision = 1;
    x.name = "Every list at its limit";
    x.package_name = "com.example.large";
    // Eight sets of four layers give 32 layer ids, "layer-0-0" to "layer-7-3". The set number
    // inside the id keeps layers of different sets apart.
    for (int s = 0; s < 8; ++s) {
      p::ActionSet set{"set-" + std::to_string(s), "Set " + std::to_string(s), {}};
      for (int l = 0; l < 4; ++l) set.layers.push_back({fmt_layer(s, l), "Layer"});
      x.action_sets.push_back(std::move(set));
    }
    x.active_action_set = "set-0";
    for (std::uint8_t i = 0; i < 16; ++i) {
      // Even numbers select by a persistent id, odd ones by connection. Both branches are wrapped
      // in ControllerSelector because the conditional operator needs one common type.
      x.controller_assignments.push_back({i, i % 2 == 0 ? p::ControllerSelector(p::selector::Persistent{"pad-" + std::to_string(i)})
                                                        : p::ControllerSelector(p::selector::Connection{i, 1})});
      p::DeviceLayout layout{"layout-" + std::to_string(i), "Pad", 0x045e, i, "Pad", p::selector::Connection{i, 2}, {}};
      // The cast runs over the axis values 0 to 7, so no axis comes twice within a layout.
      for (int a = 0; a < 8; ++a)
        layout.axis_calibrations.push_back({static_cast<p::GamepadAxis>(a), -1.0f, 1.0f, 0.1f, a % 2 == 0, 1.0f});
      x.device_layouts.push_back(std::move(layout));
    }
    // Control ids depend on the number alone: each variant repeats "control-0" to "control-15",
    // and an output naming one finds it in every variant.
    const auto control = [](int c) { return "control-" + std::to_string(c); };
    for (int o = 0; o < 2; ++o) {
      for (int a = 0; a < 3; ++a) {
        p::LayoutVariant variant{static_cast<p::LayoutOrientation>(o), static_cast<p::LayoutAspect>(a), {}};
        for (int c = 0; c < 16; ++c) {
          // Controls 0 to 5 are buttons, 6 to 10 sticks and 11 to 15 swipes. The touch outputs
          // below count on these ranges, so moving a bound here means changing their arithmetic
          // too.
          if (c < 6) variant.controls.push_back(p::touch::Button{control(c), {0.5f, 0.5f}, 0.1f});
          else if (c < 11) variant.controls.push_back(p::touch::Stick{control(c), {0.3f, 0.7f}, 0.2f, 0.1f, 1.0f});
          else variant.controls.push_back(p::touch::Swipe{control(c), {0.1f, 0.5f}, {0.9f, 0.5f}, 300});
        }
        x.variants.push_back(std::move(variant));
      }
    }
    for (int i = 0; i < 256; ++i) {
      p::ActionDefinition action{"action-" + std::to_string(i), "Action " + std::to_string(i), {}};
      for (int j = 0; j < 32; ++j) {
        // With 32 outputs, kinds 0 and 1 come four times in each action and the other eight kinds
        // three times.
        switch (j % 10) {
          case 0: action.outputs.push_back(p::output::AndroidKey{static_cast<std::uint16_t>(j + 1)}); break;
          case 1: action.outputs.push_back(p::output::GamepadButton{p::GamepadButton::South}); break;
          case 2: action.outputs.push_back(p::output::GamepadAxis{p::GamepadAxis::LeftX, -1.5f}); break;
          // j is 3, 13 and 23 here, giving control-3, control-1 and control-5, all buttons.
          case 3: action.outputs.push_back(p::output::TouchButton{control(j % 6)}); break;
          // j is 4, 14 or 24, so j % 5 is 4 each time and the output names control-10, the last
          // stick. In the next case j % 5 is 0, which names control-11, the first swipe.
          case 4: action.outputs.push_back(p::output::TouchStick{control(6 + j % 5)}); break;
          case 5: action.outputs.push_back(p::output::TouchSwipe{control(11 + j % 5)}); break;
          case 6: action.outputs.push_back(p::output::PointerButton{1}); break;
          case 7: action.outputs.push_back(p::output::Scroll{true, 0.5f}); break;
          // j is 8, 18 and 28, which gives layer-0-0, layer-2-2 and layer-4-0, all declared above.
          case 8: action.outputs.push_back(p::output::System{p::system_action::ActivateLayer{fmt_layer(j % 8, j % 4)}}); break;
          default:
            // The steps' leading numbers rise, and each true is followed by a false for the same
            // key or control, so the sequence leaves nothing held.
            action.outputs.push_back(p::output::Sequence{{{10, p::sequence_output::AndroidKey{29, true}},
                                                          {20, p::sequence_output::TouchButton{control(2), true}},
                                                          {30, p::sequence_output::TouchButton{control(2), false}},
                                                          {40, p::sequence_output::AndroidKey{29, false}}}});
        }
      }
      x.actions.push_back(std::move(action));
      // Stays Regular when i % 6 is 0, the one remainder the switch has no case for.
      p::Activator activator = p::activator::Regular{};
      switch (i % 6) {
        case 1: activator = p::activator::LongPress{400, true}; break;
        case 2: activator = p::activator::DoublePress{250}; break;
        case 3:
          activator = p::activator::Chord{{p::physical::KeyboardKey{1}, p::physical::KeyboardKey{2},
                                           p::physical::MouseButton{3}, p::physical::GamepadButton{p::GamepadButton::North}},
                                          100};
          break;
        case 4: activator = p::activator::Toggle{}; break;
        case 5: activator = p::activator::Turbo{12, false}; break;
      }
      // Binding i has a key of its own, 100 to 355, which needs more than eight bits, and runs
      // action i. For i = 13 the layer is layer-5-1.
      x.bindings.push_back({"binding-" + std::to_string(i), p::physical::KeyboardKey{static_cast<std::uint16_t>(100 + i)},
                            "action-" + std::to_string(i), p::context::Layer{fmt_layer(i % 8, i % 4)}, activator});
    }
    return x;
  }();
  return profile;
}

void BM_ValidateLargeProfile(benchmark::State& state) {
  const p::InputProfile& profile = large_profile();
  for (auto _ : state) {
    auto problem = korvo::launcher::validate_input_profile(profile);
    // A problem means the profile is not valid and the check may have stopped early, so the case
    // reports an error instead of a misleading time.
    if (problem) state.SkipWithError(problem->display().c_str());
    benchmark::DoNotOptimize(problem);
  }
}

// Every id text of the profile, declared or referred to, into one set of views.
void BM_IdSetFloor(benchmark::State& state) {
  const p::InputProfile& x = large_profile();
  for (auto _ : state) {
    // Made anew in each iteration, so growing from empty is part of the floor. The views point
    // into the static profile, which outlives the set.
    std::unordered_set<std::string_view> ids;
    for (const auto& set : x.action_sets) {
      ids.insert(set.id);
      for (const auto& layer : set.layers) ids.insert(layer.id);
    }
    for (const auto& layout : x.device_layouts) ids.insert(layout.id);
    for (const auto& variant : x.variants)
      for (const auto& control : variant.controls)
        ids.insert(std::visit([](const auto& c) -> std::string_view { return c.id; }, control));
    for (const auto& action : x.actions) {
      ids.insert(action.id);
      for (const auto& output : action.outputs) {
        if (const auto* b = std::get_if<p::output::TouchButton>(&output)) ids.insert(b->control_id);
        if (const auto* s = std::get_if<p::output::TouchStick>(&output)) ids.insert(s->control_id);
        if (const auto* w = std::get_if<p::output::TouchSwipe>(&output)) ids.insert(w->control_id);
        // Sequences hold control ids one level deeper, in their steps.
        if (const auto* q = std::get_if<p::output::Sequence>(&output))
          for (const auto& step : q->steps)
            if (const auto* t = std::get_if<p::sequence_output::TouchButton>(&step.output)) ids.insert(t->control_id);
      }
    }
    for (const auto& binding : x.bindings) {
      ids.insert(binding.id);
      // Already in the set from the actions, since views compare by their text; this costs a hash
      // and a lookup only. The set ends with 584 ids: 8 sets, 32 layers, 16 layouts, 16 controls,
      // 256 actions and 256 bindings.
      ids.insert(binding.action_id);
    }
    benchmark::DoNotOptimize(ids);
  }
}

BENCHMARK(BM_ValidateLargeProfile);
BENCHMARK(BM_IdSetFloor);

}  // namespace

int main(int argc, char** argv) {
  // The names must equal the registered ones, floor first. These carry no suffix because the cases
  // are registered without options.
  return korvo::bench::run_time_ratio_benchmarks(argc, argv, "BM_IdSetFloor", "BM_ValidateLargeProfile",
                                                 "profile validation / id-set floor", 3.0);
}
