#pragma once
// The runner's flags. They are the runner's, not the game's: the game itself is configured only by
// its level data and stored settings.
#include <array>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  int scene = 0;
  std::optional<long long> frames;  // stop after this many frames
  std::optional<double> dt;         // fixed real step instead of the clock
  unsigned long long seed = 1;
  std::string dataDir;          // empty: the user's data folder
  std::optional<bool> network;  // what reachability reports
  bool autopilot = false;
  std::string screenshot;
  bool checkLevels = false;
  std::string sceneFile;
  std::string eventsFile;
  std::string dumpFile;
  std::string levelsDir;           // empty: the levels folder of this build
  std::string daily;               // YYYY-MM-DD: that day's daily road, started directly
  bool log = false;                // print the log in a window too (headless always prints it)
  int width = 1280, height = 720;  // window or screenshot size in pixels
  bool timings = false;   // print start-up stages, frame times and memory; no vsync
  float dpi = 0;          // screen density in pixels per inch; 0: unknown (160 is used)
  std::array<float, 4> safeArea{};  // insets left, top, right, bottom in pixels (a notch)
  bool gles = false;      // draw through an OpenGL ES 3.0 context, as a phone does
  bool serialStart = false;  // start-up work done one step at a time (see GameOptions)
};

/// Parses argv. On a wrong argument returns false with `error` naming the flag and what it takes.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
extern const char* const kUsage;
