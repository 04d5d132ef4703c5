#include "server/analytics/family.hpp"
#include "server/auth/family.hpp"
#include "server/family.hpp"
#include "server/files/family.hpp"
#include "server/orders/family.hpp"
#include "server/portal/portal.hpp"
#include "server/procurement/family.hpp"
#include "server/qr/qr.hpp"
#include "server/rates/family.hpp"
#include "server/reference/family.hpp"
#include "server/stock/family.hpp"
#include "server/wms/family.hpp"

namespace tevaro {

// Installation order matters only for the authentication hook, which the
// auth family sets; a new family adds one line here.
std::vector<Family> all_families() {
  return {
      auth::family(),
      rates::family(),
      reference::family(),
      orders::family(),
      stock::family(),
      wms::family(),
      qr::family(),
      portal::family(),
      procurement::family(),
      analytics::family(),
      files::family(),
  };
}

}  // namespace tevaro
