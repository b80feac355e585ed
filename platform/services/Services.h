#pragma once
// Application services: network reachability, opening a web address in the browser, closing the
// app.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cd {
class Engine;
}

namespace cd::Services {

// Network -------------------------------------------------------------------------------------
/// True when the device has a way out: an interface that is up and running, not loopback, with
/// an IPv4 or IPv6 address (wifi, ethernet, mobile data, a tunnel alike). While an override is
/// set, the override is the answer. Cheap enough to call a few times a second.
bool NetworkReachable();
/// Forces what NetworkReachable reports (the runner's --network on|off, its events file, tests);
/// std::nullopt goes back to asking the device.
void SetNetworkOverride(std::optional<bool> reachable);
std::optional<bool> NetworkOverride();

/// One address of one interface, as getifaddrs lists them.
struct InterfaceRecord {
  std::string name;    // "wlan0", "rmnet0", "lo"
  unsigned flags = 0;  // IFF_UP, IFF_RUNNING, IFF_LOOPBACK ...
  int family = 0;      // AF_INET, AF_INET6, AF_PACKET ...
};
/// The reachability rule over a list of records, without asking the device.
bool AnyInterfaceReaches(const std::vector<InterfaceRecord>& records);

// Web addresses -------------------------------------------------------------------------------
/// True for an address the browser may be given: http:// or https:// (any case), a host name or
/// address (with an optional port), and no spaces, control or non-ASCII characters.
bool IsOpenableUrl(std::string_view url);
/// Hands an openable address to the desktop's opener (xdg-open, started directly with an
/// argument list, never through a shell) and returns true. Anything else is refused with an
/// error line and returns false. Headless (the engine's RunMode, or no DISPLAY nor
/// WAYLAND_DISPLAY) it logs "Opening <url>" and starts nothing.
bool OpenUrl(const Engine& engine, std::string_view url);

// The app ---------------------------------------------------------------------------------------
/// Asks the engine to end the app after this frame.
void Quit(Engine& engine);

}  // namespace cd::Services
