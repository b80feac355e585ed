// Application services: what counts as a way out to the network, which addresses are opened,
// and quitting.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/core/RunMode.h"
#include "platform/services/Services.h"

using cd::LogLevel;
namespace S = cd::Services;

TEST(Services, ReachabilityCountsAnyLiveInterfaceWithAnAddress) {
  constexpr unsigned kLive = IFF_UP | IFF_RUNNING;
  const S::InterfaceRecord lo{"lo", kLive | IFF_LOOPBACK, AF_INET};
  const S::InterfaceRecord lo6{"lo", kLive | IFF_LOOPBACK, AF_INET6};
  struct Case {
    const char* name;
    std::vector<S::InterfaceRecord> records;
    bool reachable;
  };
  const Case cases[] = {
      {"nothing", {}, false},
      {"loopback only", {lo, lo6}, false},
      {"mobile data", {lo, {"rmnet0", kLive, AF_INET}}, true},
      {"ppp link", {lo, {"ppp0", kLive | IFF_POINTOPOINT, AF_INET}}, true},
      {"wifi with IPv6 only", {lo, {"wlan0", kLive, AF_INET6}}, true},
      {"tunnel", {lo, {"tun0", kLive | IFF_POINTOPOINT, AF_INET}}, true},
      {"wifi down", {lo, {"wlan0", IFF_RUNNING, AF_INET}}, false},
      {"cable unplugged", {lo, {"eth0", IFF_UP, AF_INET}}, false},
      {"link without address", {lo, {"eth0", kLive, AF_PACKET}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(S::AnyInterfaceReaches(c.records), c.reachable) << c.name;
}

TEST(Services, TheOverrideIsWhatReachabilityReports) {
  S::SetNetworkOverride(false);
  EXPECT_FALSE(S::NetworkReachable());
  S::SetNetworkOverride(true);
  EXPECT_TRUE(S::NetworkReachable());
  S::SetNetworkOverride(std::nullopt);
  EXPECT_FALSE(S::NetworkOverride().has_value());
  S::NetworkReachable();  // asks the device; whatever it says, it must not fail
}

TEST(Services, OnlyWebAddressesWithAHostAreOpened) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.example.game", true},
      {"http://example.com", true},
      {"HTTPS://Example.COM/Path#top", true},
      {"http://192.168.1.10:8080/", true},
      {"http://[2001:db8::1]:443/x", true},
      {"https://", false},
      {"https:///path", false},
      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.com", false},
      {"--help", false},
      {"http://exa mple.com", false},
      {"http://example.com/a b", false},
      {"http://example.com/\nsecond line", false},
      {"http://example.com/\x7f", false},
      {"http://exämple.com", false},
      {"http://user:secret@example.com/", false},
      {"http://example.com:/", false},
      {"http://example.com:123456/", false},
      {"http://$(reboot)/", false},
      {"http://example.com;rm -rf ~", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(S::IsOpenableUrl(c.url), c.ok) << c.url;
}

TEST(Services, OpeningHeadlessLogsAndRefusalsSayWhy) {
  cd::EngineRunner engine;
  cd::RunMode headless{.headless = true};
  engine.Provide(&headless);
  cd::Log::Clear();
  EXPECT_TRUE(S::OpenUrl(engine, "https://example.com/privacy"));
  EXPECT_TRUE(cd::Log::Has(LogLevel::Info, "Opening https://example.com/privacy"));
  EXPECT_FALSE(S::OpenUrl(engine, "file:///etc/passwd\nerror forged"));
  EXPECT_EQ(cd::Log::Count(LogLevel::Error, "Refused to open \"file:///etc/passwd\\x0aerror"), 1);
  EXPECT_EQ(cd::Log::Count(LogLevel::Info, "Opening"), 1);
}

TEST(Services, QuitAsksTheEngineToEnd) {
  cd::EngineRunner engine;
  cd::Log::Clear();
  S::Quit(engine);
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_TRUE(cd::Log::Lines().empty());
}
