/*
 * Turns the runner's command line into an Options in one pass from left to right, then makes the
 * checks that need two settings together. Flags without a value set a bool; the others take the
 * next argument, convert it and check it before going on. The first wrong argument ends the parse
 * with a message in `error`, and what earlier flags stored stays in the Options. A flag given
 * twice keeps its last value.
 */
#include "app/Options.h"

#include <charconv>
#include <string>
#include <string_view>

#include "Scripts/Highway/Daily/DailyDate.h"

const char* const kUsage =
    "usage: citydrive [--headless] [--scene N] [--frames N] [--dt SECONDS] [--seed N]\n"
    "                 [--data-dir DIR] [--network on|off] [--autopilot]\n"
    "                 [--screenshot FILE --frames N] [--check-levels] [--scene-file FILE]\n"
    "                 [--events FILE] [--dump FILE] [--levels DIR] [--log]\n"
    "                 [--size WIDTHxHEIGHT] [--timings] [--daily YYYY-MM-DD] [--gles]\n"
    "                 [--dpi N] [--safe-area LEFT,TOP,RIGHT,BOTTOM] [--serial-start]\n";

namespace {
// Succeeds when the whole text is one number: from_chars skips no leading spaces and takes no plus
// sign, and the end check turns away "12x". In that case `out` has already become 12, so a caller
// must not use it after false.
template <class T>
bool Number(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    // Moves the loop's own `i` on to the value, so the loop doesn't read it as a flag. A value may
    // start with a dash: "--scene -1" gets as far as the range check and its message.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(flag) + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    auto bad = [&](const char* v, const char* what) {
      error = std::string(flag) + " takes " + what + ", not '" + v + "'";
      return false;
    };
    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--autopilot") {
      o.autopilot = true;
    } else if (flag == "--timings") {
      o.timings = true;
    } else if (flag == "--serial-start") {
      o.serialStart = true;
    } else if (flag == "--gles") {
      o.gles = true;
    } else if (flag == "--check-levels") {
      o.checkLevels = true;
    } else if (flag == "--scene") {
      const char* v = value("a scene index");
      if (!v) return false;
      if (!Number(v, o.scene) || o.scene < 0) return bad(v, "a scene index (0 or more)");
    } else if (flag == "--frames") {
      const char* v = value("a number of frames");
      if (!v) return false;
      // Parsed into a local first, so that `o.frames` stays unset unless the number is good.
      long long n = 0;
      if (!Number(v, n) || n < 0) return bad(v, "a number of frames (0 or more)");
      o.frames = n;
    } else if (flag == "--dt") {
      const char* v = value("a step in seconds");
      if (!v) return false;
      double d = 0;
      // Written as a negated range because from_chars also reads "nan", which fails every
      // comparison and so is refused here.
      if (!Number(v, d) || !(d > 0 && d <= 1))
        return bad(v, "a step in seconds above 0, at most 1");
      o.dt = d;
    } else if (flag == "--seed") {
      const char* v = value("a number");
      if (!v) return false;
      // The seed is unsigned, for which from_chars accepts no minus sign, so a negative number
      // fails without a range check.
      if (!Number(v, o.seed)) return bad(v, "a whole number of 0 or more");
    } else if (flag == "--data-dir") {
      const char* v = value("a folder");
      if (!v) return false;
      o.dataDir = v;
    } else if (flag == "--levels") {
      const char* v = value("a folder");
      if (!v) return false;
      o.levelsDir = v;
    } else if (flag == "--network") {
      const char* v = value("on or off");
      if (!v) return false;
      const std::string_view s = v;
      if (s != "on" && s != "off") return bad(v, "on or off");
      o.network = s == "on";
    } else if (flag == "--screenshot") {
      const char* v = value("a PNG file");
      if (!v) return false;
      o.screenshot = v;
    } else if (flag == "--scene-file") {
      const char* v = value("a scene file");
      if (!v) return false;
      o.sceneFile = v;
    } else if (flag == "--events") {
      const char* v = value("an events file");
      if (!v) return false;
      o.eventsFile = v;
    } else if (flag == "--dump") {
      const char* v = value("a file to write");
      if (!v) return false;
      o.dumpFile = v;
    } else if (flag == "--daily") {
      const char* v = value("a day, YYYY-MM-DD");
      if (!v) return false;
      int days = 0;
      // The day number is dropped: the parse here serves to refuse a bad day early, and the text
      // is what gets stored.
      if (!daily::ParseDay(v, days)) return bad(v, "a day that exists, written YYYY-MM-DD");
      o.daily = v;
    } else if (flag == "--log") {
      o.log = true;
    } else if (flag == "--size") {
      const char* v = value("a size such as 1280x720");
      if (!v) return false;
      const std::string_view s = v;
      const size_t x = s.find('x');
      int w = 0, h = 0;
      // The test for a missing 'x' must come first, since npos + 1 wraps to 0 and the height would
      // be read from the whole text. "1280x720" splits at 4 into 1280 and 720.
      if (x == std::string_view::npos || !Number(s.substr(0, x), w) ||
          !Number(s.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
        return bad(v, "a size WIDTHxHEIGHT in pixels, each from 64 to 8192");
      o.width = w;
      o.height = h;
    } else if (flag == "--dpi") {
      const char* v = value("pixels per inch");
      if (!v) return false;
      float d = 0;
      // 0, which stands for an unknown density, can't be given here; leaving the flag out keeps
      // it.
      if (!Number(std::string_view(v), d) || !(d >= 50 && d <= 1500))
        return bad(v, "pixels per inch, from 50 to 1500");
      o.dpi = d;
    } else if (flag == "--safe-area") {
      const char* v = value("insets LEFT,TOP,RIGHT,BOTTOM in pixels");
      if (!v) return false;
      std::string_view s = v;
      std::array<float, 4> in{};
      bool ok = true;
      for (size_t k = 0; k < 4 && ok; ++k) {
        // The first three insets end at a comma, the last at the end of the text. With "0,44,0,34"
        // the last round reads "34"; a fifth number would leave "34,5", which is no number, and
        // too few leave no comma to find.
        const size_t comma = k < 3 ? s.find(',') : s.size();
        ok = comma != std::string_view::npos && Number(s.substr(0, comma), in[k]) && in[k] >= 0 &&
             in[k] <= 4096;
        if (ok) s = k < 3 ? s.substr(comma + 1) : std::string_view{};
      }
      if (!ok) return bad(v, "four insets LEFT,TOP,RIGHT,BOTTOM in pixels, each from 0 to 4096");
      o.safeArea = in;
    } else if (flag == "--help" || flag == "-h") {
      // The empty error tells a call for help from a wrong argument, as both return false.
      error = "";
      return false;
    } else {
      error = "unknown flag '" + std::string(flag) + "'";
      return false;
    }
  }
  // Checked after the loop because --size may come after --safe-area. Insets that just meet are
  // refused too: 640 left and 640 right on a width of 1280 leave nothing.
  const auto& in = o.safeArea;
  if (in[0] + in[2] >= float(o.width) || in[1] + in[3] >= float(o.height)) {
    error = "--safe-area leaves nothing of the " + std::to_string(o.width) + "x" +
            std::to_string(o.height) + " screen";
    return false;
  }
  // Tests whether --frames was given, not its value, so "--frames 0" passes.
  if (!o.screenshot.empty() && !o.frames) {
    error = "--screenshot needs --frames N";
    return false;
  }
  return true;
}
