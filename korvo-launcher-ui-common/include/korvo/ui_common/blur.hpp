#pragma once

// A separable blur over a plane of floats.

#include <cstdint>
#include <span>
#include <vector>

namespace korvo::ui_common {

// exp(-(i - centre)^2 / denominator) for i = first..last, not normalised.
std::vector<float> gaussian_weights(std::uint32_t first, std::uint32_t last, std::uint32_t centre, float denominator);

// The plane (width x height, row-major; at least that many values) correlated with the kernel
// along rows, then along columns. Kernel entry l weighs the sample at offset l - size / 2;
// samples past an edge are left out and the weights are not renormalised. An empty kernel gives
// zeros, a zero side an empty plane.
std::vector<float> separable_blur_plane(std::span<const float> plane, std::uint32_t width, std::uint32_t height,
                                        std::span<const float> kernel);

}  // namespace korvo::ui_common
