/*
 * Tells whether the device has a network, vets web addresses and hands them to the desktop's
 * opener, and passes a quit request on to the engine. NetworkReachable turns the system's
 * interface list into records and leaves the verdict to AnyInterfaceReaches, unless an override is
 * set. OpenUrl sends an address through IsOpenableUrl first, then either just logs it (headless)
 * or starts a child process, whose pid is kept until a later OpenUrl collects it. The override and
 * the pid list belong to the process, not to an engine.
 */
#include "platform/services/Services.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/RunMode.h"

extern char** environ;

namespace cd::Services {
namespace {

// Three states: empty asks the device, true and false force the answer.
std::optional<bool>& Override() {
  static std::optional<bool> value;
  return value;
}

bool IsHeadless(const Engine& engine) {
  if (engine.Service<RunMode>().headless) return true;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return !(x && *x) && !(w && *w);
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// The openers we start are children of ours; collect the ones that have ended so none is left
// behind as a zombie. Only our own: other children of the process are not ours to wait for.
std::vector<pid_t>& Openers() {
  static std::vector<pid_t> pids;
  return pids;
}
void ReapOpeners() {
  // waitpid gives 0 while the child still runs, and that pid stays. An ended child gives its pid
  // and an error gives -1; both leave the list, so a pid that cannot be waited for is not asked
  // about again.
  std::erase_if(Openers(), [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
}

}  // namespace

// Network -------------------------------------------------------------------------------------

bool AnyInterfaceReaches(const std::vector<InterfaceRecord>& records) {
  for (const InterfaceRecord& r : records) {
    // IFF_UP alone says the interface is enabled; an unplugged cable can leave it up but not
    // running.
    const bool up = (r.flags & IFF_UP) && (r.flags & IFF_RUNNING);
    const bool loopback = r.flags & IFF_LOOPBACK;
    const bool ip = r.family == AF_INET || r.family == AF_INET6;
    if (up && !loopback && ip) return true;
  }
  return false;
}

bool NetworkReachable() {
  // Tests whether an override is set, not its value: a forced false returns here too.
  if (Override()) return *Override();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  std::vector<InterfaceRecord> records;
  // An interface appears once per address, and ifa_addr may be null; AF_UNSPEC then fails the IP
  // test.
  for (ifaddrs* a = list; a; a = a->ifa_next)
    records.push_back({a->ifa_name ? a->ifa_name : "", a->ifa_flags,
                       a->ifa_addr ? a->ifa_addr->sa_family : AF_UNSPEC});
  freeifaddrs(list);
  return AnyInterfaceReaches(records);
}

void SetNetworkOverride(std::optional<bool> reachable) {
  Override() = reachable;
}
std::optional<bool> NetworkOverride() {
  return Override();
}

// Web addresses -------------------------------------------------------------------------------

bool IsOpenableUrl(std::string_view url) {
  size_t schemeEnd = 0;
  if (StartsWithNoCase(url, "https://"))
    schemeEnd = 8;
  else if (StartsWithNoCase(url, "http://"))
    schemeEnd = 7;
  else
    return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return false;  // spaces, control and non-ASCII bytes
  }
  std::string_view rest = url.substr(schemeEnd);
  // With no '/', '?' or '#' the whole rest is the authority. "host:8080/a?b" gives the authority
  // "host:8080", then the host "host" and the port ":8080".
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials in an address only serve to disguise where it leads.
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority, port;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    // `close` is the index of ']', so at least two characters must stand between the brackets:
    // "[::]" has 3 and passes, "[:]" has 2 and is refused.
    if (close == std::string_view::npos || close < 3) return false;
    for (char c : host.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    port = host.substr(close + 1);
    if (!port.empty() && port.front() != ':') return false;
    host = host.substr(0, close + 1);
  } else {
    const size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      // The port keeps its colon for now, so "host:" is told from "host" and refused below as an
      // empty port. A second colon stays in here and fails the digit test.
      port = host.substr(colon);
      host = host.substr(0, colon);
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
      if (!IsHostChar(c)) return false;
  }
  if (!port.empty()) {
    port.remove_prefix(1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool OpenUrl(const Engine& engine, std::string_view url) {
  if (!IsOpenableUrl(url)) {
    // Shown with its unsafe bytes escaped, so the log line itself cannot be forged.
    std::string shown;
    for (char c : url.substr(0, 200)) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", u);
        shown += hex;
      } else {
        shown += c;
      }
    }
    Log::Error("Refused to open \"" + shown +
               "\": only http:// and https:// addresses with a host are opened.");
    return false;
  }
  const std::string text(url);
  // Comes after the address check, so a headless run refuses the same addresses as a desktop one.
  if (IsHeadless(engine)) {
    Log::Info("Opening " + text);
    return true;
  }
  ReapOpeners();
  char opener[] = "xdg-open";
  // argv takes writable strings, hence the copy; `text` stays for the log lines.
  std::string arg = text;
  char* argv[] = {opener, arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so the message is made from rc and not from
  // errno.
  if (rc != 0) {
    Log::Error("Cannot open " + text + ": xdg-open did not start (" + std::strerror(rc) + ").");
    return false;
  }
  Openers().push_back(pid);
  Log::Info("Opening " + text);
  // True means the opener started; its exit status is not looked at.
  return true;
}

// The app ---------------------------------------------------------------------------------------

void Quit(Engine& engine) {
  engine.RequestQuit();
}

}  // namespace cd::Services
