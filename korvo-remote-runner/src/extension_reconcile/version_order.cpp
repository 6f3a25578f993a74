#include "extension_reconcile/version_order.hpp"

#include <algorithm>

#include "korvo/manifest/runner_values.hpp"

namespace korvo::runner {

VersionOrder extension_version_compare(std::string_view installed, std::string_view release) {
  auto a = manifest::extension_version_numbers(installed);
  auto b = manifest::extension_version_numbers(release);
  if (!a || !b) return VersionOrder::Unorderable;
  std::size_t n = std::max(a->size(), b->size());
  a->resize(n, 0);
  b->resize(n, 0);
  if (*a < *b) return VersionOrder::Less;
  if (*a > *b) return VersionOrder::Greater;
  return VersionOrder::Equal;
}

}  // namespace korvo::runner
