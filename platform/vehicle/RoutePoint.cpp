/*
 * Makes the four settings of a route point loadable by name; it has no behaviour itself.
 */
#include "platform/vehicle/RoutePoint.h"

namespace cd {

void RoutePoint::Declare(Fields<RoutePoint>& f) {
  f.Add("speed", &RoutePoint::speed)
      .Add("reach", &RoutePoint::reach)
      .Add("wait", &RoutePoint::wait)
      .Add("drift", &RoutePoint::drift);
}

CD_REGISTER(RoutePoint);

}  // namespace cd
