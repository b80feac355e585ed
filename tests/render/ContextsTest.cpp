// One scene drawn through a desktop OpenGL 3.3 core context and through an OpenGL ES 3.0 one, as a
// phone draws it: the two pictures must be the same but for rounding. The runner plays the menu,
// takes the graphics choice and opens the highway, so the whole frame is in the picture: shadows,
// sky, fog, edge smoothing or multisampling, and the HUD drawn by the UI.
//
// Both contexts are held to their letter where the driver lets us (Mesa): the desktop one to 3.3
// and GLSL 3.30 without the ES compatibility that would let ES shaders through, the ES one to 3.0;
// and every GL error the driver sees is printed and fails the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/StoredSettings.h"
#include "tests/common/Picture.h"
#include "tests/common/Runner.h"

namespace {

namespace fs = std::filesystem;

// Sets environment variables for the runs started meanwhile, and puts them back after.
class ScopedEnv {
 public:
  explicit ScopedEnv(const std::map<std::string, std::string>& vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name.c_str());
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, old] : saved_)
      if (old)
        setenv(name.c_str(), old->c_str(), 1);
      else
        unsetenv(name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

const std::map<std::string, std::string> kStrictDesktop = {
    {"MESA_GL_VERSION_OVERRIDE", "3.3"},
    {"MESA_GLSL_VERSION_OVERRIDE", "330"},
    {"MESA_EXTENSION_OVERRIDE", "-GL_ARB_ES3_compatibility"},
    {"MESA_DEBUG", "1"}};
const std::map<std::string, std::string> kStrictEs = {{"MESA_GLES_VERSION_OVERRIDE", "3.0"},
                                                      {"MESA_DEBUG", "1"}};

struct Difference {
  int max = 0;       // largest difference of one channel, 0..255
  double mean = 0;   // over every channel of every pixel, 0..255
  double share = 0;  // of the channels that differ by more than 16
};

Difference Compare(const cd::test::Picture& a, const cd::test::Picture& b) {
  Difference d;
  const size_t n = size_t(a.width) * size_t(a.height) * 3;
  long long sum = 0, over = 0;
  for (size_t i = 0; i < n; ++i) {
    const int v = std::abs(int(a.pixels.get()[i]) - int(b.pixels.get()[i]));
    d.max = std::max(d.max, v);
    sum += v;
    over += v > 16;
  }
  d.mean = double(sum) / double(n);
  d.share = double(over) / double(n);
  return d;
}

size_t FilesIn(const fs::path& folder) {
  if (!fs::exists(folder)) return 0;
  return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(RenderPicture, DesktopAndEsContextsDrawTheSamePicture) {
  const struct {
    const char* name;
    int graphics;      // the menu's choice: 0 soft shadows, 1 none
    int antialiasing;  // the stored setting: 0 the driver's default, 2 multisampling
  } cases[] = {{"soft-shadows", 0, 0}, {"no-shadows", 1, 0}, {"multisampled", 0, 2}};
  const fs::path work = fs::temp_directory_path() / ("cd_contexts_" + std::to_string(getpid()));
  fs::remove_all(work);
  std::vector<cd::test::Picture> esPictures;  // by case
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = work / c.name;
    fs::create_directories(data);
    cd::StoredSettings::Open(data.string())->SetInt("Antialiasing", c.antialiasing);
    const fs::path events = data / "events.json";
    // The menu takes the choice, then opens the highway (scene 3) as its button does.
    std::ofstream(events) << R"j([{"frame": 3, "call": "/Menu:MenuManager.GraphicsSet()j"
                          << c.graphics << R"j()"},
        {"frame": 4, "call": "/Menu:MenuManager.SelectSceneToLoad(3)"}])j";
    const fs::path cache = data / "shader-cache";
    std::vector<cd::test::Picture> pictures;
    size_t programsBefore = 0;
    for (const bool gles : {false, true}) {
      const std::string kind = gles ? "es" : "desktop";
      const fs::path shot =
          cd::test::ScreenshotFolder() / ("contexts-" + std::string(c.name) + "-" + kind + ".png");
      fs::remove(shot);
      programsBefore = FilesIn(cache);
      cd::test::RunnerOutcome run;
      {
        ScopedEnv env(gles ? kStrictEs : kStrictDesktop);
        // Small and short: llvmpipe multisamples anisotropically filtered textures very slowly.
        run = cd::test::RunRunner(
            "--scene 1 --frames 16 --dt 0.0166667 --size 320x180 --log "
            "--data-dir " +
            data.string() + " --events " + events.string() + " --screenshot " + shot.string() +
            (gles ? " --gles" : ""));
      }
      ASSERT_EQ(run.exitCode, 0) << run.out;
      // Drawn through the context asked for, or the comparison would prove nothing.
      EXPECT_EQ(run.out.find("display: OpenGL ES 3.") != std::string::npos, gles) << run.out;
      EXPECT_EQ(run.out.find("User error"), std::string::npos) << "a GL call the context has not:\n"
                                                               << run.out;
      EXPECT_EQ(run.out.find("error "), std::string::npos) << run.out;
      EXPECT_GT(FilesIn(cache), programsBefore)
          << kind << " programs are kept under their own keys";
      pictures.emplace_back(shot.string());
      ASSERT_NE(pictures.back().pixels, nullptr) << shot;
      ASSERT_EQ(pictures.back().width, 320);
      EXPECT_GT(pictures.back().LumaSpread(), 0.05f) << "a scene, not a flat fill";
    }
    const Difference d = Compare(pictures[0], pictures[1]);
    std::printf("%s: desktop and ES differ by max %d, mean %.4f (of 255); %.4f%% over 16\n", c.name,
                d.max, d.mean, d.share * 100);
    EXPECT_LT(d.mean, 0.5);
    EXPECT_LT(d.share, 0.001);
    esPictures.push_back(std::move(pictures[1]));
  }
  // The choices really changed the ES picture: shadows darken the road under the car and beside
  // the buildings (a small part of the picture while the level fades in), multisampling smooths
  // edges otherwise than the edge pass does.
  ASSERT_EQ(esPictures.size(), 3u);
  const Difference shadows = Compare(esPictures[0], esPictures[1]);
  const Difference edges = Compare(esPictures[0], esPictures[2]);
  std::printf(
      "ES soft shadows against none: max %d, %.4f%% over 16; edge pass against "
      "multisampling: max %d, %.4f%% over 16\n",
      shadows.max, shadows.share * 100, edges.max, edges.share * 100);
  EXPECT_GT(shadows.share, 0.0003) << "shadows make no difference";
  EXPECT_GT(edges.share, 0.0002) << "multisampling makes no difference";
  fs::remove_all(work);
}

}  // namespace
