/*
 * Hands both number forms to the UI engine's formatters; no rounding happens here.
 */
#include "ui/costing/model/forms.hpp"

#include "ui/core/json.hpp"

namespace costing {

std::string as_is(double value) {
  return ui::js_number_text(value);
}

std::string grouped(double value) {
  return ui::fmt_uk(value, 0, 3);
}

}  // namespace costing
